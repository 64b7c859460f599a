#pragma once
// The file-name matcher of the enumeration: "*" is any run of characters, "?" any one
// character, everything else compares without regard to case.  It is greedy and never
// backtracks, so "*aa" does not match "aaa" and "abc**" does not match "abc"; mask
// texts users already have depend on these answers, so they are kept.
#include <string_view>

bool MatchWildcard(std::wstring_view pattern, std::wstring_view text);

// Position of `segment` in `text` at or after `from`, compared without regard to
// case; npos when absent (also when `from` lies past the end).
std::size_t FindNoCaseFrom(std::wstring_view text, std::wstring_view segment, std::size_t from);
