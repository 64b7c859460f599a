/*
 * Cuts text at a separator, optionally upper-casing each part.
 */
#include "shortcut/splittext.h"

#include "platform/wstrings.h"

void SplitText(const std::wstring& text, std::vector<std::wstring>& parts,
               const std::wstring& separator, bool bUpper)
{
    parts.clear();
    // An empty separator cannot be searched for, so the whole text becomes one part, or no part
    // when the text is empty.
    if (separator.empty()) {
        if (!text.empty())
            parts.push_back(bUpper ? UpperCase(text) : text);
        return;
    }
    std::size_t start = 0;
    for (;;) {
        std::size_t pos = text.find(separator, start);
        if (pos == std::wstring::npos)
            break;
        std::wstring part = text.substr(start, pos - start);
        parts.push_back(bUpper ? UpperCase(part) : part);
        start = pos + separator.size();
    }
    // A trailing empty part is dropped: "a,,b," gives "a", "" and "b".
    if (start < text.size()) {
        std::wstring part = text.substr(start);
        parts.push_back(bUpper ? UpperCase(part) : part);
    }
}
