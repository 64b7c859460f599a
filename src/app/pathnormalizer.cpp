/*
 * Keeps a Windows-style current directory for the process and turns typed paths into absolute
 * ones. A path is split into a root and components with "." and ".." resolved, then joined again
 * with backslashes; host-form paths starting with "/" or "~" are first mapped through
 * CPathNamespace. CCurrentDirectory starts from the host's working folder, remembers the last
 * folder per drive letter, and checks a folder on the host file system before making it current.
 * MakeFullPath and NormalizePath read that state through CCurrentDirectory::Get().
 */
#include "app/pathnormalizer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <vector>

#include "platform/winpath.h"
#include "platform/wstrings.h"

namespace {

bool IsSep(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveForm(const std::wstring& p) { return p.size() >= 2 && p[1] == L':'; }

bool IsUncForm(const std::wstring& p) { return p.size() >= 2 && IsSep(p[0]) && IsSep(p[1]); }

// Splits an absolute path into its root ("C:" or "\\server\share") and its components
// with "." and ".." resolved (".." never climbs above the root).  False when the path
// is not absolute.
bool SplitAbsolute(const std::wstring& path, std::wstring& root, std::vector<std::wstring>& comps)
{
    comps.clear();
    std::size_t pos;
    if (IsUncForm(path)) {
        // The server name runs from index 2 to the next separator. An empty one, as in "\\\share",
        // makes the path not absolute.
        std::size_t server = 2;
        std::size_t serverEnd = server;
        while (serverEnd < path.size() && !IsSep(path[serverEnd]))
            ++serverEnd;
        if (serverEnd == server)
            return false;
        // The share is optional: "\\srv" gives root "\\srv" alone, while "\\srv\share\a\..\b"
        // gives root "\\srv\share" and the single component "b".
        std::size_t shareEnd = serverEnd < path.size() ? serverEnd + 1 : serverEnd;
        const std::size_t share = shareEnd;
        while (shareEnd < path.size() && !IsSep(path[shareEnd]))
            ++shareEnd;
        root = L"\\\\" + path.substr(server, serverEnd - server);
        if (shareEnd > share)
            root += L"\\" + path.substr(share, shareEnd - share);
        pos = shareEnd;
    } else if (IsDriveForm(path) && path.size() >= 3 && IsSep(path[2])) {
        root.assign(1, UpperChar(path[0]));
        root += L':';
        pos = 2;
    } else {
        return false;
    }
    while (pos < path.size()) {
        while (pos < path.size() && IsSep(path[pos]))
            ++pos;
        std::size_t end = pos;
        while (end < path.size() && !IsSep(path[end]))
            ++end;
        if (end > pos) {
            const std::wstring comp = path.substr(pos, end - pos);
            if (comp == L"..") {
                if (!comps.empty())
                    comps.pop_back();
            } else if (comp != L".") {
                comps.push_back(comp);
            }
        }
        pos = end;
    }
    return true;
}

std::wstring JoinAbsolute(const std::wstring& root, const std::vector<std::wstring>& comps)
{
    std::wstring out = root;
    // A bare root keeps its backslash ("C:\", "\\srv\share\"); any other result ends without one,
    // as in "C:\a\b".
    if (comps.empty())
        return out + L"\\";
    for (const auto& c : comps) {
        out += L'\\';
        out += c;
    }
    return out;
}

// A path typed in host form, written as a Windows path.  A backslash the program
// itself appended ("/home/ann/Links\\" from a ";" list) is not part of the host name.
std::wstring AcceptTypedPath(const std::wstring& path)
{
    // Only paths starting with "/" or "~" are host form; every other path passes unchanged.
    if (path.empty() || (path[0] != L'/' && path[0] != L'~'))
        return path;
    std::wstring host = path;
    bool trailing = false;
    // Strips trailing backslashes but always leaves the first character.
    while (host.size() > 1 && host.back() == L'\\') {
        host.pop_back();
        trailing = true;
    }
    const std::wstring win = CPathNamespace::Get().AcceptTyped(host);
    // When the namespace leaves the text unchanged, the original is returned with its backslashes.
    if (win == host)
        return path;
    return trailing ? winpath::AddBackslash(win) : win;
}

} // namespace

CCurrentDirectory& CCurrentDirectory::Get()
{
    static CCurrentDirectory instance;
    return instance;
}

CCurrentDirectory::CCurrentDirectory() { ResetFromHost(); }

void CCurrentDirectory::ResetFromHost()
{
    std::string host;
    std::vector<char> buffer(4096);
    // On ERANGE the buffer doubles, up to about 1M characters. Any other failure, or a longer
    // path, falls back to "/".
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) {
            buffer.assign({'/', '\0'});
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    host = buffer.data();
    std::wstring root;
    std::vector<std::wstring> comps;
    m_perDrive.clear();
    // A host folder that the drive table cannot express as an absolute Windows path gives "Z:\".
    if (SplitAbsolute(CPathNamespace::Get().FromHost(host), root, comps))
        m_strCurrent = JoinAbsolute(root, comps);
    else
        m_strCurrent = L"Z:\\";
    // The drive letter here is upper-case, since SplitAbsolute upper-cases it, so the map key
    // matches GetForDrive's upper-case lookup.
    if (IsDriveForm(m_strCurrent))
        m_perDrive[m_strCurrent[0]] = m_strCurrent;
}

std::wstring CCurrentDirectory::GetCurrentRoot() const
{
    std::wstring root;
    std::vector<std::wstring> comps;
    if (SplitAbsolute(m_strCurrent, root, comps))
        return root;
    // Reached only when the current directory is not absolute; its first two characters then stand
    // as the root.
    return m_strCurrent.substr(0, 2);
}

std::wstring CCurrentDirectory::GetForDrive(wchar_t letter) const
{
    const wchar_t upper = UpperChar(letter);
    if (IsDriveForm(m_strCurrent) && UpperChar(m_strCurrent[0]) == upper)
        return m_strCurrent;
    auto it = m_perDrive.find(upper);
    if (it != m_perDrive.end())
        return it->second;
    return std::wstring(1, upper) + L":\\";
}

bool CCurrentDirectory::Canonicalize(const std::wstring& path, std::wstring& out) const
{
    std::wstring root;
    std::vector<std::wstring> comps;
    if (!SplitAbsolute(MakeFullPath(path), root, comps))
        return false;
    const std::wstring full = JoinAbsolute(root, comps);
    const CPathNamespace& ns = CPathNamespace::Get();
    std::string host;
    struct stat st;
    // The folder must exist on the host as a directory. A file, a missing folder or a path the
    // namespace cannot resolve fails.
    if (!ns.Resolve(full, host) || stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // The name as the file system spells it, as the system reports a current folder.
    std::wstring spelled;
    // AddBackslash comes first because SplitAbsolute refuses a bare "C:". When the namespace
    // cannot spell the name, the resolved path is kept.
    if (ns.Canonicalize(full, spelled) && SplitAbsolute(winpath::AddBackslash(spelled), root, comps))
        out = JoinAbsolute(root, comps);
    else
        out = full;
    return true;
}

bool CCurrentDirectory::Set(const std::wstring& path)
{
    std::wstring canonical;
    // Nothing changes when Canonicalize fails.
    if (!Canonicalize(path, canonical))
        return false;
    m_strCurrent = canonical;
    if (IsDriveForm(m_strCurrent))
        m_perDrive[m_strCurrent[0]] = m_strCurrent;
    return true;
}

std::wstring MakeFullPath(const std::wstring& path)
{
    const std::wstring typed = AcceptTypedPath(path);
    if (typed.empty())
        return typed;
    const CCurrentDirectory& cwd = CCurrentDirectory::Get();
    std::wstring joined;
    // Example with current "C:\Links": "D:x" joins to D's current folder, for instance "D:\x";
    // "\a" becomes "C:\a"; "..\b" becomes "C:\Links\..\b" and then "C:\b".
    if (IsUncForm(typed) || (IsDriveForm(typed) && typed.size() >= 3 && IsSep(typed[2])))
        joined = typed;
    else if (IsDriveForm(typed))
        joined = winpath::AddBackslash(cwd.GetForDrive(typed[0])) + typed.substr(2);
    else if (IsSep(typed[0]))
        joined = cwd.GetCurrentRoot() + typed;
    else
        joined = winpath::AddBackslash(cwd.GetCurrent()) + typed;
    std::wstring root;
    std::vector<std::wstring> comps;
    // A joined path that is still not absolute is returned with its dots unresolved.
    if (!SplitAbsolute(joined, root, comps))
        return joined;
    return JoinAbsolute(root, comps);
}

void NormalizePath(std::wstring& path)
{
    path = AcceptTypedPath(path);
    CCurrentDirectory& cwd = CCurrentDirectory::Get();
    const std::size_t n = path.size();
    // Absolute paths, UNC paths and drive-relative paths of three or more characters only get a
    // trailing backslash; "C:x" becomes "C:x\" without being resolved against that drive's folder.
    if ((n >= 3 && path[1] == L':') || (n >= 3 && path[0] == L'\\' && path[1] == L'\\')) {
        path = winpath::AddBackslash(path);
        return;
    }
    if (n == 2 && path[1] == L':') {
        // The system's answer is kept whole, however long (no 260-character buffer).
        path = cwd.GetForDrive(path[0]);
        return;
    }
    if (n >= 1 && path[0] == L'\\') {
        path = winpath::AddBackslash(cwd.GetCurrentRoot() + path);
        return;
    }
    // An empty path gives the current directory itself. When the combined folder does not exist,
    // its ".." parts stay as typed, for example "C:\Links\..\none\".
    const std::wstring combined = winpath::AddBackslash(winpath::AddBackslash(cwd.GetCurrent()) + path);
    // Entering the folder and reading the current directory back resolves "..";
    // working it out without changing the current directory gives the same answer.
    std::wstring canonical;
    if (cwd.Canonicalize(combined, canonical))
        path = winpath::AddBackslash(canonical);
    else
        path = combined;
}
