#pragma once
// The clipboard destination's side of a finished output file: its text, read back
// from the ANSI code page it was written in, goes onto the clipboard as Unicode text.
// The clipboard itself belongs to the window system; its host hands in the setter.
#include <functional>
#include <string>

// Puts the clipboard's text; false when the clipboard is busy.
using ClipboardSetter = std::function<bool(const std::wstring& text)>;

// Puts the whole text of the file `path` (a Windows path) on the clipboard.  Returns
// the number of bytes read; 0 when the file cannot be read (an empty file puts an
// empty text on the clipboard and also returns 0).
long long CopyFileToClipboard(const std::wstring& path, const ClipboardSetter& setText);
