#pragma once
// Unicode text onto the window system's clipboard.
#include <string>

// False when the clipboard cannot be opened or refuses the text.
bool PutTextOnClipboard(const std::wstring& text);
