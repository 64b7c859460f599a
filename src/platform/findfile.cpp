#include "platform/findfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/filesystemkinds.h"
#include "platform/mountinfo.h"
#include "platform/netfiles.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"

namespace {

// The system's own wildcard dialect: before matching, "?" becomes DOS_QM, "*" before
// a "." becomes DOS_STAR, and a "." before "?" or "*" or at the end becomes DOS_DOT.
constexpr wchar_t kDosStar = L'<';
constexpr wchar_t kDosQm = L'>';
constexpr wchar_t kDosDot = L'"';

std::wstring TranslateWildcards(const std::wstring& pat)
{
    std::wstring out = UpperCase(pat);
    for (std::size_t i = 0; i < out.size(); ++i) {
        wchar_t next = i + 1 < pat.size() ? pat[i + 1] : L'\0';
        if (pat[i] == L'?')
            out[i] = kDosQm;
        else if (pat[i] == L'.' && (next == L'?' || next == L'*' || next == L'\0'))
            out[i] = kDosDot;
        else if (pat[i] == L'*' && next == L'.')
            out[i] = kDosStar;
    }
    return out;
}

// Name-in-expression matching with the DOS wildcards: "*" any run; DOS_STAR any run
// that stops before the name's last "."; DOS_QM one character, or nothing at a "."
// or the end; DOS_DOT a "." or nothing at the end.  `pat` is upper case.
class CDosMatcher {
public:
    CDosMatcher(const std::wstring& pat, const std::wstring& name)
        : m_pat(pat), m_name(UpperCase(name)), m_memo((pat.size() + 1) * (name.size() + 1), 0)
    {
        m_lastDot = m_name.rfind(L'.');
    }
    bool Match() { return Rec(0, 0); }

private:
    bool Rec(std::size_t pi, std::size_t ni)
    {
        char& memo = m_memo[pi * (m_name.size() + 1) + ni];
        if (memo)
            return memo == 1;
        bool r = Step(pi, ni);
        memo = r ? 1 : 2;
        return r;
    }
    bool Step(std::size_t pi, std::size_t ni)
    {
        const std::size_t n = m_name.size();
        if (pi == m_pat.size())
            return ni == n;
        wchar_t c = m_pat[pi];
        switch (c) {
        case L'*':
            for (std::size_t k = ni; k <= n; ++k)
                if (Rec(pi + 1, k))
                    return true;
            return false;
        case kDosStar: {
            std::size_t limit = (m_lastDot != std::wstring::npos && m_lastDot >= ni) ? m_lastDot : n;
            for (std::size_t k = ni; k <= limit; ++k)
                if (Rec(pi + 1, k))
                    return true;
            return false;
        }
        case kDosQm:
            if (ni == n || m_name[ni] == L'.')
                return Rec(pi + 1, ni);
            return Rec(pi + 1, ni + 1);
        case kDosDot:
            if (ni == n)
                return Rec(pi + 1, ni);
            return m_name[ni] == L'.' && Rec(pi + 1, ni + 1);
        default:
            return ni < n && m_name[ni] == c && Rec(pi + 1, ni + 1);
        }
    }

    const std::wstring& m_pat;
    std::wstring m_name;
    std::vector<char> m_memo;
    std::size_t m_lastDot;
};

std::int64_t ToFileTime(std::int64_t sec, std::uint32_t nsec)
{
    constexpr std::int64_t kEpochDiff = 11644473600LL;  // seconds from 1601 to 1970
    return (sec + kEpochDiff) * 10000000LL + nsec / 100;
}

// Fills everything but the name from the entry at `path` (relative to the open folder
// `dirFd`, or absolute); `name` is its name.
bool FillData(int dirFd, const char* path, const char* name, bool isDotEntry, CFindData& out)
{
    struct statx lx {}, sx {};
    unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    if (statx(dirFd, path, AT_SYMLINK_NOFOLLOW, mask, &lx) != 0)
        return false;
    bool isLink = S_ISLNK(lx.stx_mode);
    const struct statx* s = &lx;
    if (isLink && statx(dirFd, path, 0, mask, &sx) == 0)
        s = &sx;  // a symlink shows what it points to; a dangling one shows itself

    std::uint32_t attr = 0;
    if (S_ISDIR(s->stx_mode))
        attr |= FILE_ATTRIBUTE_DIRECTORY_;
    else if (S_ISREG(s->stx_mode))
        attr |= FILE_ATTRIBUTE_ARCHIVE_;
    else if (!S_ISLNK(s->stx_mode))
        attr |= FILE_ATTRIBUTE_SYSTEM_;  // devices, pipes, sockets
    if (!(s->stx_mode & S_IWUSR))
        attr |= FILE_ATTRIBUTE_READONLY_;
    if (!isDotEntry && name[0] == '.')
        attr |= FILE_ATTRIBUTE_HIDDEN_;
    if (isLink && !isDotEntry)
        attr |= FILE_ATTRIBUTE_REPARSE_POINT_;
    if (attr == 0)
        attr = FILE_ATTRIBUTE_NORMAL_;
    out.attributes = attr;
    out.size = S_ISDIR(s->stx_mode) ? 0 : static_cast<std::int64_t>(s->stx_size);
    out.lastWrite = ToFileTime(s->stx_mtime.tv_sec, s->stx_mtime.tv_nsec);
    out.lastAccess = ToFileTime(s->stx_atime.tv_sec, s->stx_atime.tv_nsec);
    if (s->stx_mask & STATX_BTIME)
        out.creation = ToFileTime(s->stx_btime.tv_sec, s->stx_btime.tv_nsec);
    else
        out.creation = ToFileTime(s->stx_ctime.tv_sec, s->stx_ctime.tv_nsec);
    return true;
}

} // namespace

struct CFindFile::Impl {
    DIR* dir = nullptr;
    std::wstring pattern;  // translated, upper case
    bool matchAll = false; // "*": every entry, no matching needed
    bool skipDots = false;
    bool basic = false;
    std::wstring name;  // the entry being looked at (its buffer serves the whole listing)
    // A folder on a server reached without a mount, listed at once.
    bool remote = false;
    std::vector<CFindData> listed;
    std::size_t nextListed = 0;

    ~Impl() { CloseDir(); }
    void CloseDir()
    {
        if (dir)
            closedir(dir);
        dir = nullptr;
    }
};

CFindFile::CFindFile() : m_impl(std::make_unique<Impl>()) {}
CFindFile::~CFindFile() = default;

void CFindFile::SetBasicInfo(bool basic) { m_impl->basic = basic; }

void CFindFile::Close()
{
    m_impl->CloseDir();
    m_impl->remote = false;
    m_impl->listed.clear();
}

bool CFindFile::First(const std::wstring& patternIn, CFindData& out)
{
    Close();
    std::wstring pattern = patternIn;
    for (auto& c : pattern)
        if (c == L'/')
            c = L'\\';
    if (pattern.empty() || pattern.back() == L'\\' || pattern.find(L'\0') != std::wstring::npos)
        return false;

    CPathNamespace& ns = CPathNamespace::Get();
    std::wstring dirPart = winpath::DirectoryOf(pattern);
    std::wstring namePart = winpath::FileNameOf(pattern);
    if (dirPart.empty() && winpath::HasDriveLetter(pattern)) {
        dirPart = pattern.substr(0, 2) + L"\\";
        namePart = pattern.substr(2);
    }
    if (namePart.empty())
        return false;

    if (INetFiles* net = NetFilesFor(pattern)) {
        if (!HasWildcards(namePart))
            return !NetIsRoot(pattern) && SUCCEEDED(net->Stat(pattern, out));
        if (FAILED(net->List(dirPart, m_impl->listed)))
            return false;
        if (!NetIsRoot(dirPart)) {
            for (const wchar_t* dot : {L"..", L"."}) {
                CFindData entry;
                entry.name = dot;
                entry.attributes = FILE_ATTRIBUTE_DIRECTORY_;
                m_impl->listed.insert(m_impl->listed.begin(), entry);
            }
        }
        m_impl->remote = true;
        m_impl->nextListed = 0;
        m_impl->pattern = TranslateWildcards(namePart);
        m_impl->matchAll = namePart == L"*";
        return Next(out);
    }

    if (!HasWildcards(namePart)) {
        // One named entry: found as the namespace finds it (exact, then any case).
        // A root has no entry of its own, so nothing is found for it.
        std::string host;
        if (ns.IsRootPath(pattern) || !ns.Resolve(pattern, host))
            return false;
        std::string base = host.substr(host.rfind('/') + 1);
        if (!FillData(AT_FDCWD, host.c_str(), base.c_str(), false, out))
            return false;
        out.name = Utf8ToWide(base);
        return true;
    }

    std::wstring winDir = dirPart.empty() ? L"." : dirPart;
    std::string hostDir;
    if (!ns.Resolve(winDir, hostDir))
        return false;
    m_impl->dir = opendir(hostDir.c_str());
    if (!m_impl->dir)
        return false;
    m_impl->pattern = TranslateWildcards(namePart);
    m_impl->matchAll = namePart == L"*";
    m_impl->skipDots = ns.IsRootPath(winDir);
    return Next(out);
}

bool CFindFile::Next(CFindData& out)
{
    if (m_impl->remote) {
        while (m_impl->nextListed < m_impl->listed.size()) {
            CFindData& entry = m_impl->listed[m_impl->nextListed++];
            if (m_impl->matchAll || CDosMatcher(m_impl->pattern, entry.name).Match()) {
                out = std::move(entry);
                return true;
            }
        }
        Close();
        return false;
    }
    if (!m_impl->dir)
        return false;
    while (dirent* e = readdir(m_impl->dir)) {
        bool isDot = std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0;
        if (isDot && m_impl->skipDots)
            continue;
        std::wstring& name = m_impl->name;
        AssignUtf8(name, e->d_name);
        if (!m_impl->matchAll && !CDosMatcher(m_impl->pattern, name).Match())
            continue;
        if (m_impl->basic && e->d_type != DT_UNKNOWN && e->d_type != DT_LNK) {
            // The listing already says what the entry is: a walk over a large tree
            // then costs no more than the listing itself.
            std::wstring buffer = std::move(out.name);
            out = CFindData{};
            out.name = std::move(buffer);
            // Devices, pipes and sockets as the full information shows them.
            out.attributes = e->d_type == DT_DIR   ? FILE_ATTRIBUTE_DIRECTORY_
                             : e->d_type == DT_REG ? FILE_ATTRIBUTE_ARCHIVE_
                                                   : FILE_ATTRIBUTE_SYSTEM_;
            if (e->d_name[0] == '.' && !isDot)
                out.attributes |= FILE_ATTRIBUTE_HIDDEN_;
        } else if (!FillData(dirfd(m_impl->dir), e->d_name, e->d_name, isDot, out)) {
            continue;  // vanished since it was listed
        }
        out.name.assign(name);
        return true;
    }
    Close();
    return false;
}

bool HasWildcards(std::wstring_view path) { return path.find_first_of(L"*?") != std::wstring_view::npos; }

// ---------------------------------------------------------------------------------

namespace {

// Device number -> file-system type, from /proc/self/mountinfo.  devtmpfs reports
// tmpfs's magic number, so only its mount entry tells /dev apart from /tmp.
std::map<dev_t, std::string> ReadMountTypes()
{
    std::map<dev_t, std::string> out;
    for (const CMountEntry& m : ReadMountInfo())
        out[makedev(m.major, m.minor)] = m.fsType;
    return out;
}

} // namespace

struct CWalkGuard::Impl {
    std::set<std::pair<dev_t, ino_t>> entered;
    bool typesRead = false;
    std::map<dev_t, std::string> types;
};

CWalkGuard::CWalkGuard() : m_impl(std::make_unique<Impl>()) {}
CWalkGuard::~CWalkGuard() = default;

void CWalkGuard::Reset()
{
    m_impl->entered.clear();
    m_impl->typesRead = false;
    m_impl->types.clear();
}

bool CWalkGuard::Enter(const std::wstring& winDir)
{
    if (INetFiles* net = NetFilesFor(winDir)) {
        // A folder on a server: known by its share and the number the server gives
        // it (a server-side link loop), else by its name.
        CFindData data;
        std::uint64_t id = 0;
        if (FAILED(net->Stat(winDir, data, &id)) || !(data.attributes & FILE_ATTRIBUTE_DIRECTORY_))
            return false;
        const std::wstring share = NetShareKey(winDir);
        const auto dev = static_cast<dev_t>(std::hash<std::wstring>()(share) | 1);
        const auto ino = static_cast<ino_t>(id != 0 ? id : std::hash<std::wstring>()(UpperCase(winDir)));
        return m_impl->entered.insert({dev, ino}).second;
    }
    std::string host;
    if (!CPathNamespace::Get().Resolve(winDir, host))
        return false;
    struct stat st;
    if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    struct statfs sf;
    if (statfs(host.c_str(), &sf) == 0 && IsPseudoFsMagic(static_cast<unsigned long>(sf.f_type)))
        return false;
    if (!m_impl->typesRead) {
        m_impl->types = ReadMountTypes();
        m_impl->typesRead = true;
    }
    auto t = m_impl->types.find(st.st_dev);
    if (t != m_impl->types.end() && IsPseudoFsName(t->second))
        return false;
    return m_impl->entered.insert({st.st_dev, st.st_ino}).second;
}

HRESULT FolderListingStatus(const std::wstring& winDir)
{
    if (INetFiles* net = NetFilesFor(winDir)) {
        std::vector<CFindData> entries;
        return net->List(winDir, entries);
    }
    CPathNamespace& ns = CPathNamespace::Get();
    std::string host;
    if (!ns.Translate(winDir, host))
        return winpath::IsUnc(winDir) ? HR_BAD_NETPATH : HR_INVALID_DRIVE;
    if (!ns.Resolve(winDir, host)) {
        // Missing, or the host cannot even look the path up.
        struct stat st;
        if (lstat(host.c_str(), &st) != 0) {
            if (errno == ENAMETOOLONG)
                return HR_FILENAME_EXCED_RANGE;
            if (errno == EACCES)
                return E_ACCESSDENIED;
        }
        return HR_PATH_NOT_FOUND;
    }
    DIR* dir = opendir(host.c_str());
    if (!dir) {
        const int err = errno;
        if (err == ENAMETOOLONG)
            return HR_FILENAME_EXCED_RANGE;
        return err == ENOENT || err == ENOTDIR ? HR_PATH_NOT_FOUND : HResultFromErrno(err);
    }
    closedir(dir);
    return S_OK;
}
