#pragma once
// Confines writes to the folders a run was given.  A link reached through a symbolic
// link (to a file, or to a folder on the way) may really live anywhere, and a folder
// may be renamed away and replaced by a symbolic link while a run is in it; a write
// by path would then change a file the user never pointed at.
//
// So no write goes by a path.  The start folders are opened once, when the fence is
// put up; every write opens the folder of its file beneath one of them, one name at a
// time and never through a symbolic link (openat2 with RESOLVE_BENEATH |
// RESOLVE_NO_SYMLINKS, or openat with O_NOFOLLOW per name where the kernel lacks
// it), and then creates, renames, removes and opens relative to that descriptor.
// Without a fence (a single file the user named) the folder is opened by its path,
// once, and the same relative calls follow.
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/hresult.h"

struct stat;

// The folder of one file, open for the writes to it.
class CFencedFolder {
public:
    CFencedFolder() = default;
    ~CFencedFolder();
    CFencedFolder(CFencedFolder&& other) noexcept;
    CFencedFolder& operator=(CFencedFolder&& other) noexcept;
    CFencedFolder(const CFencedFolder&) = delete;
    CFencedFolder& operator=(const CFencedFolder&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    // The file's name in the folder.
    const std::string& Name() const { return m_name; }
    // The host path of the folder as the caller named it (for the namespace's cache).
    const std::string& Path() const { return m_path; }
    // The file's host path: Path() and Name().
    std::string FilePath() const { return m_path + (m_path == "/" ? "" : "/") + m_name; }
    // Where the folder really is now (every symbolic link resolved), from the open
    // descriptor itself; empty when the system cannot say.
    std::string RealPath() const;
    // Whether the folder is still reached, beneath its start folder and without a
    // symbolic link, where it was opened: a folder moved or replaced during a write
    // means the write did not land where it was asked to.
    bool StillInPlace() const;

private:
    friend class CWriteFence;
    int m_fd = -1;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    int m_root = -1;  // the fence's start folder it was opened beneath; -1: by path
    std::string m_path;
    std::string m_name;
};

class CWriteFence {
public:
    enum class EMode {
        // A symbolic link inside the start folders may lead to another place inside
        // them (a run's own tree may hold such links).
        Run,
        // No symbolic link at all below the start folders, nor in place of the file:
        // taking a run back restores only the very file the run changed.  The start
        // folders are given as real paths and are opened without following a link
        // either.
        Exact,
    };

    // `hostRoots` are host paths of files or folders; in Run mode each is taken as it
    // really is (its own symbolic links followed).  Fences do not nest: the newest one
    // counts while it stands.
    explicit CWriteFence(const std::vector<std::string>& hostRoots, EMode mode = EMode::Run);
    ~CWriteFence();
    CWriteFence(const CWriteFence&) = delete;
    CWriteFence& operator=(const CWriteFence&) = delete;

    static bool Standing();

    // Whether the folder of the host file `hostPath` can be opened beneath the start
    // folders now; always when no fence stands.
    static bool Allows(const std::string& hostPath);

    // Opens the folder of the host file `hostPath`.  HR_STOPPED_ON_SYMLINK: it is not
    // beneath the start folders, or only through a symbolic link that leads out of
    // them (or, in Exact mode, through any); HR_PATH_NOT_FOUND: a folder on the way
    // is missing.
    static HRESULT OpenFolder(const std::string& hostPath, CFencedFolder& folder);

    // OpenFolder, then a look at the name in it that follows no symbolic link.  A name
    // that is a symbolic link leads to the file it names (its folder opened again
    // beneath the start folders), except in Exact mode, where it is refused, and when
    // it leads nowhere.  `exists` false: nothing stands there (`st` untouched).
    static HRESULT OpenFileFolder(const std::string& hostPath, CFencedFolder& folder, struct stat& st,
                                  bool& exists);

    // Whether the open file `st` describes may be changed in place: a file with
    // several names (hard links) only when every one of them lies beneath the start
    // folders (counted once per fence over its folders); always without a fence.
    static bool HoldsAllNames(const struct stat& st);

    // Whether the file `st` describes, reached as `hostPath`, may be written while a
    // fence stands: it must be the file its name holds in a folder opened beneath the
    // start folders, and have no names outside them.  S_OK when no fence stands.
    static HRESULT WriteStatus(const std::string& hostPath, const struct stat& st);

    // Where a write to `hostPath` really lands and the start folder it lies beneath,
    // both as real paths (no fence: the file's own folder).  False when it is not
    // beneath one now.
    static bool Locate(const std::string& hostPath, std::string& realPath, std::string& realRoot);

private:
    struct CRoot;
    static int OpenRoot(const CRoot& root);
    void CountNames();

    std::vector<CRoot> m_roots;
    EMode m_mode;
    bool m_counted = false;
    std::vector<std::pair<std::pair<dev_t, ino_t>, unsigned>> m_names;  // sorted
    CWriteFence* m_previous;
};
