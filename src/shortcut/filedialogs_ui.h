#pragma once
// The system's Open and Save As dialogs over Windows paths: the starting folder is
// looked up through the drive table, and the chosen file comes back as a Windows
// path.  Filters are written as the program's string table writes them
// ("All Files|*.*||").
#include <functional>
#include <string>

class wxWindow;

enum class EFileDialogKind { Open, SaveAs };

// True when the user chose a file (`chosen` then holds it).
bool RunOpenFileDialog(wxWindow* parent, const std::wstring& title, const std::wstring& filter,
                       const std::wstring& folder, const std::wstring& name, std::wstring& chosen);
bool RunSaveFileDialog(wxWindow* parent, const std::wstring& filter, const std::wstring& defaultExt,
                       const std::wstring& folder, const std::wstring& name, std::wstring& chosen);

// Answers the dialogs instead of showing them (tests); an empty function restores them.
using FileDialogHook = std::function<bool(EFileDialogKind kind, const std::wstring& folder,
                                          const std::wstring& name, std::wstring& chosen)>;
void SetFileDialogHook(FileDialogHook hook);
