// Finding a link's target again after it moved.
#include <chrono>
#include <deque>

#include "platform/environment.h"
#include "platform/findfile.h"
#include "platform/netfiles.h"
#include "platform/pathexists.h"
#include "platform/shelllink/linkfile.h"
#include "platform/shelllink/linkinfo.h"
#include "platform/shelllink/linktarget.h"
#include "platform/shelllink/shelllink.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"

namespace {

// Bounds of the search around the last known location, so that a link to a vanished
// file on a large disk costs at most a moment.
constexpr int kSearchDepth = 3;
constexpr auto kSearchTime = std::chrono::seconds(2);
constexpr std::size_t kSearchEntries = 50000;
// File times of a copied or restored file may be rounded (FAT keeps two seconds).
constexpr std::int64_t kTimeSlack = 2 * 10000000LL;

// Existence without the short-path rule of PathExists, which counts any
// "X:\" as present whether or not the drive is there.
bool ReallyExists(const std::wstring& winPath)
{
    if (INetFiles* net = NetFilesFor(winPath)) {
        CFindData data;
        return SUCCEEDED(net->Stat(winPath, data));
    }
    std::string host;
    return CPathNamespace::Get().Resolve(winPath, host);
}

bool TargetExists(const std::wstring& path)
{
    std::wstring expanded = path;
    ExpandEnvironmentRefs(expanded);
    std::wstring bare = expanded;
    while (bare.size() > 3 && bare.back() == L'\\')
        bare.pop_back();
    return PathExists(expanded, true) && ReallyExists(bare);
}

std::wstring WithoutTrailingBackslash(std::wstring p)
{
    while (p.size() > 3 && p.back() == L'\\')
        p.pop_back();
    return p;
}

// The nearest folder above `path` that exists.
std::wstring NearestExistingAncestor(const std::wstring& path)
{
    std::wstring dir = WithoutTrailingBackslash(path);
    for (;;) {
        std::size_t cut = dir.rfind(L'\\');
        if (cut == std::wstring::npos)
            return {};
        std::wstring parent = dir.substr(0, cut);
        if (parent.size() == 2 && parent[1] == L':')
            parent += L'\\';  // a drive root keeps its backslash
        if (parent == dir || parent.size() < 3 || (winpath::IsUnc(parent) && parent.find(L'\\', 2) == std::wstring::npos))
            return {};
        if (ReallyExists(parent))
            return parent;
        dir = parent;
    }
}

struct CCandidate {
    std::wstring path;
    int score = -1;
};

// Breadth-first below `root` for an entry named `name`, best match by recorded size and
// write time; the shallowest wins among equals.
std::wstring SearchBelow(const std::wstring& root, const std::wstring& name, std::int64_t size,
                         std::int64_t writeTime)
{
    const auto deadline = std::chrono::steady_clock::now() + kSearchTime;
    std::size_t entries = 0;
    CWalkGuard guard;
    std::deque<std::pair<std::wstring, int>> queue{{root, 0}};
    CCandidate best;
    while (!queue.empty()) {
        auto [dir, depth] = queue.front();
        queue.pop_front();
        if (!guard.Enter(dir))
            continue;
        CFindFile find;
        CFindData data;
        for (bool ok = find.First(JoinLinkPath(dir, L"*"), data); ok; ok = find.Next(data)) {
            if (++entries > kSearchEntries || std::chrono::steady_clock::now() > deadline)
                return best.path;
            if (data.name == L"." || data.name == L"..")
                continue;
            const std::wstring full = JoinLinkPath(dir, data.name);
            const bool isDir = (data.attributes & FILE_ATTRIBUTE_DIRECTORY_) != 0;
            if (EqualsNoCase(data.name, name)) {
                int score = 0;
                if (!isDir && size != 0 && data.size == size)
                    ++score;
                if (writeTime != 0 && data.lastWrite >= writeTime - kTimeSlack &&
                    data.lastWrite <= writeTime + kTimeSlack)
                    ++score;
                if (score > best.score)
                    best = {full, score};
                if (score == 2)
                    return best.path;
            }
            if (isDir && !(data.attributes & FILE_ATTRIBUTE_REPARSE_POINT_) && depth + 1 <= kSearchDepth)
                queue.emplace_back(full, depth + 1);
        }
    }
    return best.path;
}

}  // namespace

HRESULT CShellLink::Resolve(std::uint32_t flags)
{
    const std::wstring current = LinkTargetPath(*m_file, SLGP_UNCPRIORITY_);
    if (current.empty())
        return S_OK;  // a shell object: nothing on disk to find
    if (TargetExists(current))
        return S_OK;

    // The other places the link recorded its target.
    CLinkTargets t = ReadLinkTargets(*m_file);
    std::vector<std::wstring> others = {t.local, t.network, t.idList, t.env};
    if (!t.relative.empty() && !m_path.empty())
        others.push_back(JoinLinkPath(winpath::DirectoryOf(m_path), t.relative));
    for (const std::wstring& other : others) {
        if (other.empty() || other == current)
            continue;
        if (TargetExists(other))
            return Remember(kSetPath, RewriteLinkTarget(*m_file, other, m_path));
    }

    // Then the target's name in the folders around its last known location.
    const std::wstring name = winpath::FileNameOf(WithoutTrailingBackslash(current));
    const std::wstring root = NearestExistingAncestor(current);
    if (name.empty() || root.empty())
        return E_FAIL;
    std::wstring found = SearchBelow(root, name, m_file->header.fileSize,
                                     static_cast<std::int64_t>(m_file->header.writeTime));
    if (found.empty())
        return E_FAIL;
    return Remember(kSetPath, RewriteLinkTarget(*m_file, found, m_path));
}
