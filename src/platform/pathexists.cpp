#include "platform/pathexists.h"

#include "platform/environment.h"
#include "platform/findfile.h"
#include "platform/winpath.h"

bool PathExists(const std::wstring& path, bool bFileOrDir)
{
    std::wstring p = path;
    ExpandEnvironmentRefs(p);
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
