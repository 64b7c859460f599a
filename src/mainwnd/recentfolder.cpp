#include "mainwnd/recentfolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cwctype>

#include "app/langmodule_text.h"
#include "app/messagepump.h"
#include "app/messageids.h"
#include "app/messages.h"
#include "enum/maskrule.h"
#include "platform/profile.h"
#include "platform/shortcutcontent.h"
#include "platform/winereg.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "platform/writejournal.h"

namespace {

// The registry key whose values give each shell folder's path for the current user.
const wchar_t kShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Profiles every user shares: the Recent folder of one user never lies there.
const wchar_t* const kSharedProfiles[] = {L"Public", L"Default", L"Default User", L"All Users"};

// The user's other shell folders: a Recent folder that holds one of them would take
// the user's desktop, menus or documents with it.
const wchar_t* const kOtherShellFolders[] = {
    L"AppData", L"Cache", L"Cookies", L"Desktop", L"Favorites", L"Fonts", L"History", L"Local AppData",
    L"My Music", L"My Pictures", L"My Videos", L"NetHood", L"Personal", L"PrintHood", L"Programs",
    L"SendTo", L"Start Menu", L"Startup", L"Templates",
};

// Nothing the folder could hold is read beyond this to tell whether it is a shortcut.
constexpr std::size_t kMaxShortcutBytes = 64u << 20;

bool SameText(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// `inner` is `outer` or lies below it (both canonical Windows paths).
bool IsWithin(const std::wstring& inner, const std::wstring& outer)
{
    if (inner.size() < outer.size() || !SameText(inner.substr(0, outer.size()), outer))
        return false;
    return inner.size() == outer.size() || inner[outer.size()] == L'\\' || outer.back() == L'\\';
}

std::vector<std::wstring> SplitComponents(const std::wstring& rest)
{
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    while (start <= rest.size()) {
        // Empty parts from doubled or trailing backslashes are dropped, so "users\\bob\" gives
        // "users" and "bob".
        const std::size_t slash = rest.find(L'\\', start);
        const std::size_t end = slash == std::wstring::npos ? rest.size() : slash;
        if (end > start)
            parts.push_back(rest.substr(start, end - start));
        if (slash == std::wstring::npos)
            break;
        start = slash + 1;
    }
    return parts;
}

// Reads to end of file and retries reads interrupted by a signal. It returns false on a read
// error, or as soon as the total would pass `limit`.
bool ReadAllFd(int fd, std::vector<std::uint8_t>& data, std::size_t limit)
{
    data.clear();
    std::uint8_t buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (data.size() + static_cast<std::size_t>(n) > limit)
            return false;
        data.insert(data.end(), buf, buf + n);
    }
}

// Opens `name` of folder `dirFd` as a regular file without following a link or
// blocking; -1 for anything else.
int OpenEntry(int dirFd, const std::string& name, struct stat& st)
{
    // O_NOFOLLOW makes a symbolic link fail, and O_NONBLOCK keeps a pipe from blocking the open.
    // The type check below is made on the object actually opened.
    const int fd = openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

CRecentFolder::~CRecentFolder() { Close(); }

void CRecentFolder::Close()
{
    for (int fd : m_folders)
        close(fd);
    m_folders.clear();
    m_winFolders.clear();
    m_hostFolders.clear();
    m_files.clear();
}

bool CRecentFolder::Open(const std::wstring& recent, std::wstring& reason)
{
    // Close first, so a second Open never keeps folders or files from the first.
    Close();
    CPathNamespace& ns = CPathNamespace::Get();
    std::string prefix;
    const auto drives = ns.Drives();
    const auto driveC = drives.find(L'C');
    // Without a mapped prefix or a mapping for drive C, there is no host root to walk from.
    if (!GetMappedWinePrefix(prefix) || driveC == drives.end()) {
        reason = TrFormat("The Recent Documents folder \"%1\" belongs to no Wine prefix; nothing was deleted.", recent);
        return false;
    }
    std::wstring path;
    if (!ns.Canonicalize(recent, path)) {
        reason = TrFormat("The Recent Documents folder \"%1\" does not exist; nothing was deleted.", recent);
        return false;
    }
    // C:\users\<profile>\<at least one folder>
    const std::vector<std::wstring> parts =
        path.size() >= 3 && SameText(path.substr(0, 3), L"C:\\") ? SplitComponents(path.substr(3)) : std::vector<std::wstring>();
    bool inProfile = parts.size() >= 3 && SameText(parts[0], L"users");
    // Short-circuiting means parts[1] is read only after the size check has passed.
    for (const wchar_t* shared : kSharedProfiles)
        inProfile = inProfile && !SameText(parts[1], shared);
    for (const std::wstring& part : parts)
        inProfile = inProfile && part != L"." && part != L"..";
    if (!inProfile) {
        reason = TrFormat("The Recent Documents folder \"%1\" is not a folder inside a user's profile of the Wine "
                          "prefix (C:\\users\\<name>\\...); nothing was deleted.",
                          recent);
        return false;
    }
    // A shell folder whose value cannot be read or canonicalized is not a reason to refuse.
    for (const wchar_t* name : kOtherShellFolders) {
        std::wstring value, other;
        if (ReadUserRegistryString(kShellFolders, name, value) && ns.Canonicalize(value, other) &&
            IsWithin(other, path)) {
            reason = TrFormat("The Recent Documents folder \"%1\" holds the user's folder \"%2\" (%3); nothing was deleted.",
                              recent, other, name);
            return false;
        }
    }

    // From the drive's root down, one real folder at a time: a symbolic link on the
    // way ends the walk there.
    int fd = open(driveC->second.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string host = driveC->second;
    // Trailing slashes are trimmed so that names join with a single "/". A root of "/" is kept as
    // it is.
    while (host.size() > 1 && host.back() == '/')
        host.pop_back();
    // Each part is opened relative to the folder before it, with O_NOFOLLOW, so a symbolic link
    // anywhere below the drive root makes the walk fail.
    for (std::size_t i = 0; fd >= 0 && i < parts.size(); ++i) {
        const std::string name = WideToUtf8(parts[i]);
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            close(fd);
            fd = -1;
            break;
        }
        close(fd);
        fd = next;
        host += "/" + name;
    }
    // This also covers the case where the drive root itself could not be opened.
    if (fd < 0) {
        reason = TrFormat("The Recent Documents folder \"%1\" is reached through a symbolic link or is no folder; "
                          "nothing was deleted.",
                          recent);
        return false;
    }
    // Index 0 of the four parallel vectors is the Recent folder. Its Windows path ends in a
    // backslash, so names can be appended directly.
    m_path = path;
    m_folders.push_back(fd);
    m_winFolders.push_back(path + L"\\");
    m_hostFolders.push_back(host);
    return true;
}

int CRecentFolder::Collect(const std::wstring& maskText, int bSubdirs, const int* stop,
                           const std::function<void(const std::wstring&)>& countText)
{
    m_files.clear();
    // Without a successful Open there is nothing to walk.
    if (m_folders.empty())
        return 0;
    CMaskRules rules;
    ParseMaskText(maskText, true, rules);
    const std::size_t rootSkip = RootSkip(m_path);
    const std::wstring countFormat = LoadMessage(msg::kFoundFilesInDirs);
    // A depth of 0 or less means no limit. `depth` runs parallel to m_folders. With a limit of 2,
    // the root (depth 0) and its subfolders (depth 1) descend, but folders at depth 2 do not.
    const int maxDepth = std::max(0, Profile().GetInt(L"Settings", L"Directory Depth", 0));
    std::vector<int> depth(1, 0);
    // Folders are walked in the order they were opened: each one's files, then its
    // subfolders as they were met.
    for (std::size_t f = 0; f < m_folders.size(); ++f) {
        // fdopendir takes ownership of the descriptor it is given, and closedir closes it. A
        // duplicate is used so the kept descriptor stays open for later use.
        const int dup = fcntl(m_folders[f], F_DUPFD_CLOEXEC, 0);
        DIR* dir = dup < 0 ? nullptr : fdopendir(dup);
        if (!dir) {
            if (dup >= 0)
                close(dup);
            continue;
        }
        std::vector<std::string> names;
        while (const dirent* entry = readdir(dir))
            names.emplace_back(entry->d_name);
        closedir(dir);
        // Sorting gives a fixed order within each folder, whatever order readdir returns.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            PumpMessages();
            // A stop returns the number of files found so far; the files already recorded stay in
            // the list.
            if (stop && *stop)
                return static_cast<int>(m_files.size());
            const std::wstring wide = Utf8ToWide(name);
            // A name holding a backslash cannot be written as a Windows path.
            if (name == "." || name == ".." || wide.find(L'\\') != std::wstring::npos)
                continue;
            struct stat st;
            // The entry is examined without following a link, so a link is never treated as a
            // folder or a file.
            if (fstatat(m_folders[f], name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISDIR(st.st_mode)) {
                if (!bSubdirs || (maxDepth > 0 && depth[f] >= maxDepth))
                    continue;
                const int sub = openat(m_folders[f], name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                struct stat opened;
                if (sub < 0)
                    continue;
                // The folder listed is the folder opened, or it is not walked at all.
                if (fstat(sub, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
                    close(sub);
                    continue;
                }
                // All four vectors grow together, so index `f` describes the same folder in each.
                m_folders.push_back(sub);
                m_winFolders.push_back(m_winFolders[f] + wide + L"\\");
                m_hostFolders.push_back(m_hostFolders[f] + "/" + name);
                depth.push_back(depth[f] + 1);
                continue;
            }
            if (!S_ISREG(st.st_mode))
                continue;  // symbolic links, pipes and devices are never candidates
            std::wstring matchName = wide;
            // A name with no dot is matched as "name.", with a dot added at the end.
            if (matchName.find(L'.') == std::wstring::npos)
                matchName.push_back(L'.');
            if (!IsFileAccepted(rules, m_winFolders[f], matchName, rootSkip))
                continue;
            struct stat opened;
            const int fd = OpenEntry(m_folders[f], name, opened);
            if (fd < 0)
                continue;
            // Only shortcuts go, whatever the masks let through.
            const bool shortcut = IsShortcutFile(fd);
            close(fd);
            // The file tested must be the one that was listed, by device and inode, and it must be
            // a shortcut.
            if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino || !shortcut)
                continue;
            // The parent folder's index, the name, and the device and inode are kept so that
            // Remove can check the file again.
            m_files.push_back({m_winFolders[f] + wide, m_hostFolders[f] + "/" + name, f, name, st.st_dev, st.st_ino});
            if (countText)
                countText(FormatMessageText(countFormat, static_cast<long>(m_files.size()),
                                            static_cast<long>(m_folders.size())));
        }
    }
    return static_cast<int>(m_files.size());
}

bool CRecentFolder::Remove(std::size_t i)
{
    if (i >= m_files.size())
        return false;
    const CRecentFile& file = m_files[i];
    const int dirFd = m_folders[file.folder];
    struct stat st;
    const int fd = OpenEntry(dirFd, file.name, st);
    if (fd < 0)
        return false;
    // Windows refuses to delete a read-only file; so do we.
    bool ok = st.st_dev == file.dev && st.st_ino == file.ino && (st.st_mode & S_IWUSR) != 0;
    std::vector<std::uint8_t> before;
    IWriteJournal* journal = CurrentWriteJournal();
    // With a journal, the bytes must be read within the limit and recorded, or the file is not
    // deleted.
    if (ok && journal)
        ok = ReadAllFd(fd, before, kMaxShortcutBytes) &&
             SUCCEEDED(journal->Record(file.winPath, file.hostPath, &before, nullptr));
    close(fd);
    // The name must still be that file when it goes; a name is removed, never
    // anything it might lead to.
    struct stat now;
    ok = ok && fstatat(dirFd, file.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(now.st_mode) &&
         now.st_dev == file.dev && now.st_ino == file.ino && unlinkat(dirFd, file.name.c_str(), 0) == 0;
    // The host folder is invalidated whether or not the unlink succeeded.
    CPathNamespace::Get().InvalidateHostFolder(m_hostFolders[file.folder]);
    // The journal is told the entry is done only after the name has been removed.
    if (ok && journal)
        journal->Done(file.winPath, file.hostPath);
    return ok;
}
