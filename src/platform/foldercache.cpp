// The cached folder listings and the lookups of path components through them.
#include "platform/winpathimpl.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

using namespace winpath::detail;

namespace {

// The namespace's lock as the calling thread holds it, while a lookup that may let it
// go around the file system's calls is under way (null otherwise).
thread_local std::unique_lock<std::mutex>* t_heldLock = nullptr;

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

} // namespace

CFileSystemCalls::CFileSystemCalls(std::unique_lock<std::mutex>& lock) { t_heldLock = &lock; }

CFileSystemCalls::~CFileSystemCalls() { t_heldLock = nullptr; }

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

void CPathNamespace::Impl::ClearCache() const
{
    Changed();
    ++reportsRead;
    CloseWatches();
    cache.clear();
    misses.clear();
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
