#include "platform/winpath.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "platform/mountinfo.h"
#include "platform/profile.h"
#include "platform/userentry.h"
#include "platform/smb/gvfsmounts.h"
#include "platform/wstrings.h"

namespace {

// A Windows path taken apart: its root (a drive letter or a share) and the components
// after "." and ".." were applied as Windows applies them (lexically).
// The names are views into the text given to Parse, or into `own` when that text had
// to be rewritten first; a parsed path therefore lives no longer than the text and is
// never copied.  Every lookup parses a path, and this way it costs no string copies.
struct CParsedPath {
    CParsedPath() = default;
    // Borrows `spare` (a vector kept for this purpose) for the components and hands it
    // back, capacity and all, when done: a lookup then allocates nothing for them.
    explicit CParsedPath(std::vector<std::wstring_view>& spare) : m_spare(&spare)
    {
        comps.swap(spare);
        comps.clear();
    }
    ~CParsedPath()
    {
        if (m_spare) {
            comps.clear();
            comps.swap(*m_spare);
        }
    }
    CParsedPath(const CParsedPath&) = delete;
    CParsedPath& operator=(const CParsedPath&) = delete;

    bool isShare = false;
    wchar_t letter = 0;
    std::wstring_view server, share;
    std::vector<std::wstring_view> comps;
    std::wstring own;

private:
    std::vector<std::wstring_view>* m_spare = nullptr;
};

bool IsSep(wchar_t c) { return c == L'\\' || c == L'/'; }

// Appends one name to a host folder path, in place.
void AppendHost(std::string& dir, std::string_view name)
{
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    dir += name;
}

std::string JoinHost(const std::string& dir, const std::string& name)
{
    std::string out;
    out.reserve(dir.size() + name.size() + 1);
    out = dir;
    AppendHost(out, name);
    return out;
}

// Host folder text as stored in the tables: absolute, no trailing slash (except "/").
std::string NormalizeHostDir(const std::string& in)
{
    std::string out;
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < in.size()) {
        std::size_t j = in.find('/', i);
        if (j == std::string::npos)
            j = in.size();
        std::string part = in.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    for (auto& p : parts)
        out += "/" + p;
    return out.empty() ? "/" : out;
}

std::string CurrentHostDir()
{
    std::vector<char> buf(4096);
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE)
            return "/";
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

std::string HomeDir()
{
    if (const char* h = std::getenv("HOME"); h && *h)
        return h;
    if (std::string home = OwnPasswdHome(); !home.empty())
        return home;
    return "/";
}

// Windows drops trailing dots and spaces of a name it looks up or creates.
std::wstring StripTrailingDotsSpaces(const std::wstring& name)
{
    std::size_t e = name.size();
    while (e > 0 && (name[e - 1] == L'.' || name[e - 1] == L' '))
        --e;
    return e == 0 ? name : name.substr(0, e);
}

bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

std::wstring ShareKey(std::wstring_view server, std::wstring_view share)
{
    std::wstring key = L"\\\\";
    key.append(server).append(L"\\").append(share);
    return UpperCase(key);
}

// Splits "\\server\share" (any separators) into its two names.
bool SplitUnc(const std::wstring& unc, std::wstring& server, std::wstring& share)
{
    std::vector<std::wstring> parts;
    std::wstring cur;
    for (wchar_t c : unc) {
        if (IsSep(c)) {
            if (!cur.empty())
                parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        parts.push_back(cur);
    if (parts.size() != 2 || unc.size() < 2 || !IsSep(unc[0]) || !IsSep(unc[1]))
        return false;
    server = parts[0];
    share = parts[1];
    return true;
}

struct CListing {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    bool racy = false;  // read so soon after a change that a later change may keep the same time
    int wd = -1;        // inotify watch: while it stands and reports nothing, the listing holds
    std::unordered_map<std::string, unsigned char> names;  // name as on disk -> d_type
    std::unordered_map<std::wstring, std::string> upper;  // UPPER(name) -> name as on disk
};

constexpr std::size_t kMaxCachedFolders = 4096;
constexpr std::size_t kMaxRememberedAnswers = 16384;

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Statfs magic numbers of file systems that do not sit on a local disk.
bool IsNonFixedFs(long type)
{
    switch (static_cast<unsigned long>(type)) {
    case 0x6969:      // nfs
    case 0x517B:      // smb
    case 0xFF534D42:  // cifs
    case 0xFE534D42:  // smb2
    case 0x5346414F:  // afs
    case 0x73757245:  // coda
    case 0x564c:      // ncp
    case 0x01021997:  // 9p
    case 0x9660:      // iso9660
    case 0x15013346:  // udf
    case 0x9fa0:      // proc
    case 0x62656572:  // sysfs
    case 0x1cd1:      // devpts
    case 0x27e0eb:    // cgroup
    case 0x63677270:  // cgroup2
    case 0x64626720:  // debugfs
    case 0x74726163:  // tracefs
    case 0x73636673:  // securityfs
    case 0x0187:      // autofs
        return true;
    default:
        return false;
    }
}

// The namespace's lock as the calling thread holds it, while a lookup that may let it
// go around the file system's calls is under way (null otherwise).
thread_local std::unique_lock<std::mutex>* t_heldLock = nullptr;

class CFileSystemCalls {
public:
    explicit CFileSystemCalls(std::unique_lock<std::mutex>& lock) { t_heldLock = &lock; }
    ~CFileSystemCalls() { t_heldLock = nullptr; }
    CFileSystemCalls(const CFileSystemCalls&) = delete;
    CFileSystemCalls& operator=(const CFileSystemCalls&) = delete;
};

// The entries of the folder `dir` into `listing`; false when it cannot be listed.
bool ReadEntries(const std::string& dir, CListing& listing)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return false;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        std::string name = e->d_name;
        listing.upper.emplace(UpperCase(Utf8ToWide(name)), name);  // first spelling wins
        listing.names.emplace(std::move(name), e->d_type);
    }
    closedir(d);
    return true;
}

// Scratch space of the lookups, one per thread: a run's workers look paths up at the
// same time, and the lock is let go around the file system's calls.
std::vector<std::wstring_view>& SpareComps()
{
    thread_local std::vector<std::wstring_view> spare;
    return spare;
}

} // namespace

struct CPathNamespace::Impl {
    mutable std::mutex mutex;
    std::map<wchar_t, std::string> drives;
    struct CShare {
        std::wstring name;  // as first given: "\\server\share"
        std::string host;
    };
    std::map<std::wstring, CShare> shares;  // key: UPPER name
    mutable std::unordered_map<std::string, std::shared_ptr<CListing>> cache;
    // Watched listings answer lookups without touching the file system: the kernel
    // reports every change to a watched folder, and pending reports are read before a
    // listing is trusted -- every time, or at most once per trust window.
    mutable int inotifyFd = -1;  // -2: not available
    mutable std::unordered_map<int, std::string> watched;  // wd -> folder
    mutable std::unordered_map<std::string, int> misses;   // lookups in folders not yet listed
    mutable std::optional<std::chrono::steady_clock::time_point> lastDrain;
    std::chrono::microseconds trustWindow{0};
    // Counts every change of the listings and of the drive and share tables.  The
    // answers LookUpKnown gave stand as long as it has not moved: they were read from
    // listings that are all still there, unchanged.  A run asks about the same few
    // targets and folders again and again.
    mutable std::uint64_t generation = 0;
    mutable std::uint64_t answersGeneration = 0;
    mutable std::unordered_map<std::wstring, signed char, CTextHash, std::equal_to<>> answers;  // path -> 0, or 1 + d_type
    void Changed() const { ++generation; }
    // Counts the change reports read and the listings dropped wholesale: a folder read
    // while it moved may have missed the change.
    mutable std::uint64_t reportsRead = 0;

    ~Impl() { CloseWatches(); }
    void CloseWatches() const;
    void ClearCache() const;
    void Drain() const;
    void Watch(const std::string& dir, CListing& listing) const;
    // A watched listing of `dir`, or null.  The caller drains the change reports first.
    const CListing* Trusted(const std::string& dir) const;
    // Answers from watched listings alone: 1 exists, 0 missing, -1 cannot tell.
    // `host` (when given) receives the host path of an entry found.
    int LookUpTrusted(const CParsedPath& p, std::size_t count, std::string* host, unsigned char* type,
                      std::vector<std::wstring>* spelled) const;
    // The same once the change reports have been read.
    int LookUpListed(const CParsedPath& p, std::size_t count, std::string* host, unsigned char* type,
                     std::vector<std::wstring>* spelled) const;
    void NoteMiss(const std::string& dir) const;

    // `depth` guards the one re-parse a relative path takes: a current folder that is
    // itself no absolute path fails instead of recursing without end.
    bool Parse(const std::wstring& in, CParsedPath& out, int depth = 0) const;
    bool RootHost(const CParsedPath& p, std::string& host) const;
    // The host folder of the path's root, or null when its drive or share is unmapped.
    const std::string* RootOf(const CParsedPath& p) const;

    std::shared_ptr<CListing> GetListing(const std::string& dir, bool validate = true) const;
    std::optional<std::string> FindEntry(const std::string& dir, const std::wstring& name, bool validate) const;
    std::optional<std::string> LookUp(const std::string& dir, const std::wstring& name, bool validate) const;
    // Called with `lock` held; lets it go for the file system's look at a path spelled
    // as on disk, the common case, so that other threads' lookups need not wait for it.
    bool Walk(const CParsedPath& p, std::size_t count, std::string& host, std::vector<std::wstring>* spelled,
              std::unique_lock<std::mutex>& lock) const;
    std::wstring FromHostLocked(const std::string& hostPath) const;
};

bool CPathNamespace::Impl::Parse(const std::wstring& input, CParsedPath& out, int depth) const
{
    if (input.find(L'\0') != std::wstring::npos)
        return false;
    std::wstring_view s = input;
    if (s.find(L'/') != std::wstring_view::npos) {
        out.own = input;
        for (auto& c : out.own)
            if (c == L'/')
                c = L'\\';
        s = out.own;
    }
    // Win32 file namespace prefixes: "\\?\C:\x", "\\?\UNC\srv\share\x", "\\.\C:\x".
    if (s.size() >= 4 && s[0] == L'\\' && s[1] == L'\\' && (s[2] == L'?' || s[2] == L'.') && s[3] == L'\\') {
        std::wstring_view rest = s.substr(4);
        if (rest.size() >= 4 && EqualsNoCase(std::wstring(rest.substr(0, 4)), L"UNC\\")) {
            std::wstring unc = L"\\\\";
            unc.append(rest.substr(4));
            out.own = std::move(unc);
            s = out.own;
        } else {
            s = rest;
        }
    }
    std::size_t pos = 0;
    if (s.size() >= 2 && s[0] == L'\\' && s[1] == L'\\') {
        std::size_t a = 2;
        std::size_t b = s.find(L'\\', a);
        if (b == std::wstring_view::npos || b == a)
            return false;
        std::size_t c = s.find(L'\\', b + 1);
        if (c == std::wstring_view::npos)
            c = s.size();
        if (c == b + 1)
            return false;
        out.isShare = true;
        out.server = s.substr(a, b - a);
        out.share = s.substr(b + 1, c - b - 1);
        pos = c;
    } else if (s.size() >= 2 && IsAsciiLetter(s[0]) && s[1] == L':') {
        out.letter = UpperChar(s[0]);
        pos = 2;  // "C:name" is taken from the drive's root: there is no per-drive folder here
    } else {
        // Relative to the process's current folder, or its drive's root for "\x": the
        // path is parsed again with that folder written in front of it.
        if (depth > 0)
            return false;
        std::wstring cwd = FromHostLocked(CurrentHostDir());
        std::wstring full;
        {
            CParsedPath base;
            if (!Parse(cwd, base, depth + 1))
                return false;
            if (base.isShare)
                full.append(L"\\\\").append(base.server).append(L"\\").append(base.share);
            else
                full.append(1, base.letter).append(L":");
            if (s.empty() || s[0] != L'\\')
                for (std::wstring_view comp : base.comps)
                    full.append(L"\\").append(comp);
        }
        full.append(L"\\").append(s);
        out.own = std::move(full);
        return Parse(out.own, out, depth + 1);
    }
    std::size_t i = pos;
    while (i <= s.size()) {
        std::size_t j = s.find(L'\\', i);
        if (j == std::wstring_view::npos)
            j = s.size();
        std::wstring_view part = s.substr(i, j - i);
        if (part == L"..") {
            if (!out.comps.empty())
                out.comps.pop_back();
        } else if (!part.empty() && part != L".") {
            out.comps.push_back(part);
        }
        i = j + 1;
    }
    return true;
}

const std::string* CPathNamespace::Impl::RootOf(const CParsedPath& p) const
{
    if (p.isShare) {
        auto it = shares.find(ShareKey(p.server, p.share));
        return it == shares.end() ? nullptr : &it->second.host;
    }
    auto it = drives.find(p.letter);
    return it == drives.end() ? nullptr : &it->second;
}

bool CPathNamespace::Impl::RootHost(const CParsedPath& p, std::string& host) const
{
    const std::string* root = RootOf(p);
    if (!root)
        return false;
    host = *root;
    return true;
}

std::shared_ptr<CListing> CPathNamespace::Impl::GetListing(const std::string& dir, bool validate) const
{
    if (!validate) {
        auto it = cache.find(dir);
        if (it != cache.end())
            return it->second;
    }
    // A lookup that registered its lock (CFileSystemCalls) lets it go while the file
    // system is asked: other threads' lookups answer from memory meanwhile.
    std::unique_lock<std::mutex>* const held = t_heldLock;
    struct stat st;
    if (held)
        held->unlock();
    const int statted = stat(dir.c_str(), &st);
    if (held)
        held->lock();
    if (statted != 0 || !S_ISDIR(st.st_mode)) {
        if (cache.erase(dir))
            Changed();
        return nullptr;
    }
    auto it = cache.find(dir);
    if (it != cache.end()) {
        const CListing& l = *it->second;
        if (!l.racy && l.dev == st.st_dev && l.ino == st.st_ino && SameTime(l.mtime, st.st_mtim))
            return it->second;
    }
    auto listing = std::make_shared<CListing>();
    // The watch is set before the folder is read, so no change can slip between.
    Watch(dir, *listing);
    listing->dev = st.st_dev;
    listing->ino = st.st_ino;
    listing->mtime = st.st_mtim;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Folder times may be as coarse as two seconds: a listing taken that soon after a
    // change cannot be trusted to notice the next one, so it is read again next time.
    listing->racy = now.tv_sec - st.st_mtim.tv_sec <= 2;
    const std::uint64_t reportsBefore = reportsRead;
    if (held)
        held->unlock();
    const bool read = ReadEntries(dir, *listing);
    if (held)
        held->lock();
    if (!read) {
        if (cache.erase(dir))
            Changed();
        return nullptr;
    }
    // Another thread read change reports while this one read the folder: the change
    // may have come after its entry was read, so the listing answers this lookup
    // only and is not kept.
    if (reportsRead != reportsBefore)
        return listing;
    if (cache.size() >= kMaxCachedFolders)
        ClearCache();
    if (listing->wd >= 0)
        Watch(dir, *listing);  // ClearCache may have closed the watches
    cache[dir] = listing;
    Changed();
    return listing;
}

void CPathNamespace::Impl::CloseWatches() const
{
    if (inotifyFd >= 0)
        close(inotifyFd);
    if (inotifyFd != -2)
        inotifyFd = -1;
    watched.clear();
}

void CPathNamespace::Impl::ClearCache() const
{
    Changed();
    ++reportsRead;
    CloseWatches();
    cache.clear();
    misses.clear();
}

void CPathNamespace::Impl::Watch(const std::string& dir, CListing& listing) const
{
    listing.wd = -1;
    if (inotifyFd == -1) {
        inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (inotifyFd < 0)
            inotifyFd = -2;
    }
    if (inotifyFd < 0)
        return;
    int wd = inotify_add_watch(inotifyFd, dir.c_str(),
                               IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                   IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK);
    if (wd < 0)
        return;  // out of watches: this folder falls back to its modification time
    auto old = watched.find(wd);
    if (old != watched.end() && old->second != dir) {
        cache.erase(old->second);  // the same folder under another name
        Changed();
    }
    watched[wd] = dir;
    listing.wd = wd;
}

void CPathNamespace::Impl::Drain() const
{
    if (inotifyFd < 0)
        return;
    if (trustWindow.count() > 0) {
        auto now = std::chrono::steady_clock::now();
        if (lastDrain && now - *lastDrain < trustWindow)
            return;
        lastDrain = now;
    }
    alignas(inotify_event) char buf[16384];
    for (;;) {
        ssize_t n = read(inotifyFd, buf, sizeof buf);
        if (n <= 0)
            return;
        for (ssize_t off = 0; off < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
            off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            ++reportsRead;
            if (ev->mask & IN_Q_OVERFLOW) {
                ClearCache();
                return;
            }
            auto it = watched.find(ev->wd);
            if (it == watched.end())
                continue;
            cache.erase(it->second);
            Changed();
            if (ev->mask & IN_IGNORED)
                watched.erase(it);
        }
    }
}

const CListing* CPathNamespace::Impl::Trusted(const std::string& dir) const
{
    if (inotifyFd < 0)
        return nullptr;
    auto it = cache.find(dir);
    if (it == cache.end() || it->second->wd < 0)
        return nullptr;
    return it->second.get();
}

void CPathNamespace::Impl::NoteMiss(const std::string& dir) const
{
    // A folder asked about twice is likely to be asked about again (many targets in
    // one folder): list it once and watch it, instead of one lookup per question.
    if (cache.count(dir))
        return;
    if (++misses[dir] >= 2) {
        misses.erase(dir);
        GetListing(dir, true);
    } else if (misses.size() > 4 * kMaxCachedFolders) {
        misses.clear();
    }
}

int CPathNamespace::Impl::LookUpTrusted(const CParsedPath& p, std::size_t count, std::string* host,
                                        unsigned char* type, std::vector<std::wstring>* spelled) const
{
    // The change reports are read once per lookup: a change that arrives while the
    // components are looked up is seen by the next lookup, as if it had come then.
    if (RootOf(p) && inotifyFd >= 0)
        Drain();
    return LookUpListed(p, count, host, type, spelled);
}

int CPathNamespace::Impl::LookUpListed(const CParsedPath& p, std::size_t count, std::string* host,
                                       unsigned char* type, std::vector<std::wstring>* spelled) const
{
    const std::string* root = RootOf(p);
    if (!root)
        return 0;
    thread_local std::string cur;
    cur.assign(*root);
    std::vector<std::wstring> names;
    thread_local std::string exact;
    unsigned char kind = DT_DIR;
    for (std::size_t i = 0; i < count; ++i) {
        const CListing* listing = Trusted(cur);
        if (!listing) {
            // Whether the lookup ends in this folder or passes through it (a share's
            // root on the way to its folders), it will likely be asked about again.
            NoteMiss(cur);
            return -1;
        }
        const std::wstring_view comp = p.comps[i];
        exact.clear();
        AppendUtf8(exact, comp);
        auto hit = listing->names.find(exact);
        if (hit == listing->names.end()) {
            const std::wstring name(comp);
            auto up = listing->upper.find(UpperCase(name));
            if (up == listing->upper.end()) {
                // Windows drops trailing dots and spaces; a host name may keep them.
                if (name.back() != L'.' && name.back() != L' ')
                    return 0;
                std::wstring stripped = StripTrailingDotsSpaces(name);
                if (stripped == name || stripped.empty())
                    return 0;
                up = listing->upper.find(UpperCase(stripped));
                if (up == listing->upper.end())
                    return 0;
            }
            hit = listing->names.find(up->second);
            if (hit == listing->names.end())
                return -1;
        }
        kind = hit->second;
        // Through a symlink or an entry of unknown kind only the file system can tell.
        if ((kind == DT_LNK || kind == DT_UNKNOWN) && i + 1 < count)
            return -1;
        if (i + 1 < count && kind != DT_DIR)
            return 0;
        AppendHost(cur, hit->first);
        if (spelled)
            names.push_back(Utf8ToWide(hit->first));
    }
    if (host)
        *host = cur;
    if (type)
        *type = kind;
    if (spelled)
        *spelled = std::move(names);
    return 1;
}

// Windows ignores trailing dots and spaces of a name ("file." is "file"), but a host
// name may really end in them: the name as written is looked up first.
std::optional<std::string> CPathNamespace::Impl::FindEntry(const std::string& dir, const std::wstring& name,
                                                           bool validate) const
{
    std::optional<std::string> found = LookUp(dir, name, validate);
    if (!found) {
        std::wstring stripped = StripTrailingDotsSpaces(name);
        if (stripped != name)
            found = LookUp(dir, stripped, validate);
    }
    return found;
}

std::optional<std::string> CPathNamespace::Impl::LookUp(const std::string& dir, const std::wstring& name,
                                                        bool validate) const
{
    std::string exact = WideToUtf8(name);
    auto listing = GetListing(dir, validate);
    if (!listing) {
        // A folder we may pass through but not list: only the exact name can be found.
        struct stat st;
        if (lstat(JoinHost(dir, exact).c_str(), &st) == 0)
            return exact;
        return std::nullopt;
    }
    if (listing->names.count(exact))
        return exact;
    auto it = listing->upper.find(UpperCase(name));
    if (it != listing->upper.end())
        return it->second;
    return std::nullopt;
}

// Resolves the root and the first `count` components; `spelled` receives the names as
// the file system spells them.
bool CPathNamespace::Impl::Walk(const CParsedPath& p, std::size_t count, std::string& host,
                                std::vector<std::wstring>* spelled, std::unique_lock<std::mutex>& lock) const
{
    std::string root;
    if (!RootHost(p, root))
        return false;
    struct stat st;
    if (count == 0) {
        if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
        host = root;
        return true;
    }
    // Folders already listed and watched answer without a system call.
    int known = LookUpTrusted(p, count, &host, nullptr, spelled);
    if (known >= 0)
        return known == 1;
    // The common case, a path spelled as on disk, costs a single lstat.
    std::string joined = root;
    for (std::size_t i = 0; i < count; ++i) {
        if (!joined.empty() && joined.back() != '/')
            joined += '/';
        AppendUtf8(joined, p.comps[i]);
    }
    lock.unlock();
    const int looked = lstat(joined.c_str(), &st);
    lock.lock();
    if (looked == 0) {
        host = std::move(joined);
        if (spelled)
            spelled->assign(p.comps.begin(), p.comps.begin() + static_cast<std::ptrdiff_t>(count));
        return true;
    }
    // Another spelling, or missing.  First through the cached listings as they are,
    // checking only the folder where a name is not found; a final lstat proves the
    // result.  Only when that fails are all listings checked against their folders.
    for (bool validate : {false, true}) {
        std::string cur = root;
        std::vector<std::wstring> names;
        bool complete = true;
        for (std::size_t i = 0; i < count && complete; ++i) {
            const std::wstring comp(p.comps[i]);
            std::optional<std::string> found = FindEntry(cur, comp, validate);
            if (!found && !validate)
                found = FindEntry(cur, comp, true);
            if (!found)
                complete = false;
            else {
                cur = JoinHost(cur, *found);
                names.push_back(Utf8ToWide(*found));
            }
        }
        if (!complete) {
            // Missing from a folder that is really there (its listing was just
            // checked): the path does not exist, with no need for the second pass.
            if (validate || (stat(cur.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
                return false;
            continue;
        }
        if (!validate && lstat(cur.c_str(), &st) != 0)
            continue;
        host = cur;
        if (spelled)
            *spelled = std::move(names);
        return true;
    }
    return false;
}

std::wstring CPathNamespace::Impl::FromHostLocked(const std::string& hostPath) const
{
    std::string abs = hostPath.empty() || hostPath[0] != '/' ? JoinHost(CurrentHostDir(), hostPath) : hostPath;
    bool trailing = abs.size() > 1 && abs.back() == '/';
    std::string norm = NormalizeHostDir(abs);

    auto matchLen = [&norm](const std::string& dir) -> long {
        if (dir == "/")
            return 0;
        if (norm == dir || (norm.size() > dir.size() && norm.compare(0, dir.size(), dir) == 0 && norm[dir.size()] == '/'))
            return static_cast<long>(dir.size());
        return -1;
    };
    long best = -1;
    std::wstring prefix;
    std::string rest;
    for (auto& [letter, dir] : drives) {
        long n = matchLen(dir);
        if (n > best) {
            best = n;
            prefix = std::wstring(1, letter) + L":";
            rest = norm.substr(static_cast<std::size_t>(n));
        }
    }
    for (auto& [key, sh] : shares) {
        long n = matchLen(sh.host);
        if (n > best) {
            best = n;
            prefix = sh.name;
            rest = norm.substr(static_cast<std::size_t>(n));
        }
    }
    if (best < 0) {
        prefix = L"Z:";
        rest = norm;
    }
    if (rest == "/")
        rest.clear();
    std::wstring out = prefix;
    for (wchar_t c : Utf8ToWide(rest))
        out += (c == L'/') ? L'\\' : c;
    bool isShare = prefix.size() > 2 && prefix[0] == L'\\';
    if ((rest.empty() && !isShare) || (trailing && out.back() != L'\\'))
        out += L'\\';
    return out;
}

CPathNamespace& CPathNamespace::Get()
{
    static CPathNamespace ns;
    return ns;
}

CPathNamespace::CPathNamespace() : m_impl(new Impl) { ResetToDefaults(); }

void CPathNamespace::Clear()
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->drives.clear();
    m_impl->shares.clear();
    m_impl->ClearCache();
}

void CPathNamespace::ResetToDefaults()
{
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
    out.drives[L'Z'] = "/";
    const char* testing = std::getenv("QV_TEST");
    if (testing && std::strcmp(testing, "1") == 0)
        return out;  // tests build their own tables and never see the developer's machine

    // A Wine prefix: its dosdevices hold one "<x>:" symlink per drive.
    std::string prefix;
    if (const char* wp = std::getenv("WINEPREFIX"); wp && *wp)
        prefix = wp;
    else
        prefix = HomeDir() + "/.wine";
    std::string dosdevices = prefix + "/dosdevices";
    if (DIR* d = opendir(dosdevices.c_str())) {
        while (dirent* e = readdir(d)) {
            const char* n = e->d_name;
            if (std::strlen(n) != 2 || n[1] != ':' || !IsAsciiLetter(static_cast<wchar_t>(n[0])))
                continue;
            char real[PATH_MAX];
            struct stat st;
            std::string link = dosdevices + "/" + n;
            if (realpath(link.c_str(), real) && stat(real, &st) == 0 && S_ISDIR(st.st_mode))
                out.drives[UpperChar(static_cast<wchar_t>(n[0]))] = NormalizeHostDir(real);
        }
        closedir(d);
    } else {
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
        if (out.drives.count(letter) == 0 && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            out.drives[letter] = NormalizeHostDir(dir);
    }

    // SMB/CIFS mounts become the shares they mount.
    std::set<std::wstring> seen;
    for (const CMountEntry& m : ReadMountInfo()) {
        if (m.fsType != "cifs" && m.fsType != "smb3" && m.fsType != "smbfs")
            continue;
        std::wstring server, share;
        if (m.root == "/" && SplitUnc(Utf8ToWide(m.source), server, share)) {
            std::wstring unc = L"\\\\" + server + L"\\" + share;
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
        host = it->second;
    }
    struct statfs sf;
    struct stat st;
    if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || statfs(host.c_str(), &sf) != 0)
        return false;
    return !IsNonFixedFs(static_cast<long>(sf.f_type));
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

// The tables live in two sections.  "Drives" holds "Letters" (the mapped letters, so
// that an unmapped default stays unmapped) and one value per letter; "Shares" holds
// "Count" and, per share, "Name<i>" and "Folder<i>".  Nothing saved: defaults stay.
void CPathNamespace::LoadFrom(IProfileStore& profile)
{
    const std::wstring kMissing = L"\x01";
    std::wstring letters = profile.GetString(L"Drives", L"Letters", kMissing);
    if (letters != kMissing) {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        m_impl->drives.clear();
        m_impl->ClearCache();
    }
    if (letters != kMissing) {
        for (wchar_t c : letters) {
            if (!IsAsciiLetter(c))
                continue;
            std::wstring dir = profile.GetString(L"Drives", std::wstring(1, UpperChar(c)));
            if (!dir.empty() && dir[0] == L'/')
                MapDrive(c, WideToUtf8(dir));
        }
    }
    int count = profile.GetInt(L"Shares", L"Count", -1);
    if (count >= 0) {
        {
            std::lock_guard<std::mutex> lock(m_impl->mutex);
            m_impl->shares.clear();
            m_impl->ClearCache();
        }
        for (int i = 1; i <= count && i <= 10000; ++i) {
            std::wstring name = profile.GetString(L"Shares", L"Name" + std::to_wstring(i));
            std::wstring dir = profile.GetString(L"Shares", L"Folder" + std::to_wstring(i));
            if (!name.empty() && !dir.empty() && dir[0] == L'/')
                MapShare(name, WideToUtf8(dir));
        }
    }
}

void CPathNamespace::SaveTo(IProfileStore& profile) const
{
    auto drives = Drives();
    const auto shares = ShareEntries();
    std::wstring letters;
    for (wchar_t c = L'A'; c <= L'Z'; ++c) {
        auto it = drives.find(c);
        if (it != drives.end()) {
            letters += c;
            profile.WriteString(L"Drives", std::wstring(1, c), Utf8ToWide(it->second));
        } else {
            profile.DeleteEntry(L"Drives", std::wstring(1, c));
        }
    }
    profile.WriteString(L"Drives", L"Letters", letters);
    int old = profile.GetInt(L"Shares", L"Count", 0);
    int n = static_cast<int>(shares.size());
    for (int i = 1; i <= n; ++i) {
        profile.WriteString(L"Shares", L"Name" + std::to_wstring(i), shares[i - 1].first);
        profile.WriteString(L"Shares", L"Folder" + std::to_wstring(i), Utf8ToWide(shares[i - 1].second));
    }
    for (int i = n + 1; i <= old && i <= 10000; ++i) {
        profile.DeleteEntry(L"Shares", L"Name" + std::to_wstring(i));
        profile.DeleteEntry(L"Shares", L"Folder" + std::to_wstring(i));
    }
    profile.WriteInt(L"Shares", L"Count", n);
}

std::wstring CPathNamespace::AcceptTyped(const std::wstring& typed) const
{
    std::wstring t = typed;
    if (!t.empty() && t[0] == L'~' && (t.size() == 1 || t[1] == L'/'))
        t = Utf8ToWide(HomeDir()) + t.substr(1);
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
