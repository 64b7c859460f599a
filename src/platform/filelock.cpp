#include "platform/filelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/winfile.h"

namespace {

// Long enough for another run to finish the file it holds, short enough that a file
// held open by some other program is reported rather than waited for.
constexpr std::chrono::milliseconds kLockWait{3000};

} // namespace

HRESULT TryLockFile(int fd, bool writable)
{
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? HR_SHARING_VIOLATION : HResultFromErrno(errno);
    struct flock fl {};
    fl.l_type = writable ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &fl) != 0 && (errno == EAGAIN || errno == EACCES)) {
        flock(fd, LOCK_UN);
        return HR_SHARING_VIOLATION;
    }
    // A file system without description locks (some network ones) keeps the flock.
    return S_OK;
}

namespace {

// Opens with `open`, locks, and checks with `look` that the name still names what
// is locked; a file replaced meanwhile is opened and locked afresh.
template <typename Open, typename Look>
int OpenLocked(Open open, Look look, bool writable, bool wait, HRESULT& hr, struct stat& st)
{
    const auto until = std::chrono::steady_clock::now() + kLockWait;
    std::chrono::milliseconds pause{2};
    for (;;) {
        int fd = open(hr, st);
        if (fd < 0)
            return -1;
        for (;;) {
            hr = TryLockFile(fd, writable);
            if (hr != HR_SHARING_VIOLATION || !wait || std::chrono::steady_clock::now() >= until)
                break;
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds{50});
        }
        if (FAILED(hr)) {
            close(fd);
            return -1;
        }
        struct stat now;
        if (look(now) && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
            return fd;
        // The name went to another file while we waited: that one is the file now.
        close(fd);
        if (std::chrono::steady_clock::now() >= until) {
            hr = HR_SHARING_VIOLATION;
            return -1;
        }
    }
}

} // namespace

int OpenLockedFile(const std::string& hostPath, int flags, bool wait, HRESULT& hr, struct stat& st)
{
    return OpenLocked([&](HRESULT& status, struct stat& opened) { return OpenRegularFile(hostPath, flags, status, &opened); },
                      [&](struct stat& now) { return stat(hostPath.c_str(), &now) == 0; },
                      (flags & O_ACCMODE) != O_RDONLY, wait, hr, st);
}

int OpenLockedFileAt(int dirFd, const std::string& name, int flags, bool wait, HRESULT& hr, struct stat& st)
{
    const auto open = [&](HRESULT& status, struct stat& opened) {
        // Never through a link, never waiting on a pipe: a regular file only.
        const int fd = openat(dirFd, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            status = errno == ELOOP ? HR_STOPPED_ON_SYMLINK : HResultFromErrno(errno);
            return -1;
        }
        if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            close(fd);
            status = HR_CANT_ACCESS_FILE;
            return -1;
        }
        return fd;
    };
    return OpenLocked(open, [&](struct stat& now) { return fstatat(dirFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0; },
                      (flags & O_ACCMODE) != O_RDONLY, wait, hr, st);
}
