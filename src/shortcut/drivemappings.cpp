/*
 * Finds which drive letters lead to network storage and writes them as drive and UNC line pairs
 * into the find and change texts. CurrentMappingSource gathers the drive folders, the shares and
 * the mount table. ConnectedNetworkDrives walks the letters and asks RemoteOf for each folder's
 * remote name, looking first among the shares and then at the innermost mount the folder lies on.
 * AppendMappings adds one line per drive to each text. Mount sources in //server/path or
 * server:path form become \\server\path names.
 */
#include "shortcut/drivemappings.h"

#include "platform/winpath.h"
#include "platform/wstrings.h"

namespace {

bool IsNetworkFileSystem(const std::string& type)
{
    // Only these mount types count as network ones; a folder whose innermost mount has any other
    // type gets no remote name.
    return type == "cifs" || type == "smb3" || type == "smbfs" || type == "nfs" || type == "nfs4";
}

// Whether `folder` is `mountPoint` or lies below it; `rest` is the part below.
bool IsUnder(const std::string& folder, const std::string& mountPoint, std::string& rest)
{
    // The root holds every absolute folder, e.g. "/home/x" gives rest "home/x".
    if (mountPoint == "/") {
        rest = folder.size() > 1 ? folder.substr(1) : std::string();
        return !folder.empty() && folder[0] == '/';
    }
    if (folder.compare(0, mountPoint.size(), mountPoint) != 0)
        return false;
    if (folder.size() == mountPoint.size()) {
        rest.clear();
        return true;
    }
    // A slash must follow the mount point directly, so "/mnt/net2" is not under "/mnt/net".
    if (folder[mountPoint.size()] != '/')
        return false;
    rest = folder.substr(mountPoint.size() + 1);
    return true;
}

std::string WithoutTrailingSlash(std::string folder)
{
    // A lone "/" is kept, so the root still matches IsUnder's root case.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// The remote name of a drive folder: the share whose folder it is, else the network
// mount it lies on (the innermost mount decides: a local disk mounted inside a
// network mount is local).
std::wstring RemoteOf(const std::string& driveFolder, const CMappingSource& source)
{
    const std::string folder = WithoutTrailingSlash(driveFolder);
    // A share whose own folder is the drive folder wins over any mount, and its UNC name is
    // returned as stored.
    for (const auto& [unc, host] : source.shares)
        if (WithoutTrailingSlash(host) == folder)
            return unc;
    const CMountEntry* innermost = nullptr;
    std::string below;
    for (const CMountEntry& m : source.mounts) {
        std::string rest;
        const std::string point = WithoutTrailingSlash(m.mountPoint);
        // A deeper (longer) mount point replaces a shallower one, and because of >= a later entry
        // of the same length replaces an earlier one.
        if (IsUnder(folder, point, rest) && (!innermost || point.size() >= innermost->mountPoint.size())) {
            innermost = &m;
            below = rest;
        }
    }
    if (!innermost || !IsNetworkFileSystem(innermost->fsType))
        return std::wstring();
    std::wstring unc = MountSourceToUnc(innermost->source);
    if (unc.empty())
        return unc;
    // For example, folder "/mnt/net/sub" on a cifs mount at "/mnt/net" from "//srv/data" gives
    // "\\srv\data\sub".
    if (!below.empty()) {
        std::wstring rest = Utf8ToWide(below);
        for (wchar_t& c : rest)
            if (c == L'/')
                c = L'\\';
        unc = winpath::AddBackslash(unc) + rest;
    }
    return unc;
}

} // namespace

CMappingSource CurrentMappingSource()
{
    CMappingSource source;
    source.drives = CPathNamespace::Get().Drives();
    source.shares = CPathNamespace::Get().Shares();
    source.mounts = ReadMountInfo();
    return source;
}

std::wstring MountSourceToUnc(const std::string& source)
{
    std::string server, path;
    // There must be more than the two leading separators; the server runs to the next / or \, so
    // "//srv/a/b" gives server "srv" and path "a/b".
    if (source.size() > 2 && (source.compare(0, 2, "//") == 0 || source.compare(0, 2, "\\\\") == 0)) {
        const std::size_t end = source.find_first_of("/\\", 2);
        server = source.substr(2, end == std::string::npos ? std::string::npos : end - 2);
        path = end == std::string::npos ? std::string() : source.substr(end + 1);
    } else if (const std::size_t colon = source.find(':'); colon != std::string::npos && colon > 0) {
        server = source.substr(0, colon);
        path = source.substr(colon + 1);
    }
    if (server.empty())
        return std::wstring();
    std::wstring unc = L"\\\\" + Utf8ToWide(server);
    std::wstring rest = Utf8ToWide(path);
    for (wchar_t& c : rest)
        if (c == L'/')
            c = L'\\';
    // Outer separators are trimmed, so "/export/" adds just "\export", and an empty path leaves
    // "\\host".
    while (!rest.empty() && rest.front() == L'\\')
        rest.erase(0, 1);
    while (!rest.empty() && rest.back() == L'\\')
        rest.pop_back();
    if (!rest.empty())
        unc += L"\\" + rest;
    return unc;
}

std::vector<CDriveMapping> ConnectedNetworkDrives(const CMappingSource& source)
{
    std::vector<CDriveMapping> drives;
    // The letters are walked in order, so the result is sorted A to Z whatever the map's order;
    // map keys outside A to Z are ignored.
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        const auto it = source.drives.find(letter);
        if (it == source.drives.end())
            continue;
        std::wstring remote = RemoteOf(it->second, source);
        if (remote.empty())
            continue;
        // For example, "\\srv\data" is stored as "\\SRV\DATA\", ending in a backslash like the
        // drive root "Z:\" it pairs with.
        drives.push_back(CDriveMapping{letter, UpperCase(remote) + L"\\"});
    }
    return drives;
}

void AppendMappings(std::wstring& findText, std::wstring& replaceText, bool uncFirst,
                    const std::vector<CDriveMapping>& drives)
{
    // A text that does not end in a line break gets CR LF first, so the first added entry starts
    // its own line; an empty text stays empty.
    for (std::wstring* text : {&findText, &replaceText})
        if (!text->empty() && text->back() != L'\n')
            *text += L"\r\n";
    // With uncFirst the UNC names go to the find text and the drive roots to the change text, so a
    // run turns UNC paths into drive paths.
    std::wstring& driveText = uncFirst ? replaceText : findText;
    std::wstring& uncText = uncFirst ? findText : replaceText;
    // Each drive adds one line to both texts, so the lines stay paired as long as the texts had
    // equal line counts before.
    for (const CDriveMapping& drive : drives) {
        driveText += std::wstring(1, drive.letter) + L":\\\r\n";
        uncText += drive.remote + L"\r\n";
    }
}
