#include "platform/savetemp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

const char kSaveTempMark[] = "user.quorvel.tmp";

namespace {

constexpr std::size_t kSuffix = 6;  // ".qv-" + 6 + ".tmp"

template <typename Char>
bool IsSuffixChars(std::basic_string_view<Char> s)
{
    for (Char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

template <typename Char>
bool HasPrefix(std::basic_string_view<Char> s, const char* prefix)
{
    for (std::size_t i = 0; prefix[i]; ++i)
        if (i >= s.size() || s[i] != static_cast<Char>(prefix[i]))
            return false;
    return true;
}

template <typename Char>
ESaveTemp Kind(std::basic_string_view<Char> name)
{
    if (name.size() == 4 + kSuffix + 4 && HasPrefix(name, ".qv-") && HasPrefix(name.substr(4 + kSuffix), ".tmp") &&
        IsSuffixChars(name.substr(4, kSuffix)))
        return ESaveTemp::Current;
    return ESaveTemp::None;
}

std::string RandomName()
{
    static std::mt19937_64 rng{std::random_device{}()};
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s = ".qv-";
    for (std::size_t i = 0; i < kSuffix; ++i)
        s += kChars[rng() % (sizeof(kChars) - 1)];
    return s + ".tmp";
}

bool LockWhole(int fd, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// The mark names the file it was written on: a copy under another name is no
// left-over of ours.  A file system without user attributes keeps none, and its
// left-overs stay.
void Mark(int fd, const std::string& name) { fsetxattr(fd, kSaveTempMark, name.data(), name.size(), 0); }

// Born without a name, locked and marked before it gets one, where the file system
// allows: no moment where another run could find it unlocked.  -1 when that is not
// possible here.
int CreateUnnamedThenLink(int dirFd, std::string& tempName)
{
    int fd = openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (!LockWhole(fd, F_WRLCK)) {
        close(fd);
        return -1;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = RandomName();
        Mark(fd, tempName);
        if (linkat(AT_FDCWD, self.c_str(), dirFd, tempName.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return fd;
        if (errno != EEXIST)
            break;
    }
    close(fd);
    return -1;
}

} // namespace

ESaveTemp SaveTempKind(std::wstring_view name) { return Kind(name); }
ESaveTemp SaveTempKind(std::string_view name) { return Kind(name); }

int CreateSaveTemp(int dirFd, std::string& tempName, HRESULT& hr)
{
    int fd = CreateUnnamedThenLink(dirFd, tempName);
    if (fd >= 0) {
        hr = S_OK;
        return fd;
    }
    // With a name from the start: unmarked (so never taken for a left-over) until
    // it is locked.
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = RandomName();
        fd = openat(dirFd, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0);
        if (fd >= 0)
            break;
        if (errno != EEXIST) {
            hr = HResultFromErrno(errno);
            return -1;
        }
    }
    if (fd < 0) {
        hr = E_FAIL;
        return -1;
    }
    if (fchmod(fd, 0600) != 0) {
        hr = HResultFromErrno(errno);
        close(fd);
        unlinkat(dirFd, tempName.c_str(), 0);
        return -1;
    }
    // A file system without such locks still saves; its temporary files stay
    // unmarked, so no one takes them away.
    if (LockWhole(fd, F_WRLCK))
        Mark(fd, tempName);
    hr = S_OK;
    return fd;
}

int CreateSaveTemp(const std::string& dir, std::string& tempPath, HRESULT& hr)
{
    const int dirFd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        hr = HResultFromErrno(errno);
        return -1;
    }
    std::string name;
    const int fd = CreateSaveTemp(dirFd, name, hr);
    close(dirFd);
    if (fd >= 0)
        tempPath = dir + "/" + name;
    return fd;
}

void UnmarkSaveTemp(int fd) { fremovexattr(fd, kSaveTempMark); }

bool RemoveStaleSaveTemp(int dirFd, const std::string& name)
{
    if (SaveTempKind(std::string_view(name)) != ESaveTemp::Current)
        return false;
    const int fd = openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st, now;
    char mark[64];
    const ssize_t marked = fgetxattr(fd, kSaveTempMark, mark, sizeof mark);
    // Ours by every sign, and held by no living saver: our read lock fails while the
    // saver's write lock stands, and kept until after the removal it keeps a late
    // saver from locking it in between.
    const bool ours = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == geteuid() &&
                      marked == static_cast<ssize_t>(name.size()) && std::memcmp(mark, name.data(), name.size()) == 0 &&
                      LockWhole(fd, F_RDLCK);
    // Still the file looked at, under its name in this folder.
    const bool removed = ours && fstatat(dirFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                         now.st_dev == st.st_dev && now.st_ino == st.st_ino && unlinkat(dirFd, name.c_str(), 0) == 0;
    close(fd);
    return removed;
}
