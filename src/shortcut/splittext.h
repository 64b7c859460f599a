#pragma once
#include <string>
#include <vector>

// Cuts `text` at every `separator`.  Parts before a separator are kept even when
// empty; the part after the last separator only when it is not empty.  With
// bUpper every part is upper-cased.  Nothing is trimmed.
void SplitText(const std::wstring& text, std::vector<std::wstring>& parts,
               const std::wstring& separator, bool bUpper);
