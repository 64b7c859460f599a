// The namespace's questions: Windows path to host path and back, and what exists.
#include "platform/winpathimpl.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/userentry.h"

using namespace winpath::detail;

CPathNamespace& CPathNamespace::Get()
{
    static CPathNamespace ns;
    return ns;
}

CPathNamespace::CPathNamespace() : m_impl(new Impl) { ResetToDefaults(); }

std::wstring CPathNamespace::AcceptTyped(const std::wstring& typed) const
{
    std::wstring t = typed;
    if (!t.empty() && t[0] == L'~' && (t.size() == 1 || t[1] == L'/'))
        t = Utf8ToWide(HostHomeDir()) + t.substr(1);
    if (t.empty() || t[0] != L'/')
        return typed;
    // "//server/share" is a UNC name typed with forward slashes, which Windows accepts.
    if (t.size() >= 3 && t[1] == L'/' && t[2] != L'/')
        return typed;
    return FromHost(WideToUtf8(t));
}

std::wstring CPathNamespace::FromHost(const std::string& hostPath) const
{
    std::wstring out;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        out = m_impl->FromHostLocked(hostPath);
    }
    // A path reached through a symlink may belong to a mapped folder under its real name.
    bool onlyRoot = out.size() >= 2 && out[1] == L':' && UpperChar(out[0]) == L'Z';
    if (onlyRoot) {
        char real[PATH_MAX];
        if (realpath(hostPath.c_str(), real) && hostPath != real) {
            std::lock_guard<std::mutex> lock(m_impl->mutex);
            std::wstring alt = m_impl->FromHostLocked(real);
            bool altIsZ = alt.size() >= 2 && alt[1] == L':' && UpperChar(alt[0]) == L'Z';
            if (!altIsZ) {
                if (!hostPath.empty() && hostPath.back() == '/' && alt.back() != L'\\')
                    alt += L'\\';
                return alt;
            }
        }
    }
    return out;
}

bool CPathNamespace::Resolve(const std::wstring& winPath, std::string& hostPath) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    const CFileSystemCalls calls(lock);
    CParsedPath p(SpareComps());
    if (!m_impl->Parse(winPath, p))
        return false;
    return m_impl->Walk(p, p.comps.size(), hostPath, nullptr, lock);
}

int CPathNamespace::LookUpKnown(const std::wstring& winPath, bool& isDir) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    const CFileSystemCalls calls(lock);
    Impl& im = *m_impl;
    if (im.inotifyFd >= 0)
        im.Drain();
    // Only a path that names its drive or share is answered from memory: what any
    // other names depends on the current folder.
    const bool absolute = winPath.size() >= 3 && winPath.find(L'\0') == std::wstring::npos &&
                          ((IsAsciiLetter(winPath[0]) && winPath[1] == L':') ||
                           (IsSep(winPath[0]) && IsSep(winPath[1]) && winPath[2] != L'?' && winPath[2] != L'.'));
    if (absolute) {
        if (im.answersGeneration != im.generation) {
            im.answers.clear();
            im.answersGeneration = im.generation;
        }
        auto it = im.answers.find(winPath);
        if (it != im.answers.end()) {
            isDir = it->second - 1 == DT_DIR;
            return it->second == 0 ? 0 : 1;
        }
    }
    CParsedPath p(SpareComps());
    if (!im.Parse(winPath, p) || p.comps.empty())
        return -1;
    unsigned char type = DT_UNKNOWN;
    const std::uint64_t before = im.generation;
    int known = im.LookUpListed(p, p.comps.size(), nullptr, &type, nullptr);
    if (known == 1 && (type == DT_LNK || type == DT_UNKNOWN))
        return -1;  // what the entry leads to takes a look at the file system
    if (absolute && known >= 0 && im.generation == before) {
        if (im.answers.size() >= kMaxRememberedAnswers)
            im.answers.clear();
        im.answers.emplace(winPath, known == 0 ? 0 : 1 + type);
    }
    isDir = type == DT_DIR;
    return known;
}

namespace {

// Host path of "X:\name\name" under the host folder `root` of its drive, written as
// the general way (parse, then join) writes it: for a path of ASCII names one
// backslash apart, none of them "." or "..", nothing after the last.  False, with
// `out` undefined, for any other path.
bool TranslatePlainDrivePath(const std::wstring& p, const std::string& root, std::string& out)
{
    const std::size_t n = p.size();
    if (n < 4)
        return false;
    const bool slash = !root.empty() && root.back() == '/';
    out.resize(root.size() + (slash ? 0 : 1) + (n - 3));
    char* d = out.data();
    d = std::copy(root.begin(), root.end(), d);
    if (!slash)
        *d++ = '/';
    // One pass: each character copied, each name checked as its end is reached.
    std::size_t len = 0;     // characters of the current name so far
    bool onlyDots = true;    // the current name is all dots (".", ".." are refused)
    for (const wchar_t* s = p.data() + 3, *e = p.data() + n; s != e; ++s) {
        const wchar_t c = *s;
        if (c == L'\\') {
            if (len == 0 || (onlyDots && len <= 2))
                return false;
            *d++ = '/';
            len = 0;
            onlyDots = true;
            continue;
        }
        // NUL, '/' and anything beyond ASCII take the general way.
        if (static_cast<std::uint32_t>(c) - 1u >= 0x7Fu || c == L'/')
            return false;
        onlyDots = onlyDots && c == L'.';
        ++len;
        *d++ = static_cast<char>(c);
    }
    return len != 0 && !(onlyDots && len <= 2);
}

} // namespace

bool CPathNamespace::Translate(const std::wstring& winPath, std::string& hostPath) const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (winPath.size() >= 4 && IsAsciiLetter(winPath[0]) && winPath[1] == L':' && winPath[2] == L'\\') {
        auto it = m_impl->drives.find(UpperChar(winPath[0]));
        if (it == m_impl->drives.end())
            return false;
        // The common case, what the general way below gives for it without taking
        // the path apart first; written straight into the caller's buffer, which a
        // run passes again and again.
        if (TranslatePlainDrivePath(winPath, it->second, hostPath))
            return true;
    }
    CParsedPath p(SpareComps());
    std::string joined;
    if (!m_impl->Parse(winPath, p) || !m_impl->RootHost(p, joined))
        return false;
    joined.reserve(joined.size() + winPath.size() + 8);
    for (std::wstring_view comp : p.comps) {
        if (!joined.empty() && joined.back() != '/')
            joined += '/';
        AppendUtf8(joined, comp);
    }
    hostPath = std::move(joined);
    return true;
}

bool CPathNamespace::ResolveForCreate(const std::wstring& winPath, std::string& hostPath) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    const CFileSystemCalls calls(lock);
    CParsedPath p(SpareComps());
    if (!m_impl->Parse(winPath, p) || p.comps.empty())
        return false;
    std::string parent;
    if (!m_impl->Walk(p, p.comps.size() - 1, parent, nullptr, lock))
        return false;
    struct stat st;
    if (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    const std::wstring last(p.comps.back());
    std::optional<std::string> found = m_impl->FindEntry(parent, last, true);
    std::wstring stripped = StripTrailingDotsSpaces(last);
    hostPath = JoinHost(parent, found ? *found : WideToUtf8(stripped));
    return true;
}

void CPathNamespace::SetTrustWindow(std::chrono::microseconds window)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->trustWindow = window;
    m_impl->lastDrain.reset();
}

void CPathNamespace::InvalidateCache() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->ClearCache();
}

void CPathNamespace::InvalidateHostFolder(const std::string& hostDir) const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->cache.erase(hostDir);
    m_impl->cache.erase(NormalizeHostDir(hostDir));
    m_impl->Changed();
    ++m_impl->reportsRead;
}

bool CPathNamespace::IsRootPath(const std::wstring& winPath) const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    CParsedPath p(SpareComps());
    return m_impl->Parse(winPath, p) && p.comps.empty();
}

bool CPathNamespace::Canonicalize(const std::wstring& winPath, std::wstring& canonical) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    const CFileSystemCalls calls(lock);
    CParsedPath p(SpareComps());
    if (!m_impl->Parse(winPath, p))
        return false;
    std::string host;
    std::vector<std::wstring> spelled;
    if (!m_impl->Walk(p, p.comps.size(), host, &spelled, lock))
        return false;
    if (p.isShare) {
        canonical = m_impl->shares.at(ShareKey(p.server, p.share)).name;
    } else {
        canonical = std::wstring(1, p.letter) + L":";
    }
    for (auto& s : spelled)
        canonical += L"\\" + s;
    if (spelled.empty() && !p.isShare)
        canonical += L"\\";
    return true;
}

namespace winpath {

bool IsUnc(const std::wstring& p) { return p.size() >= 2 && p[0] == L'\\' && p[1] == L'\\'; }

bool HasDriveLetter(const std::wstring& p) { return p.size() >= 2 && IsAsciiLetter(p[0]) && p[1] == L':'; }

std::wstring DirectoryOf(const std::wstring& p)
{
    std::size_t pos = p.rfind(L'\\');
    return pos == std::wstring::npos ? std::wstring() : p.substr(0, pos + 1);
}

std::wstring FileNameOf(const std::wstring& p)
{
    std::size_t pos = p.rfind(L'\\');
    return pos == std::wstring::npos ? p : p.substr(pos + 1);
}

std::wstring AddBackslash(const std::wstring& p)
{
    if (!p.empty() && p.back() == L'\\')
        return p;
    return p + L'\\';
}

} // namespace winpath
