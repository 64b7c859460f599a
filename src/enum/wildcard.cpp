/*
 * Case-insensitive wildcard matching in a single forward pass. MatchWildcard consumes literal and
 * "?" characters one at a time. At a "*" it skips any further wildcards, takes the literal segment
 * up to the next wildcard, and jumps to that segment's first occurrence, found by FindNoCaseFrom.
 * It never returns to an earlier point to retry, which is what gives the greedy answers the header
 * describes.
 */
#include "enum/wildcard.h"

#include "platform/wstrings.h"

namespace {

// ASCII letters are folded by arithmetic so the common case avoids UpperChar; for example 'q'
// (0x71) becomes 'Q' (0x51).
inline wchar_t Fold(wchar_t c)
{
    if (c < 0x80)
        return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
    return UpperChar(c);
}

inline bool SameChar(wchar_t a, wchar_t b) { return a == b || Fold(a) == Fold(b); }

inline bool IsWild(wchar_t c) { return c == L'*' || c == L'?'; }

} // namespace

std::size_t FindNoCaseFrom(std::wstring_view text, std::wstring_view segment, std::size_t from)
{
    // The test is written as a subtraction so that from plus the segment size cannot overflow; an
    // empty segment with from equal to the text size is found at from.
    if (from > text.size() || segment.size() > text.size() - from)
        return std::wstring_view::npos;
    const std::size_t last = text.size() - segment.size();
    for (std::size_t i = from; i <= last; ++i) {
        std::size_t k = 0;
        while (k < segment.size() && SameChar(text[i + k], segment[k]))
            ++k;
        if (k == segment.size())
            return i;
    }
    return std::wstring_view::npos;
}

bool MatchWildcard(std::wstring_view pattern, std::wstring_view text)
{
    const std::size_t plen = pattern.size();
    const std::size_t tlen = text.size();
    std::size_t p = 0;
    std::size_t t = 0;
    bool result = false;

    while (tlen > 0 && p < plen && t < tlen) {
        const wchar_t pc = pattern[p];
        // A "*" in the pattern is always a wildcard, even against a "*" in the name:
        // names on this platform may hold one, and it must not be taken literally.
        if (pc != L'*' && (pc == L'?' || SameChar(pc, text[t]))) {
            ++p;
            ++t;
            continue;
        }
        if (pc != L'*')
            break;
        // A "*" that ends the pattern matches whatever text is left.
        if (p == plen - 1) {
            result = true;
            break;
        }
        while (p < plen && IsWild(pattern[p])) {
            if (pattern[p] == L'?')
                ++t;
            ++p;
        }
        if (p == plen) {
            result = t <= tlen;
            break;
        }
        const std::size_t segStart = p;
        while (p < plen && !IsWild(pattern[p]))
            ++p;
        const std::wstring_view segment = pattern.substr(segStart, p - segStart);
        std::size_t pos = FindNoCaseFrom(text, segment, t);
        if (pos == std::wstring_view::npos)
            break;
        t = pos + segment.size();
        // The segment ends the pattern: it must end the text too, so look for a later
        // occurrence (occurrences never overlap).
        bool lost = false;
        // Example: "*ab" against "abxab": the first find leaves t at 2, the second finds 3 and
        // leaves t at 5, the text end, so it matches.
        while (p == plen && t < tlen) {
            pos = FindNoCaseFrom(text, segment, t);
            if (pos == std::wstring_view::npos) {
                lost = true;
                break;
            }
            t = pos + segment.size();
        }
        if (lost)
            break;
    }

    // This also settles the case where the loop never ran: empty text matches only "" or "*".
    if (t == tlen && (p == plen || (p == plen - 1 && pattern[p] == L'*')))
        result = true;
    return result;
}
