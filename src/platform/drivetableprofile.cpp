// The drive and share tables kept in the profile.
#include "platform/winpathimpl.h"

#include "platform/profile.h"

using namespace winpath::detail;

// The tables live in two sections.  "Drives" holds "Letters" (the mapped letters, so
// that an unmapped default stays unmapped) and one value per letter; "Shares" holds
// "Count" and, per share, "Name<i>" and "Folder<i>".  Nothing saved: defaults stay.
void CPathNamespace::LoadFrom(IProfileStore& profile)
{
    // Tells a missing Letters entry from an empty one: an empty saved list still clears every
    // default drive.
    const std::wstring kMissing = L"\x01";
    std::wstring letters = profile.GetString(L"Drives", L"Letters", kMissing);
    // The drive table is cleared only when a saved list exists; otherwise the current (default)
    // drives stay.
    if (letters != kMissing) {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        m_impl->drives.clear();
        m_impl->ClearCache();
    }
    if (letters != kMissing) {
        for (wchar_t c : letters) {
            if (!IsAsciiLetter(c))
                continue;
            // Each letter's folder is read under its upper-case name, and only absolute host paths
            // are mapped.
            std::wstring dir = profile.GetString(L"Drives", std::wstring(1, UpperChar(c)));
            if (!dir.empty() && dir[0] == L'/')
                MapDrive(c, WideToUtf8(dir));
        }
    }
    // -1 means no saved share table; a saved 0 clears every share.
    int count = profile.GetInt(L"Shares", L"Count", -1);
    if (count >= 0) {
        {
            std::lock_guard<std::mutex> lock(m_impl->mutex);
            m_impl->shares.clear();
            m_impl->ClearCache();
        }
        // At most 10000 entries are read; an empty name, an empty or relative folder, or a name
        // MapShare cannot parse is skipped.
        for (int i = 1; i <= count && i <= 10000; ++i) {
            std::wstring name = profile.GetString(L"Shares", L"Name" + std::to_wstring(i));
            std::wstring dir = profile.GetString(L"Shares", L"Folder" + std::to_wstring(i));
            if (!name.empty() && !dir.empty() && dir[0] == L'/')
                MapShare(name, WideToUtf8(dir));
        }
    }
}

void CPathNamespace::SaveTo(IProfileStore& profile) const
{
    auto drives = Drives();
    const auto shares = ShareEntries();
    std::wstring letters;
    // Visits all 26 letters so that a letter no longer mapped loses its stale value.
    for (wchar_t c = L'A'; c <= L'Z'; ++c) {
        auto it = drives.find(c);
        if (it != drives.end()) {
            letters += c;
            profile.WriteString(L"Drives", std::wstring(1, c), Utf8ToWide(it->second));
        } else {
            profile.DeleteEntry(L"Drives", std::wstring(1, c));
        }
    }
    profile.WriteString(L"Drives", L"Letters", letters);
    // The old count is read before it is overwritten so that leftover entries can go; for example,
    // old 5 and new 3 deletes Name4/Folder4 and Name5/Folder5.
    int old = profile.GetInt(L"Shares", L"Count", 0);
    int n = static_cast<int>(shares.size());
    for (int i = 1; i <= n; ++i) {
        profile.WriteString(L"Shares", L"Name" + std::to_wstring(i), shares[i - 1].first);
        profile.WriteString(L"Shares", L"Folder" + std::to_wstring(i), Utf8ToWide(shares[i - 1].second));
    }
    for (int i = n + 1; i <= old && i <= 10000; ++i) {
        profile.DeleteEntry(L"Shares", L"Name" + std::to_wstring(i));
        profile.DeleteEntry(L"Shares", L"Folder" + std::to_wstring(i));
    }
    // Count is written last, after every entry it covers.
    profile.WriteInt(L"Shares", L"Count", n);
}
