#pragma once
// `quorvel-cli --info [--json] FILE...`: what the shortcut object holds for each
// shell link or Internet shortcut, as readable text or one JSON object per line.
#include <ostream>
#include <string>
#include <vector>

// FILE may be a Windows path, a host path or a path relative to the current folder.
// Returns 0 when every file loaded, 1 otherwise.
int RunInfo(const std::vector<std::wstring>& files, bool json, std::ostream& out);

// A JSON string literal (with its quotes): control characters and unpaired
// surrogates as \uXXXX escapes, everything else as UTF-8.
std::string JsonString(const std::wstring& text);
