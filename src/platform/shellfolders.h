#pragma once
// The shell's special folders.  From the Wine prefix when one exists, else the XDG
// desktop and documents folders; a folder that does not exist on this host is
// unavailable (false), never invented.
#include <string>

enum class ESpecialFolder {
    Desktop, Documents, StartMenu, Programs, CommonPrograms, CommonStartMenu,
    Recent, Favorites, Windows, System,
};

bool GetSpecialFolder(ESpecialFolder folder, std::wstring& winPath);
// The Windows directory; on a host without a Wine prefix the user's home folder, so
// that a default path never walks the whole host.
std::wstring GetWindowsDirectoryPath();

// The user name Windows programs see (the login name).
std::wstring CurrentUserName();
// A Wine layout is in use when drive C: holds a "windows" folder; then `windowsDir`
// is "C:\windows" and `userProfile` "C:\users\<name>", both spelled as on disk
// (the profile as it would be named when it does not exist yet).  <name> is the login
// name when the prefix has a folder of that name, else the prefix's own user.
bool GetWineLayout(std::wstring& windowsDir, std::wstring& userProfile);
