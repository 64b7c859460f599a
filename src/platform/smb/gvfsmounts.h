#pragma once
// Shares the desktop has mounted through GVFS: each appears as a folder
// "$XDG_RUNTIME_DIR/gvfs/smb-share:server=S,share=P[,user=U,...]" and is the share
// \\S\P on that folder, as a CIFS mount is.
#include <string>
#include <utility>
#include <vector>

// "\\server\share" -> host folder for every SMB share mounted under `runtimeDir`.
std::vector<std::pair<std::wstring, std::string>> GvfsShares(const std::string& runtimeDir);

// The share a GVFS mount folder's name stands for ("smb-share:server=S,share=P"),
// or empty when the name is no SMB share's.
std::wstring GvfsShareOfName(const std::string& name);
