#pragma once
// A hyperlink kept as an Internet shortcut (.url) in one of the user's special folders
// (the desktop, Favorites), named after the link's label.  No window classes.
#include <string>

#include "platform/shellfolders.h"

// The file name for a link labelled `label`: the part after its last "/", or, when it
// has none, after its last ":", or after its last "\", or the whole label; then
// ".URL".  What is left can never leave the folder: any remaining separator cuts it
// again, characters a Windows file name cannot hold become "_", and trailing dots and
// spaces go.  Empty when no name is left.
std::wstring LinkShortcutName(const std::wstring& label);

// Writes an Internet shortcut to `url` (protocol guessed: "www.x" is http) into
// `folder`.  False, with nothing written, when the folder is not there on this host,
// the label gives no name, or the file cannot be written; `savedPath` is the file's
// Windows path on success.
bool SaveLinkShortcut(ESpecialFolder folder, const std::wstring& url, const std::wstring& label,
                      std::wstring& savedPath);
