#pragma once
// The connected network drives and what "&Get Mappings" of the Change paths dialog
// makes of them.  On this platform a connected network drive is a drive of the drive
// table whose folder is a network mount (CIFS/SMB/NFS in the mount table) or the
// folder of a share of the share table; its remote name is the mount's source, or
// the share, in UNC form.
#include <map>
#include <string>
#include <vector>

#include "platform/mountinfo.h"

// What the lookup reads: the drive table, the share table and the mount table.  The
// program takes them from the path namespace and /proc; tests give their own.
struct CMappingSource {
    std::map<wchar_t, std::string> drives;         // letter -> host folder
    std::map<std::wstring, std::string> shares;    // "\\SERVER\SHARE" -> host folder
    std::vector<CMountEntry> mounts;
};

CMappingSource CurrentMappingSource();

struct CDriveMapping {
    wchar_t letter;       // upper case
    std::wstring remote;  // upper case, ending in a backslash: "\\SRV\PUB\"
};

// The connected network drives from A to Z.
std::vector<CDriveMapping> ConnectedNetworkDrives(const CMappingSource& source);

// A network mount's source in UNC form: "//srv/pub" and "srv:/pub" both give
// "\\srv\pub"; empty when the source names no server.
std::wstring MountSourceToUnc(const std::string& source);

// "&Get Mappings": a line break is added to each text that is not empty and does not
// end with one; then every drive adds its root ("X:\") to one text and its remote
// name to the other, each with CR LF.  With `uncFirst` the remote names go to the
// find text and the drive roots to the replace text, else the other way round.
void AppendMappings(std::wstring& findText, std::wstring& replaceText, bool uncFirst,
                    const std::vector<CDriveMapping>& drives);
