#pragma once
// Cutting a path text into the start directories of a walk: "C:\a;D:\b", the keyword
// "Local Hard Drives" (every fixed drive), or a bare "\\server" (its shares).
#include <string>
#include <vector>

// The start paths, each ending in a backslash; empty when the (expanded) text holds no
// ";", in which case the text itself is walked as written.
std::vector<std::wstring> SplitStartPaths(const std::wstring& pathText);
