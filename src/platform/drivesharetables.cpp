// The drive and share tables: their defaults from this host, and their edits.
#include "platform/winpathimpl.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/filesystemkinds.h"
#include "platform/mountinfo.h"
#include "platform/userentry.h"
#include "platform/smb/gvfsmounts.h"

using namespace winpath::detail;

void CPathNamespace::Clear()
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->drives.clear();
    m_impl->shares.clear();
    m_impl->ClearCache();
}

void CPathNamespace::ResetToDefaults()
{
    // Defaults are gathered first, with filesystem scans and no lock held; the tables are then
    // emptied and refilled through MapDrive and MapShare, so every entry is checked and normalised
    // as an edit would be.
    CDefaultTables defaults = DefaultTables();
    Clear();
    for (const auto& [letter, dir] : defaults.drives)
        MapDrive(letter, dir);
    for (const auto& [unc, dir] : defaults.shares)
        MapShare(unc, dir);
}

CPathNamespace::CDefaultTables CPathNamespace::DefaultTables()
{
    CDefaultTables out;
    // Z: maps to the root even in test mode; a z: link in the Wine prefix can replace it below.
    out.drives[L'Z'] = "/";
    const char* testing = std::getenv("QV_TEST");
    if (testing && std::strcmp(testing, "1") == 0)
        return out;  // tests build their own tables and never see the developer's machine

    // A Wine prefix: its dosdevices hold one "<x>:" symlink per drive.
    std::string prefix;
    // A non-empty WINEPREFIX wins; otherwise ~/.wine is used.
    if (const char* wp = std::getenv("WINEPREFIX"); wp && *wp)
        prefix = wp;
    else
        prefix = HostHomeDir() + "/.wine";
    std::string dosdevices = prefix + "/dosdevices";
    if (DIR* d = opendir(dosdevices.c_str())) {
        while (dirent* e = readdir(d)) {
            const char* n = e->d_name;
            // Only names of exactly a letter and a colon, such as "c:" or "D:", count as drives.
            if (std::strlen(n) != 2 || n[1] != ':' || !IsAsciiLetter(static_cast<wchar_t>(n[0])))
                continue;
            char real[PATH_MAX];
            struct stat st;
            std::string link = dosdevices + "/" + n;
            // The link must resolve to an existing folder; broken links and non-folders are
            // skipped. The letter is upper-cased, so "d:" gives D:.
            if (realpath(link.c_str(), real) && stat(real, &st) == 0 && S_ISDIR(st.st_mode))
                out.drives[UpperChar(static_cast<wchar_t>(n[0]))] = NormalizeHostDir(real);
        }
        closedir(d);
    } else {
        // With no dosdevices folder, the prefix's drive_c, if it exists, becomes C:.
        struct stat st;
        std::string driveC = prefix + "/drive_c";
        if (stat(driveC.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            out.drives[L'C'] = NormalizeHostDir(driveC);
    }

    // Single-letter folders under /mnt, as WSL and many users lay out other disks.
    for (char c = 'a'; c <= 'z'; ++c) {
        std::string dir = std::string("/mnt/") + c;
        struct stat st;
        const wchar_t letter = UpperChar(static_cast<wchar_t>(c));
        // A /mnt letter only fills a drive the Wine prefix left free; for example, /mnt/c is
        // ignored when the prefix already supplies C:.
        if (out.drives.count(letter) == 0 && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            out.drives[letter] = NormalizeHostDir(dir);
    }

    // SMB/CIFS mounts become the shares they mount.
    std::set<std::wstring> seen;
    for (const CMountEntry& m : ReadMountInfo()) {
        if (m.fsType != "cifs" && m.fsType != "smb3" && m.fsType != "smbfs")
            continue;
        std::wstring server, share;
        // Only mounts of a share's root are taken, and their source must parse as a server and a
        // share.
        if (m.root == "/" && SplitUnc(Utf8ToWide(m.source), server, share)) {
            std::wstring unc = L"\\\\" + server + L"\\" + share;
            // The upper-cased UNC decides duplicates, so the first mount of a share wins
            // regardless of case, and kernel mounts come before GVFS ones.
            if (seen.insert(UpperCase(unc)).second)
                out.shares.emplace_back(unc, m.mountPoint);
        }
    }
    // So do the shares the desktop mounted (GVFS).
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        for (auto& [unc, dir] : GvfsShares(runtime))
            if (seen.insert(UpperCase(unc)).second)
                out.shares.emplace_back(unc, dir);
    return out;
}

void CPathNamespace::MapDrive(wchar_t letter, const std::string& hostDir)
{
    // A non-letter or an empty folder is ignored without error; the letter is upper-cased, so 'c'
    // and 'C' are the same drive.
    if (!IsAsciiLetter(letter) || hostDir.empty())
        return;
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->drives[UpperChar(letter)] = NormalizeHostDir(hostDir);
    m_impl->Changed();
}

void CPathNamespace::UnmapDrive(wchar_t letter)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->drives.erase(UpperChar(letter));
    m_impl->Changed();
}

void CPathNamespace::MapShare(const std::wstring& unc, const std::string& hostDir)
{
    std::wstring server, share;
    if (!SplitUnc(unc, server, share) || hostDir.empty())
        return;
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    // The stored name is rebuilt from the parsed server and share, and the entry is keyed by
    // ShareKey, so two spellings that give the same key replace one another.
    m_impl->shares[ShareKey(server, share)] = {L"\\\\" + server + L"\\" + share, NormalizeHostDir(hostDir)};
    m_impl->Changed();
}

void CPathNamespace::UnmapShare(const std::wstring& unc)
{
    std::wstring server, share;
    if (!SplitUnc(unc, server, share))
        return;
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->shares.erase(ShareKey(server, share));
    m_impl->Changed();
}

std::map<wchar_t, std::string> CPathNamespace::Drives() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    // Returns a copy taken under the lock.
    return m_impl->drives;
}

std::map<std::wstring, std::string> CPathNamespace::Shares() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    std::map<std::wstring, std::string> out;
    for (auto& [key, sh] : m_impl->shares)
        out[key] = sh.host;
    return out;
}

std::vector<std::pair<std::wstring, std::string>> CPathNamespace::ShareEntries() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    std::vector<std::pair<std::wstring, std::string>> out;
    for (auto& [key, sh] : m_impl->shares)
        out.emplace_back(sh.name, sh.host);
    return out;
}

bool CPathNamespace::IsDriveMapped(wchar_t letter) const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->drives.count(UpperChar(letter)) != 0;
}

bool CPathNamespace::IsFixedDrive(wchar_t letter) const
{
    std::string host;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        auto it = m_impl->drives.find(UpperChar(letter));
        if (it == m_impl->drives.end())
            return false;
        // Only the host path is copied under the lock; the stat and statfs calls below run after
        // it is released.
        host = it->second;
    }
    struct statfs sf;
    struct stat st;
    // A drive whose folder is missing, is not a folder, or cannot be queried with statfs counts as
    // not fixed.
    if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || statfs(host.c_str(), &sf) != 0)
        return false;
    return IsLocalDiskFsMagic(static_cast<unsigned long>(sf.f_type));
}

std::vector<std::wstring> CPathNamespace::SharesOfServer(const std::wstring& server) const
{
    std::wstring name = server;
    while (!name.empty() && IsSep(name.front()))
        name.erase(name.begin());
    while (!name.empty() && IsSep(name.back()))
        name.pop_back();
    std::size_t sep = name.find_first_of(L"\\/");
    if (sep != std::wstring::npos)
        name.resize(sep);  // "\\server\share" names its server too
    std::vector<std::wstring> out;
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    std::wstring prefix = UpperCase(L"\\\\" + name + L"\\");
    for (auto& [key, sh] : m_impl->shares)
        if (key.compare(0, prefix.size(), prefix) == 0)
            out.push_back(sh.name);
    return out;
}
