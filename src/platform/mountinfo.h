#pragma once
// The mounts of this process, from /proc/self/mountinfo.
#include <string>
#include <vector>

struct CMountEntry {
    unsigned major = 0, minor = 0;  // device of the mounted file system
    std::string root;               // folder of the file system that is mounted
    std::string mountPoint;         // where (escapes such as "\040" undone)
    std::string fsType;
    std::string source;             // e.g. //server/share (escapes undone)
};

std::vector<CMountEntry> ReadMountInfo();
