#pragma once
// Confines writes to the folders a run was given.  A link reached through a symbolic
// link (to a file, or to a folder on the way) may really live anywhere; saving it
// would change a file the user never pointed at.  While a fence stands, a write
// whose real file (every symbolic link followed) lies outside its folders is refused.
#include <string>
#include <vector>

class CWriteFence {
public:
    // `hostRoots` are host paths of files or folders; each is taken as it really is
    // (its own symbolic links followed).  Fences do not nest: the newest one counts.
    explicit CWriteFence(const std::vector<std::string>& hostRoots);
    ~CWriteFence();
    CWriteFence(const CWriteFence&) = delete;
    CWriteFence& operator=(const CWriteFence&) = delete;

    // Whether the host file `hostPath` (existing or about to be created) may be
    // written: always when no fence stands.
    static bool Allows(const std::string& hostPath);

private:
    std::vector<std::string> m_roots;
    CWriteFence* m_previous;
};
