// Saving, removing and creating files: every change made relative to the folder
// descriptor the write fence opened for it, never by a path looked up again.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/fileidentity.h"
#include "platform/filelock.h"
#include "platform/netfiles.h"
#include "platform/savetemp.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "platform/writefence.h"
#include "platform/writejournal.h"

namespace {

// Everything a descriptor still has to give from its start; false with errno.
bool ReadFrom(int fd, std::vector<std::uint8_t>& data, std::size_t maxBytes)
{
    data.clear();
    std::uint8_t buf[65536];
    for (off_t at = 0;;) {
        ssize_t n = pread(fd, buf, sizeof buf, at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        if (data.size() + static_cast<std::size_t>(n) > maxBytes) {
            errno = EFBIG;
            return false;
        }
        data.insert(data.end(), buf, buf + n);
        at += n;
    }
}

bool WriteAllAt(int fd, const std::uint8_t* data, std::size_t size)
{
    for (off_t at = 0; size > 0;) {
        ssize_t n = pwrite(fd, data, size, at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The permission bits a file created here gets, as open(2) would give it.
mode_t NewFileMode()
{
    // The mask is read where the kernel shows it: setting it to learn it would, for a
    // moment, give files other threads create meanwhile the wrong permission.  Only a
    // kernel that shows none (before Linux 4.7) takes the old way, once.
    static const mode_t mode = [] {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("Umask:", 0) == 0) {
                char* end = nullptr;
                const unsigned long mask = std::strtoul(line.c_str() + 6, &end, 8);
                if (end != line.c_str() + 6)
                    return static_cast<mode_t>(0666 & ~mask);
            }
        }
        const mode_t mask = umask(0);
        umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

void SyncFolder(const CFencedFolder& folder)
{
    const int fd = openat(folder.Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Rewrites the file open as `fd` in place: what every other name of it (a hard link)
// must see too.  The space is reserved first, so a full disk stops it before the
// first byte changes; a write that fails after all puts `before` back.
HRESULT RewriteInPlace(int fd, const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& data)
{
    if (data.size() > before.size()) {
        const int err = posix_fallocate(fd, 0, static_cast<off_t>(data.size()));
        if (err != 0 && err != EOPNOTSUPP && err != EINVAL)
            return HResultFromErrno(err);
    }
    if (WriteAllAt(fd, data.data(), data.size()) && ftruncate(fd, static_cast<off_t>(data.size())) == 0 &&
        fsync(fd) == 0)
        return S_OK;
    const int err = errno;
    if (WriteAllAt(fd, before.data(), before.size()))
        (void)!ftruncate(fd, static_cast<off_t>(before.size()));
    return HResultFromErrno(err);
}

// A new file beside the target in its folder, given the old one's identity, flushed,
// then renamed over it.  The temporary file is locked until after the rename, so a
// run that finds it in between knows it is in use.
HRESULT ReplaceByRename(const CFencedFolder& folder, int oldFd, const struct stat* old,
                        const std::vector<std::uint8_t>& data)
{
    std::string temp;
    HRESULT hr = S_OK;
    const int fd = CreateSaveTemp(folder.Fd(), temp, hr);
    if (fd < 0)
        return hr;
    int err = 0;
    if (!WriteAllAt(fd, data.data(), data.size()))
        err = errno;
    if (!err) {
        if (old)
            hr = CopyFileIdentity(oldFd, *old, fd);
        else if (fchmod(fd, NewFileMode()) != 0)
            hr = HResultFromErrno(errno);
    }
    if (!err && SUCCEEDED(hr) && fsync(fd) != 0)
        err = errno;
    if (!err && SUCCEEDED(hr) && renameat(folder.Fd(), temp.c_str(), folder.Fd(), folder.Name().c_str()) != 0)
        err = errno;
    // The mark goes only once the file has the link's name: until then, wherever a
    // kill strikes (a flush or a metadata change can take long on a busy disk), the
    // temporary file is one the next run knows as its own left-over.  A mark left on
    // the link by a kill right after the rename names the temporary name, not the
    // link's, and nothing takes the link for a left-over.
    if (!err && SUCCEEDED(hr))
        UnmarkSaveTemp(fd);
    if (err || FAILED(hr)) {
        unlinkat(folder.Fd(), temp.c_str(), 0);
        close(fd);
        CPathNamespace::Get().InvalidateHostFolder(folder.Path());
        return err ? HResultFromErrno(err) : hr;
    }
    close(fd);
    SyncFolder(folder);
    CPathNamespace::Get().InvalidateHostFolder(folder.Path());
    return S_OK;
}

// Whether the open file `fd` may be written: read-only stays read-only for every
// user, as on Windows, even though the folder would allow a replacement; a file this
// user may not write is not written either (asked of the file itself with the user's
// own ids: the owner's bits say nothing about anyone else).
HRESULT MayWrite(const CFencedFolder& folder, const struct stat& st)
{
    if (!(st.st_mode & S_IWUSR))
        return E_ACCESSDENIED;
    if (faccessat(folder.Fd(), folder.Name().c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        return HResultFromErrno(errno);
    return S_OK;
}

} // namespace

HRESULT WriteFileAtomic(const std::wstring& winPath, const std::vector<std::uint8_t>& data, const CWinFile* held)
{
    // A file on a server is changed in place there, journalled (see NetWriteFile).
    if (INetFiles* net = NetFilesFor(winPath))
        return NetWriteFile(*net, winPath, data, held);
    std::string target;
    if (!CPathNamespace::Get().ResolveForCreate(winPath, target))
        return HR_PATH_NOT_FOUND;
    // The folder, opened beneath the run's folders (a link in place of the file leads
    // to the file it names, which must lie beneath them too).
    CFencedFolder folder;
    struct stat old;
    bool exists = false;
    HRESULT hr = CWriteFence::OpenFileFolder(target, folder, old, exists);
    if (FAILED(hr))
        return hr;
    if (exists && S_ISDIR(old.st_mode))
        return E_ACCESSDENIED;
    // A pipe or a device is never replaced by a file.
    if (exists && !S_ISREG(old.st_mode))
        return HR_CANT_ACCESS_FILE;
    if (exists && FAILED(hr = MayWrite(folder, old)))
        return hr;

    // The file is locked from here to its replacement: by the caller since it loaded
    // it, or else here.  Either way what is locked must be what the folder holds under
    // the name: a file the caller loaded through a folder since swapped, or that
    // another program replaced, is not written over.
    int lockFd = -1;
    int ownLock = -1;
    std::vector<std::uint8_t> before;
    if (exists) {
        struct stat heldSt;
        if (held && held->Descriptor() >= 0) {
            if (fstat(held->Descriptor(), &heldSt) != 0 || heldSt.st_dev != old.st_dev || heldSt.st_ino != old.st_ino)
                return HR_FILE_REPLACED;
            lockFd = held->Descriptor();
            old = heldSt;
        } else {
            ownLock = lockFd = OpenLockedFileAt(folder.Fd(), folder.Name(), O_RDWR, true, hr, old);
            if (lockFd < 0)
                return hr;
        }
        if (!ReadFrom(lockFd, before, std::size_t(64) << 20)) {
            const int err = errno;
            if (ownLock >= 0)
                close(ownLock);
            return err == EFBIG ? HR_INVALID_DATA : HResultFromErrno(err);
        }
    }
    struct CCloseLock {
        int fd;
        ~CCloseLock()
        {
            if (fd >= 0)
                close(fd);
        }
    } closeLock{ownLock};

    // Nothing changes, so nothing is written: the file keeps its inode and its times.
    if (exists && before == data)
        return S_OK;
    // Changed in place, a file with several names changes under every one of them.
    const bool inPlace = exists && old.st_nlink > 1;
    if (inPlace && !CWriteFence::HoldsAllNames(old))
        return HR_LINKS_OUTSIDE;

    // The journal keeps what is replaced before anything is written.
    const std::string where = folder.FilePath();
    IWriteJournal* journal = CurrentWriteJournal();
    if (journal) {
        hr = journal->Record(winPath, where, exists ? &before : nullptr, &data);
        if (FAILED(hr))
            return hr;
    }

    if (inPlace) {
        int fd = ownLock;
        if (fd < 0) {
            struct stat st;
            fd = openat(folder.Fd(), folder.Name().c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            if (fd < 0)
                hr = HResultFromErrno(errno);
            else if (fstat(fd, &st) != 0 || st.st_dev != old.st_dev || st.st_ino != old.st_ino) {
                close(fd);
                fd = -1;
                hr = HR_FILE_REPLACED;
            }
        }
        if (fd >= 0) {
            hr = RewriteInPlace(fd, before, data);
            if (fd != ownLock)
                close(fd);
        }
    } else {
        hr = ReplaceByRename(folder, lockFd, exists ? &old : nullptr, data);
    }
    if (FAILED(hr))
        return hr;
    // A folder moved away during the write took the new file with it: the write did
    // not land where it was asked to, and is not reported as done.
    if (CWriteFence::Standing() && !folder.StillInPlace())
        return HR_FILE_REPLACED;
    if (journal)
        journal->Done(winPath, where);
    return S_OK;
}

namespace {

// The folder of an existing `winPath`, opened for a removal, and what stands under
// its name there (a symbolic link itself, never what it leads to).
bool LookBeforeRemoval(const std::wstring& winPath, CFencedFolder& folder, struct stat& st)
{
    std::string host;
    return CPathNamespace::Get().Resolve(winPath, host) && SUCCEEDED(CWriteFence::OpenFolder(host, folder)) &&
           fstatat(folder.Fd(), folder.Name().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace

bool RemoveWinDirectory(const std::wstring& winPath)
{
    CFencedFolder folder;
    struct stat st;
    // A link to a folder is not the folder: removing it is never asked for here.
    if (!LookBeforeRemoval(winPath, folder, st) || !S_ISDIR(st.st_mode))
        return false;
    if (unlinkat(folder.Fd(), folder.Name().c_str(), AT_REMOVEDIR) != 0)
        return false;
    CPathNamespace::Get().InvalidateHostFolder(folder.Path());
    return true;
}

bool DeleteWinFile(const std::wstring& winPath, bool journalled)
{
    // A server has no trash: only a journalled removal, which Undo can take back.
    if (INetFiles* net = NetFilesFor(winPath))
        return journalled && SUCCEEDED(net->Remove(winPath));
    // The name itself goes: a symbolic link is removed, never what it leads to.
    CFencedFolder folder;
    struct stat st;
    if (!LookBeforeRemoval(winPath, folder, st) || S_ISDIR(st.st_mode))
        return false;
    // Windows refuses to delete a read-only file; so do we, and a file this user may
    // not write is read-only for this user, whoever owns it.  The folder must take
    // the removal before anything is journalled.
    if (S_ISREG(st.st_mode) &&
        (!(st.st_mode & S_IWUSR) || faccessat(folder.Fd(), folder.Name().c_str(), W_OK, AT_EACCESS) != 0))
        return false;
    if (faccessat(folder.Fd(), ".", W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    // A file with other names keeps its content under them: nothing of it is lost,
    // so removing this name is no write to them.
    IWriteJournal* journal = journalled ? CurrentWriteJournal() : nullptr;
    const std::string where = folder.FilePath();
    if (journal && S_ISREG(st.st_mode)) {
        // What the journal keeps is what is removed: read from the name in this
        // folder, and still under it when it goes.
        const int fd = openat(folder.Fd(), folder.Name().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        std::vector<std::uint8_t> before;
        struct stat opened;
        const bool read = fd >= 0 && fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev &&
                          opened.st_ino == st.st_ino && ReadFrom(fd, before, std::size_t(64) << 20);
        if (fd >= 0)
            close(fd);
        if (!read || FAILED(journal->Record(winPath, where, &before, nullptr)))
            return false;
    } else {
        journal = nullptr;
    }
    struct stat now;
    if (fstatat(folder.Fd(), folder.Name().c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_dev != st.st_dev ||
        now.st_ino != st.st_ino || unlinkat(folder.Fd(), folder.Name().c_str(), 0) != 0)
        return false;
    CPathNamespace::Get().InvalidateHostFolder(folder.Path());
    if (journal)
        journal->Done(winPath, where);
    return true;
}
