#include "platform/pathexists.h"

#include <sys/stat.h>

#include "platform/environment.h"
#include "platform/findfile.h"
#include "platform/netfiles.h"
#include "platform/winpath.h"

namespace {

// A path the watched folder listings know is answered without a system call, one
// spelled as on disk by one lstat; anything else (another spelling, wildcards) by the
// directory search.
// Returns 1 (exists; isDir tells its kind), 0 (missing) or -1 when the quick look
// cannot decide.
int QuickLook(const std::wstring& p, bool& isDir)
{
    if (p.empty() || p.back() == L'\\' || HasWildcards(p))
        return -1;
    CPathNamespace& ns = CPathNamespace::Get();
    // A missing entry in a watched listing is as sure an answer as a present one: the
    // directory search would read the same listing.
    const int known = ns.LookUpKnown(p, isDir);
    if (known >= 0)
        return known;
    std::string host;
    if (!ns.Translate(p, host))
        return -1;
    struct stat st;
    if (lstat(host.c_str(), &st) != 0)
        return -1;
    isDir = S_ISDIR(st.st_mode);
    if (S_ISLNK(st.st_mode)) {
        struct stat target;
        isDir = stat(host.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
    }
    return 1;
}

} // namespace

bool PathExists(const std::wstring& path, bool bFileOrDir)
{
    // Only a path with references needs a copy to expand them in; a run asks about
    // paths by the thousand, so the copy's buffer is kept for the next one.  Nothing
    // below asks PathExists again, so one buffer per thread is enough.
    thread_local std::wstring expanded;
    const bool hasRefs = path.find(L'%') != std::wstring::npos;
    if (hasRefs) {
        expanded.assign(path);
        ExpandEnvironmentRefs(expanded);
    }
    const std::wstring& p0 = hasRefs ? expanded : path;
    bool isDir = false;
    if (INetFiles* net = NetFilesFor(p0); net && !HasWildcards(p0)) {
        // A share's root exists as any folder does; one request answers the rest.
        CFindData data;
        if (FAILED(net->Stat(p0, data)))
            return false;
        return bFileOrDir || !(data.attributes & FILE_ATTRIBUTE_DIRECTORY_);
    }
    if (!bFileOrDir) {
        const int quick = QuickLook(p0, isDir);
        if (quick >= 0)
            return quick == 1 && !isDir;
        CFindFile finder;
        CFindData data;
        return finder.First(p0, data) && !(data.attributes & FILE_ATTRIBUTE_DIRECTORY_);
    }
    if (p0.size() < 4)
        return true;  // empty, "C:", "C:\": taken as existing without a look
    thread_local std::wstring trimmed;
    const bool slash = p0.back() == L'\\';
    if (slash)
        trimmed.assign(p0, 0, p0.size() - 1);
    const std::wstring& p = slash ? trimmed : p0;
    const int quick = QuickLook(p, isDir);
    if (quick >= 0)
        return quick == 1;
    CFindFile finder;
    CFindData data;
    if (finder.First(p, data))
        return true;
    // A directory search finds nothing for a root ("\\server\share" has no entry of
    // its own), yet a mapped share's root plainly exists.
    CPathNamespace& ns = CPathNamespace::Get();
    std::string host;
    return ns.IsRootPath(p) && ns.Resolve(p, host);
}
