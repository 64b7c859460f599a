#pragma once
#include <string>

// The program's existence test, after expanding %NAME% references.
// bFileOrDir true: a path shorter than 4 characters exists; one trailing backslash is
// dropped; anything the directory search finds counts.  false: only a file counts.
bool PathExists(const std::wstring& path, bool bFileOrDir);
