#pragma once
// The plain form of a result line, as files and the clipboard receive it: the markup
// of the results list removed.
#include <string>

// Converts `line` in place.  A file line loses its first MARK_FILE and nothing else.
// Any other line loses its first empty found segment, then each MARK_FOUND_BEGIN in
// turn together with the first MARK_FOUND_END left in the line (searched from the
// start, so a stray end marker before a segment is the one that goes).
void ToPlainText(std::wstring& line);
