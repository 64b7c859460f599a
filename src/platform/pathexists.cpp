#include "platform/pathexists.h"

#include <sys/stat.h>

#include "platform/environment.h"
#include "platform/findfile.h"
#include "platform/winpath.h"

namespace {

// A path the watched folder listings know is answered without a system call, one
// spelled as on disk by one lstat; anything else (another spelling, a missing
// entry, wildcards) by the directory search.
// Returns false when the quick look cannot decide.
bool QuickLook(const std::wstring& p, bool& isDir)
{
    if (p.find_first_of(L"*?") != std::wstring::npos || p.empty() || p.back() == L'\\')
        return false;
    CPathNamespace& ns = CPathNamespace::Get();
    if (ns.LookUpKnown(p, isDir) == 1)
        return true;
    std::string host;
    if (!ns.Translate(p, host))
        return false;
    struct stat st;
    if (lstat(host.c_str(), &st) != 0)
        return false;
    isDir = S_ISDIR(st.st_mode);
    if (S_ISLNK(st.st_mode)) {
        struct stat target;
        isDir = stat(host.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
    }
    return true;
}

} // namespace

bool PathExists(const std::wstring& path, bool bFileOrDir)
{
    std::wstring p = path;
    ExpandEnvironmentRefs(p);
    bool isDir = false;
    if (!bFileOrDir) {
        if (QuickLook(p, isDir))
            return !isDir;
    } else if (p.size() >= 4) {
        std::wstring q = p;
        if (q.back() == L'\\')
            q.pop_back();
        if (QuickLook(q, isDir))
            return true;
    }
    CFindFile finder;
    CFindData data;
    if (!bFileOrDir)
        return finder.First(p, data) && !(data.attributes & FILE_ATTRIBUTE_DIRECTORY_);

    if (p.size() < 4)
        return true;  // empty, "C:", "C:\": taken as existing without a look
    if (p.back() == L'\\')
        p.pop_back();
    if (finder.First(p, data))
        return true;
    // A directory search finds nothing for a root ("\\server\share" has no entry of
    // its own), yet a mapped share's root plainly exists.
    CPathNamespace& ns = CPathNamespace::Get();
    std::string host;
    return ns.IsRootPath(p) && ns.Resolve(p, host);
}
