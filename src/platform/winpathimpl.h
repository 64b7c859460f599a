#pragma once
// The inside of CPathNamespace, shared by the files that implement it: the parsed
// path, the folder listings with their watches, and the namespace's state.  Only
// those files include this; everyone else goes through platform/winpath.h.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/winpath.h"
#include "platform/wstrings.h"

namespace winpath::detail {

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

inline bool IsSep(wchar_t c) { return c == L'\\' || c == L'/'; }

// Appends one name to a host folder path, in place.
inline void AppendHost(std::string& dir, std::string_view name)
{
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    dir += name;
}

inline std::string JoinHost(const std::string& dir, const std::string& name)
{
    std::string out;
    out.reserve(dir.size() + name.size() + 1);
    out = dir;
    AppendHost(out, name);
    return out;
}

// Host folder text as stored in the tables: absolute, no trailing slash (except "/").
std::string NormalizeHostDir(const std::string& in);
std::string CurrentHostDir();
// Windows drops trailing dots and spaces of a name it looks up or creates.
std::wstring StripTrailingDotsSpaces(const std::wstring& name);

inline bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// The key of the share table: "\\SERVER\SHARE".
std::wstring ShareKey(std::wstring_view server, std::wstring_view share);
// Splits "\\server\share" (any separators) into its two names.
bool SplitUnc(const std::wstring& unc, std::wstring& server, std::wstring& share);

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

inline bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Registers the lock a lookup holds for as long as it runs, so that the folder cache
// may let it go around the file system's calls (see CPathNamespace::Impl::GetListing).
class CFileSystemCalls {
public:
    explicit CFileSystemCalls(std::unique_lock<std::mutex>& lock);
    ~CFileSystemCalls();
    CFileSystemCalls(const CFileSystemCalls&) = delete;
    CFileSystemCalls& operator=(const CFileSystemCalls&) = delete;
};

// Scratch space of the lookups, one per thread: a run's workers look paths up at the
// same time, and the lock is let go around the file system's calls.
inline std::vector<std::wstring_view>& SpareComps()
{
    thread_local std::vector<std::wstring_view> spare;
    return spare;
}

} // namespace winpath::detail

struct CPathNamespace::Impl {
    using CParsedPath = winpath::detail::CParsedPath;
    using CListing = winpath::detail::CListing;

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
