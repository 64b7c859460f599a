#pragma once
#include <string>
#include <vector>

// Cuts `text` at every `separator`.  Parts before a separator are kept even when
// empty; the part after the last separator only when it is not empty.  With
// bUpper every part is upper-cased.  Nothing is trimmed.
void SplitText(const std::wstring& text, std::vector<std::wstring>& parts,
               const std::wstring& separator, bool bUpper);

// Calls `line(start, length)` for every line of a shortcut's result text as the run
// reports it: cut at each "\n", empty lines left out.
template <typename Line>
void ForEachResultLine(const std::wstring& result, Line line)
{
    std::size_t start = 0;
    while (start <= result.size()) {
        std::size_t end = result.find(L'\n', start);
        if (end == std::wstring::npos)
            end = result.size();
        if (end > start)
            line(start, end - start);
        start = end + 1;
    }
}
