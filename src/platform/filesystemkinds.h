#pragma once
// What the program needs to know of a file system by its kind: statfs's magic number,
// or the type name a mount entry gives.
#include <string>

// A kernel or memory file system (proc, sysfs, cgroup, ...): a walk never enters one.
bool IsPseudoFsMagic(unsigned long magic);
bool IsPseudoFsName(const std::string& type);
// A file system that sits on a local disk: not a network, optical or pseudo one.  The
// drives on one are the "fixed" drives.
bool IsLocalDiskFsMagic(unsigned long magic);
