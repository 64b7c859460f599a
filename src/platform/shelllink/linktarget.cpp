/*
 * Works out where a link's target is and points a link at a new one. ReadLinkTargets gathers every
 * place a link records its target (LinkInfo local and network paths, the ID list, the environment
 * block, the relative path), and LinkTargetPath picks one of them in a fixed order that the
 * caller's flags adjust. RewriteLinkTarget drops all of those records and rebuilds them from one
 * path: the root and components from SplitRoot feed the ID list, the LinkInfo and the relative
 * path, while the header takes the file's attributes and times from LookUp. Changes are made on a
 * copy and assigned back only on success.
 */
#include "platform/shelllink/linktarget.h"

#include "platform/environment.h"
#include "platform/findfile.h"
#include "platform/shelllink/idlist.h"
#include "platform/shelllink/linkblocks.h"
#include "platform/shelllink/linkfile.h"
#include "platform/shelllink/linkinfo.h"
#include "platform/shelllink/shelllink.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"

namespace {

bool IsDrivePath(const std::wstring& p)
{
    // Example: "C:\x" and "C:\" qualify; "C:x" and "C:" do not.
    return p.size() >= 3 && winpath::HasDriveLetter(p) && p[2] == L'\\';
}

bool IsUncPath(const std::wstring& p) { return p.size() > 2 && winpath::IsUnc(p); }

// Root ("X:\" or "\\server\share") and the names below it, "." and ".." applied.
bool SplitRoot(const std::wstring& path, std::wstring& root, std::vector<std::wstring>& parts)
{
    std::wstring rest;
    parts.clear();
    if (IsDrivePath(path)) {
        root = path.substr(0, 3);
        rest = path.substr(3);
    } else if (IsUncPath(path)) {
        // Example: "\\srv\pub\a\b" has its server end at 5 and its share end at 9, giving root
        // "\\srv\pub" and parts a, b; "\\\x" (empty server) and "\\srv" (no share) fail.
        std::size_t server = path.find(L'\\', 2);
        if (server == std::wstring::npos || server == 2)
            return false;
        std::size_t share = path.find(L'\\', server + 1);
        // An empty share name ("\\srv\\x") or nothing after "\\srv\" fails; a path with no
        // backslash after the share keeps the whole path as root.
        if (share == server + 1 || server + 1 >= path.size())
            return false;
        root = path.substr(0, share);
        rest = share == std::wstring::npos ? std::wstring() : path.substr(share + 1);
    } else {
        return false;
    }
    parts = PathComponents(rest);
    return true;
}

std::wstring Join(const std::wstring& root, const std::vector<std::wstring>& parts, std::size_t from = 0)
{
    // With an empty root the first part is taken as it is, since JoinLinkPath returns `b` for an
    // empty `a`, so Join(L"", parts) gives a relative "a\b".
    std::wstring out = root;
    for (std::size_t i = from; i < parts.size(); ++i)
        out = JoinLinkPath(out, parts[i]);
    return out;
}

CIdItemInfo LookUp(const std::wstring& winPath)
{
    CIdItemInfo info;
    CFindFile find;
    CFindData data;
    // Passed to BuildIdList as its lookup; a wildcard could make the find match some other entry,
    // so such names count as missing.
    if (HasWildcards(winPath) || !find.First(winPath, data))
        return info;
    info.exists = true;
    info.directory = (data.attributes & FILE_ATTRIBUTE_DIRECTORY_) != 0;
    info.attributes = data.attributes;
    // A negative size from the find data is stored as 0.
    info.size = data.size > 0 ? static_cast<std::uint64_t>(data.size) : 0;
    info.creation = data.creation;
    info.lastAccess = data.lastAccess;
    info.lastWrite = data.lastWrite;
    return info;
}

void DropOldTargetBlocks(CLinkFile& file)
{
    // Each of these lets Windows find its way back to the old target.
    for (std::uint32_t sig : {linkblock::Tracker, linkblock::KnownFolder, linkblock::SpecialFolder,
                              linkblock::VistaIDList, linkblock::Darwin})
        file.RemoveBlock(sig);
    // The Darwin flag goes with the Darwin block removed above.
    file.SetFlag(linkflags::HasDarwinID, false);
}

}  // namespace

CLinkTargets ReadLinkTargets(const CLinkFile& file)
{
    CLinkTargets t;
    // ForceNoLinkInfo makes a present LinkInfo be ignored, as in LinkTargetPath.
    if (file.Has(linkflags::HasLinkInfo) && !file.Has(linkflags::ForceNoLinkInfo)) {
        CLinkInfoData info;
        if (ParseLinkInfo(file.linkInfo, info)) {
            t.local = info.LocalPath();
            t.network = info.NetworkPath();
        }
    }
    if (file.Has(linkflags::HasLinkTargetIDList)) {
        DecodeIdListPath(file.idList, t.idList);
    } else if (const CExtraBlock* b = file.FindBlock(linkblock::VistaIDList)) {
        // The block's raw bytes begin with its size and signature (8 bytes); the ID list follows
        // them.
        DecodeIdListPath(std::vector<std::uint8_t>(b->raw.begin() + 8, b->raw.end()), t.idList);
    }
    if (const CExtraBlock* b = file.FindBlock(linkblock::Environment))
        ReadStringBlock(*b, t.env);
    if (file.Has(linkflags::HasRelativePath))
        t.relative = file.strings[LS_RELATIVE_PATH].value;
    return t;
}

std::wstring LinkTargetPath(const CLinkFile& file, std::uint32_t flags)
{
    // The same choice among the places ReadLinkTargets reads, each read only when
    // every place before it came out empty: a link whose LinkInfo names the target
    // needs no decoding of its ID list.
    std::wstring env;
    bool envRead = false;
    // Decoded at most once, whether asked for first under SLGP_RAWPATH_ or last as the fallback.
    auto readEnv = [&]() -> const std::wstring& {
        if (!envRead) {
            if (const CExtraBlock* b = file.FindBlock(linkblock::Environment))
                ReadStringBlock(*b, env);
            envRead = true;
        }
        return env;
    };
    // SLGP_RAWPATH_ puts the unexpanded environment string ahead of every other place.
    if (flags & SLGP_RAWPATH_) {
        if (!readEnv().empty())
            return env;
    }
    if (file.Has(linkflags::HasLinkInfo) && !file.Has(linkflags::ForceNoLinkInfo)) {
        CLinkInfoData info;
        // Only the paths are decoded; a LinkInfo that fails to parse falls through to the ID list.
        if (ParseLinkInfoPaths(file.linkInfo, info)) {
            const bool uncFirst = (flags & SLGP_UNCPRIORITY_) != 0;
            // SLGP_UNCPRIORITY_ tries the network path first, otherwise the local one, each
            // falling back to the other when empty.
            std::wstring path = uncFirst ? info.NetworkPath() : info.LocalPath();
            if (path.empty())
                path = uncFirst ? info.LocalPath() : info.NetworkPath();
            if (!path.empty())
                return path;
        }
    }
    std::wstring idList;
    if (file.Has(linkflags::HasLinkTargetIDList)) {
        DecodeIdListPath(file.idList, idList);
    } else if (const CExtraBlock* b = file.FindBlock(linkblock::VistaIDList)) {
        DecodeIdListPath(std::vector<std::uint8_t>(b->raw.begin() + 8, b->raw.end()), idList);
    }
    if (!idList.empty())
        return idList;
    // Empty when no place records a target, which Resolve treats as a shell object with nothing on
    // disk.
    return readEnv();
}

std::wstring RelativeLinkPath(const std::wstring& fromDir, const std::wstring& target)
{
    std::wstring rootA, rootB;
    std::vector<std::wstring> a, b;
    // Paths on different drives or shares have no relative form; the empty result makes
    // RewriteLinkTarget remove the relative string.
    if (!SplitRoot(fromDir, rootA, a) || !SplitRoot(target, rootB, b) || !EqualsNoCase(rootA, rootB))
        return {};
    std::size_t common = 0;
    // Example: fromDir "C:\a\b" and target "C:\a\c\d.txt" share one component; one "..\" for "b",
    // then "c\d.txt", gives "..\c\d.txt".
    while (common < a.size() && common < b.size() && EqualsNoCase(a[common], b[common]))
        ++common;
    std::wstring out;
    for (std::size_t i = common; i < a.size(); ++i)
        out += L"..\\";
    // A target inside fromDir gets ".\" in front, e.g. ".\d.txt".
    if (out.empty())
        out = L".\\";
    std::wstring below = Join(L"", b, common);
    // A target equal to fromDir gives "."; one above it, such as "C:\a" from "C:\a\b\c", gives
    // "..\.." with the trailing backslash cut.
    if (below.empty())
        return out == L".\\" ? L"." : out.substr(0, out.size() - 1);
    return out + below;
}

HRESULT RewriteLinkTarget(CLinkFile& file, const std::wstring& target, const std::wstring& linkPath)
{
    // Working on a copy leaves `file` untouched when E_INVALIDARG is returned.
    CLinkFile next = file;
    next.idList.clear();
    next.linkInfo.clear();
    next.SetFlag(linkflags::HasLinkTargetIDList, false);
    next.SetFlag(linkflags::HasLinkInfo, false);
    next.RemoveBlock(linkblock::Environment);
    next.SetFlag(linkflags::HasExpString, false);
    DropOldTargetBlocks(next);
    // These header facts describe the old target; they stay 0 unless LookUp finds the new one.
    next.header.fileAttributes = 0;
    next.header.fileSize = 0;
    next.header.creationTime = next.header.accessTime = next.header.writeTime = 0;

    std::wstring relative;
    if (!target.empty()) {
        std::wstring expanded = target;
        // The environment block keeps `target` as given, references included, while the ID list
        // and LinkInfo get the expanded path.
        const bool hasRefs = ExpandEnvironmentRefs(expanded);
        std::wstring root;
        std::vector<std::wstring> parts;
        const bool full = SplitRoot(expanded, root, parts);
        // A path that is neither a drive nor a UNC path after expansion is accepted only when it
        // had references, and then only the environment block records it.
        if (!full && !hasRefs)
            return E_INVALIDARG;
        if (hasRefs) {
            std::vector<std::uint8_t> block;
            if (!BuildStringBlock(linkblock::Environment, target, block))
                return E_INVALIDARG;
            next.PutBlock(linkblock::Environment, std::move(block));
            next.SetFlag(linkflags::HasExpString, true);
        }
        if (full) {
            // Rebuilt from the split components, so "." and ".." are already applied in what the
            // ID list and LinkInfo record.
            const std::wstring path = Join(root, parts);
            std::vector<std::uint8_t> idList;
            // A path too long for the 16-bit ID list size is still recorded in LinkInfo.
            if (BuildIdList(path, LookUp, idList) && idList.size() <= 0xFFFF) {
                next.idList = std::move(idList);
                next.SetFlag(linkflags::HasLinkTargetIDList, true);
            }
            CLinkInfoData info;
            // A drive path is stored whole as the local base path with an empty suffix; a UNC path
            // as share plus suffix, e.g. "\\srv\pub\a\b" gives netName "\\srv\pub" and suffix
            // "a\b".
            if (IsDrivePath(path)) {
                wchar_t letter = UpperChar(path[0]);
                info.flags = linkinfoflags::VolumeIDAndLocalBasePath;
                info.driveType = CPathNamespace::Get().IsFixedDrive(letter) ? linkinfoflags::DriveFixed
                                 : CPathNamespace::Get().IsDriveMapped(letter) ? linkinfoflags::DriveRemote
                                                                                : linkinfoflags::DriveUnknown;
                info.localBasePath = path;
            } else {
                info.flags = linkinfoflags::CommonNetworkRelativeLinkAndPathSuffix;
                info.providerType = linkinfoflags::WnncNetLanman;
                info.netName = root;
                info.commonPathSuffix = Join(L"", parts);
            }
            next.linkInfo = BuildLinkInfo(info);
            next.SetFlag(linkflags::HasLinkInfo, true);
            // Cleared so ReadLinkTargets and LinkTargetPath read the new LinkInfo instead of
            // skipping it.
            next.SetFlag(linkflags::ForceNoLinkInfo, false);

            CIdItemInfo facts = LookUp(path);
            if (facts.exists) {
                next.header.fileAttributes = facts.attributes;
                // The cast keeps only the low 32 bits of a larger size.
                next.header.fileSize = static_cast<std::uint32_t>(facts.size);
                next.header.creationTime = static_cast<std::uint64_t>(facts.creation);
                next.header.accessTime = static_cast<std::uint64_t>(facts.lastAccess);
                next.header.writeTime = static_cast<std::uint64_t>(facts.lastWrite);
            }
            // A relative path is kept only when the link already had one and its own location is
            // known; otherwise `relative` stays empty.
            if (file.Has(linkflags::HasRelativePath) && !linkPath.empty())
                relative = RelativeLinkPath(winpath::DirectoryOf(linkPath), path);
        }
    }
    // Runs for an empty target too, so clearing the target also removes the relative path through
    // SetString's empty-removes rule.
    next.SetString(LS_RELATIVE_PATH, relative);
    file = std::move(next);
    return S_OK;
}
