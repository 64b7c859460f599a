#pragma once
// Empty Recent Files (command 40018): deletes the shortcuts in the current user's
// Recent Documents folder, the part of the command that needs no window.  The folder
// is the "Recent" value of the Shell Folders key, and only a folder of its own inside
// the Wine prefix's user profile; the processing options' masks and subdirectory
// switch pick the files, of which only shortcuts go; one question naming the folder,
// then a delete the run journal can take back.
#include <functional>
#include <string>

class CProcessInfo;

// What the command shows, supplied by its window.
struct CRecentCleanerUi {
    std::function<void(const std::wstring&)> countText;   // the enumeration's running count
    std::function<void(const std::wstring&)> showMessage; // a message box with an OK button
    std::function<bool(const std::wstring&)> askYesNo;    // true for Yes
};

// The Recent Documents folder as the registry names it, environment references
// expanded; false when the key or the value is missing, empty or too long.
bool GetRecentDocumentsFolder(std::wstring& path);

// The question: the number of shortcuts and the folder they are in.
std::wstring RecentQuestionText(int count, const std::wstring& folder);

// Runs the command.  `bIdle` is the window's idle flag: 0 while the command works,
// and setting it back to 1 (a stop request) ends the deletions after the current
// file.  Returns the number of files deleted.
long EmptyRecentDocuments(int& bIdle, const CProcessInfo& process, const CRecentCleanerUi& ui);
