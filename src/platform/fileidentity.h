#pragma once
// What makes a replaced file the same file to its user besides its bytes: owner,
// permissions, extended attributes and access control lists.
#include "platform/hresult.h"

struct stat;

// Gives the new file `toFd` the owner and mode of `from` (the file open as `fromFd`)
// and copies every extended attribute, the ACL (system.posix_acl_access) included.
// An owner this user may not give away stays ours, as do attributes of namespaces
// only the system may set (security., trusted.); losing a user. attribute or an ACL
// fails (the save must not go ahead without them).
HRESULT CopyFileIdentity(int fromFd, const struct stat& from, int toFd);
