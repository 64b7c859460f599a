/*
 * Orders the records of a sorted run with qsort, whose single comparator reads the key and
 * direction from a file-level context set just before the call. Name and extension compare text
 * case-blindly, time and size compare numbers, and path compares the directory part first. Every
 * comparator reads path text through the record's name buffer at its offset, so that buffer must
 * outlive the sort.
 */
#include "enum/filesort.h"

#include <cstdlib>
#include <cwchar>
#include <cwctype>

#include "enum/filelist.h"

namespace {

// Case-blind comparison in the manner of the C library's: both sides lower-cased.
int CompareNoCase(const wchar_t* a, const wchar_t* b, std::size_t limit = static_cast<std::size_t>(-1))
{
    // Stops at the first differing character or at a shared terminator, whichever comes within
    // `limit` characters; with the default limit only those two end it.
    for (std::size_t i = 0; i < limit; ++i) {
        const wint_t ca = std::towlower(static_cast<wint_t>(a[i]));
        const wint_t cb = std::towlower(static_cast<wint_t>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
    return 0;
}

const wchar_t* LastOf(const wchar_t* s, wchar_t c) { return std::wcsrchr(s, c); }

int CompareName(const CMiniFileData& a, const CMiniFileData& b)
{
    const wchar_t* pa = a.m_pNames->PathAt(a.m_nOffset);
    const wchar_t* pb = b.m_pNames->PathAt(b.m_nOffset);
    const wchar_t* na = LastOf(pa, L'\\');
    const wchar_t* nb = LastOf(pb, L'\\');
    // A path with no backslash is compared whole.
    return CompareNoCase(na ? na + 1 : pa, nb ? nb + 1 : pb);
}

int CompareExtension(const CMiniFileData& a, const CMiniFileData& b)
{
    const wchar_t* ea = LastOf(a.m_pNames->PathAt(a.m_nOffset), L'.');
    const wchar_t* eb = LastOf(b.m_pNames->PathAt(b.m_nOffset), L'.');
    // The dot is looked for in the whole path; a path with none sorts before any that has one, and
    // two paths with none are equal.
    if (!ea)
        return eb ? -1 : 0;
    if (!eb)
        return 1;
    return CompareNoCase(ea, eb);
}

template <typename T>
int CompareNumber(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

int ComparePath(const CMiniFileData& a, const CMiniFileData& b)
{
    // Records whose attribute bit 0x10 is set come before all others, whatever their paths.
    const bool dirA = (a.m_dwAttributes & 0x10) != 0;
    const bool dirB = (b.m_dwAttributes & 0x10) != 0;
    if (dirA != dirB)
        return dirA ? -1 : 1;
    const wchar_t* pa = a.m_pNames->PathAt(a.m_nOffset);
    const wchar_t* pb = b.m_pNames->PathAt(b.m_nOffset);
    const wchar_t* sa = LastOf(pa, L'\\');
    const wchar_t* sb = LastOf(pb, L'\\');
    // When the directory parts differ in length, their shared prefix decides. For example,
    // "C:\B\x" against "C:\ab\y" compares "B" with "a" and puts "C:\ab\" first. When the prefix
    // differs only in case, or not at all, the shorter directory comes first.
    if (sa && sb && (sa - pa) != (sb - pb)) {
        const std::size_t la = static_cast<std::size_t>(sa - pa);
        const std::size_t lb = static_cast<std::size_t>(sb - pb);
        const std::size_t k = la < lb ? la : lb;
        for (std::size_t i = 0; i < k; ++i) {
            if (pa[i] == pb[i])
                continue;
            // A backslash ends a directory name: "a\" comes before "a b\".
            if (pa[i] == L'\\')
                return -1;
            if (pb[i] == L'\\')
                return 1;
            const int r = CompareNoCase(pa + i, pb + i, k - i);
            if (r != 0)
                return r;
            break;
        }
        return la < lb ? -1 : 1;
    }
    // With equal directory lengths, a path without any backslash comes first; otherwise the whole
    // paths are compared case-blindly.
    if (!sa != !sb)
        return sa ? 1 : -1;
    return CompareNoCase(pa, pb);
}

struct SortContext {
    int key = 0;
    int ascending = 1;
};
SortContext g_sortContext;  // qsort's comparator takes no context; sorting is single-threaded

int CompareRecords(const void* va, const void* vb)
{
    const auto& a = *static_cast<const CMiniFileData*>(va);
    const auto& b = *static_cast<const CMiniFileData*>(vb);
    int r = 0;
    // An unknown key, SORT_NONE included, answers 0 for every pair; qsort is not stable, so
    // records that compare equal may change places.
    switch (g_sortContext.key) {
    case SORT_NAME: r = CompareName(a, b); break;
    case SORT_EXTENSION: r = CompareExtension(a, b); break;
    case SORT_TIME: r = CompareNumber(a.m_ftLastWrite, b.m_ftLastWrite); break;
    case SORT_SIZE: r = CompareNumber(a.m_nSize, b.m_nSize); break;
    case SORT_PATH: r = ComparePath(a, b); break;
    default: break;
    }
    return g_sortContext.ascending ? r : -r;
}

} // namespace

void SortFileRecords(std::vector<CMiniFileData>& records, int key, int ascending)
{
    // Fewer than two records leave both the vector and the shared context untouched.
    if (records.size() < 2)
        return;
    // qsort rather than std::sort: the path order is not a strict weak order in every
    // corner, and qsort stays within the array whatever the comparator answers.
    g_sortContext = SortContext{key, ascending};
    std::qsort(records.data(), records.size(), sizeof(CMiniFileData), CompareRecords);
}
