#pragma once
// The command-line shortcut mode: "link target [arguments]" creates or retargets one
// shell link without any window.
#include <string>

// Reads up to three tokens from `cmdLine` (the text after the program's name).  When
// the first two are given and the second names an existing file or folder, the link
// named by the first is loaded (or started empty), given that target and those
// arguments, and saved when anything differs; the result is then true and the caller
// ends.  Otherwise nothing is done and the result is false.  Failures to load or set
// are silent; a change that could not be saved (a read-only link, a folder the user
// cannot write, a pipe) sets `*pNotSaved` when given.  Paths may be typed in host form
// ("/home/ann/x.lnk") or relative to the current folder.
bool RunShortcutMode(const std::wstring& cmdLine, bool* pNotSaved = nullptr);

// A path as typed on the command line, in Windows form: host paths are converted and
// relative ones are taken from the current folder.
std::wstring CommandLinePath(const std::wstring& typed);
