/*
 * Finds the Windows-style paths of well-known folders. When the path namespace resolves
 * C:\windows, GetWineLayout gives that folder and the user's profile folder. GetSpecialFolder then
 * tries candidate paths under those in order and takes the first that exists, spelled as on disk.
 * Without that layout, only three folders can be given. The desktop and documents come from the
 * XDG user-dirs file, or else from under the home folder. The windows directory is the home
 * folder.
 */
#include "platform/shellfolders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <initializer_list>

#include "platform/userentry.h"
#include "platform/winereg.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"

namespace {

// The profile folder of the prefix's own user, for a process whose login name has
// none there (root looking at ann's prefix): the folder the prefix's registry gives
// for the desktop, else the one user folder the prefix holds.
bool PrefixOwnProfile(std::wstring& profile)
{
    CPathNamespace& ns = CPathNamespace::Get();
    std::wstring desktop;
    const std::wstring users = L"C:\\users\\";
    if (ReadUserRegistryString(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", L"Desktop",
                               desktop) &&
        desktop.size() > users.size() && EqualsNoCase(desktop.substr(0, users.size()), users)) {
        const std::size_t end = desktop.find(L'\\', users.size());
        if (ns.Canonicalize(desktop.substr(0, end), profile))
            return true;
    }
    std::string host;
    // If the registry gives no answer, the users folder is read on the host.
    if (!ns.Resolve(L"C:\\users", host))
        return false;
    DIR* dir = opendir(host.c_str());
    if (!dir)
        return false;
    std::wstring only;
    int count = 0;
    static const wchar_t* const kShared[] = {L"Public", L"Default", L"All Users", L"Default User"};
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        const std::wstring wide = Utf8ToWide(name);
        const auto shared = [&wide](const wchar_t* s) { return EqualsNoCase(wide, s); };
        // The shared folders are skipped without regard to case, so only per-user folders are
        // counted.
        if (name == "." || name == ".." || std::any_of(std::begin(kShared), std::end(kShared), shared))
            continue;
        struct stat st;
        // stat follows links, so a link to a folder counts. An entry whose stat fails is skipped.
        if (stat((host + "/" + name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        only = wide;
        ++count;
    }
    closedir(dir);
    // Only a single remaining folder is taken. Two users' folders (or none) give false.
    return count == 1 && ns.Canonicalize(L"C:\\users\\" + only, profile);
}

// The first of the candidate Windows paths that exists, spelled as on disk.
bool FirstExisting(std::initializer_list<std::wstring> candidates, std::wstring& out)
{
    // Candidates are tried in the order given, so the first existing layout wins.
    for (const auto& c : candidates)
        if (CPathNamespace::Get().Canonicalize(c, out))
            return true;
    return false;
}

std::string ConfigHome()
{
    // Only an absolute XDG_CONFIG_HOME is used. An empty or relative one falls back to ~/.config.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
        return x;
    return HostHomeDir() + "/.config";
}

// One folder of the XDG user-dirs file (XDG_DESKTOP_DIR="$HOME/Desktop"), else the
// conventional folder under the home folder.
std::string XdgUserDir(const std::string& key, const std::string& fallback)
{
    std::string home = HostHomeDir();
    std::ifstream in(ConfigHome() + "/user-dirs.dirs");
    std::string line;
    // If the file cannot be opened, getline fails at once and the fallback is used.
    while (std::getline(in, line)) {
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        // The key must be followed directly by "=", so a longer key sharing its start does not
        // match.
        if (line.compare(start, key.size() + 1, key + "=") != 0)
            continue;
        std::string value = line.substr(start + key.size() + 1);
        while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
            value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // XDG_DESKTOP_DIR="$HOME/Desktop" with home "/home/ann" gives "/home/ann/Desktop". A value
        // that is still not absolute is skipped, and a later line may match.
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        if (!value.empty() && value[0] == '/')
            return value;
    }
    return home + "/" + fallback;
}

bool HostFolder(const std::string& host, std::wstring& out)
{
    // False when the host folder does not exist, since Canonicalize finds nothing.
    return CPathNamespace::Get().Canonicalize(CPathNamespace::Get().FromHost(host), out);
}

} // namespace

std::wstring CurrentUserName()
{
    // USER, then LOGNAME, then the password entry. Empty values are passed over.
    for (const char* var : {"USER", "LOGNAME"})
        if (const char* v = std::getenv(var); v && *v)
            return Utf8ToWide(v);
    if (std::string name = OwnPasswdName(); !name.empty())
        return Utf8ToWide(name);
    return L"user";
}

bool GetWineLayout(std::wstring& windowsDir, std::wstring& userProfile)
{
    CPathNamespace& ns = CPathNamespace::Get();
    if (!ns.Canonicalize(L"C:\\windows", windowsDir))
        return false;
    // Wine names the profile folder after the login name.
    std::wstring profile = L"C:\\users\\" + CurrentUserName();
    if (!ns.Canonicalize(profile, userProfile) && !PrefixOwnProfile(userProfile)) {
        std::wstring users;
        userProfile = ns.Canonicalize(L"C:\\users", users) ? users + L"\\" + CurrentUserName() : profile;
    }
    // True whenever C:\windows exists, even when the profile folder was only guessed.
    return true;
}

bool GetSpecialFolder(ESpecialFolder folder, std::wstring& winPath)
{
    std::wstring windows, profile;
    if (GetWineLayout(windows, profile)) {
        // Newer prefixes keep Start Menu and Recent under AppData\Roaming. Older ones keep them
        // directly in the profile, so both are tried.
        const std::wstring roaming = profile + L"\\AppData\\Roaming\\Microsoft\\Windows";
        switch (folder) {
        case ESpecialFolder::Desktop:
            return FirstExisting({profile + L"\\Desktop"}, winPath);
        case ESpecialFolder::Documents:
            return FirstExisting({profile + L"\\Documents", profile + L"\\My Documents"}, winPath);
        case ESpecialFolder::StartMenu:
            return FirstExisting({roaming + L"\\Start Menu", profile + L"\\Start Menu"}, winPath);
        case ESpecialFolder::Programs:
            return FirstExisting({roaming + L"\\Start Menu\\Programs", profile + L"\\Start Menu\\Programs"}, winPath);
        case ESpecialFolder::CommonStartMenu:
            return FirstExisting({L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu",
                                  L"C:\\users\\All Users\\Start Menu"}, winPath);
        case ESpecialFolder::CommonPrograms:
            return FirstExisting({L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs",
                                  L"C:\\users\\All Users\\Start Menu\\Programs"}, winPath);
        case ESpecialFolder::Recent:
            return FirstExisting({roaming + L"\\Recent", profile + L"\\Recent"}, winPath);
        case ESpecialFolder::Favorites:
            return FirstExisting({profile + L"\\Favorites"}, winPath);
        case ESpecialFolder::Windows:
            winPath = windows;
            return true;
        case ESpecialFolder::System:
            return FirstExisting({windows + L"\\system32"}, winPath);
        }
        // Reached only for a value outside the listed enumerators.
        return false;
    }
    switch (folder) {
    case ESpecialFolder::Desktop:
        return HostFolder(XdgUserDir("XDG_DESKTOP_DIR", "Desktop"), winPath);
    case ESpecialFolder::Documents:
        return HostFolder(XdgUserDir("XDG_DOCUMENTS_DIR", "Documents"), winPath);
    case ESpecialFolder::Windows:
        // GetWindowsDirectoryPath tries GetWineLayout again, which has just failed here, so it
        // gives the home folder.
        return CPathNamespace::Get().Canonicalize(GetWindowsDirectoryPath(), winPath);
    default:
        return false;  // no such folder on this host
    }
}

std::wstring GetWindowsDirectoryPath()
{
    std::wstring windows, profile;
    if (GetWineLayout(windows, profile))
        return windows;
    std::wstring home = CPathNamespace::Get().FromHost(HostHomeDir());
    // One trailing backslash is dropped, but a drive root such as "Z:\" (three characters) keeps
    // it.
    if (home.size() > 3 && home.back() == L'\\')
        home.pop_back();
    return home;
}
