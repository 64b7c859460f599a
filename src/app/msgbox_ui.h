#pragma once
// Message boxes with a string-table text, captioned with the program's name.  Every
// window of the program shows its messages through here, so tests can answer them.
#include <functional>
#include <string>

#include <wx/defs.h>

class wxWindow;

// Shows `text` with the given wx style (wxOK, wxYES_NO ...) and returns what the
// user chose (wxOK, wxYES, wxNO, wxCANCEL).
int QvMessageBox(const std::wstring& text, long style = wxOK, wxWindow* parent = nullptr);

// Replaces the message box (tests); an empty function restores it.  The hook gets the
// text and the style and returns the answer.
using MessageBoxHook = std::function<int(const std::wstring& text, long style)>;
void SetMessageBoxHook(MessageBoxHook hook);
