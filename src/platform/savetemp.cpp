#include "platform/savetemp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <random>

namespace {

constexpr std::size_t kCurrentSuffix = 6;  // ".qv-" + 6 + ".tmp"
constexpr std::size_t kLegacySuffix = 8;   // "." + NAME + ".qv-" + 8
// A temporary file younger than this may still be on its way to being locked (or, of
// an older version, be in use): it is left alone.
constexpr time_t kBrandNewSeconds = 10;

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
    const std::size_t currentSize = 4 + kCurrentSuffix + 4;
    if (name.size() == currentSize && HasPrefix(name, ".qv-") && HasPrefix(name.substr(4 + kCurrentSuffix), ".tmp") &&
        IsSuffixChars(name.substr(4, kCurrentSuffix)))
        return ESaveTemp::Current;
    // "." NAME ".qv-" and eight characters, NAME not empty.
    const std::size_t tail = 4 + kLegacySuffix;
    if (name.size() > 1 + tail && name[0] == '.' && HasPrefix(name.substr(name.size() - tail), ".qv-") &&
        IsSuffixChars(name.substr(name.size() - kLegacySuffix)))
        return ESaveTemp::Legacy;
    return ESaveTemp::None;
}

std::string RandomSuffix()
{
    static std::mt19937_64 rng{std::random_device{}()};
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s;
    for (std::size_t i = 0; i < kCurrentSuffix; ++i)
        s += kChars[rng() % (sizeof(kChars) - 1)];
    return s;
}

std::string TempName(const std::string& dir) { return dir + "/.qv-" + RandomSuffix() + ".tmp"; }

bool LockWhole(int fd, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Born without a name and locked before it gets one, where the file system allows:
// no moment where another run could find it unlocked.  -1 when that is not possible
// here.
int CreateUnnamedThenLink(const std::string& dir, std::string& tempPath)
{
    int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (!LockWhole(fd, F_WRLCK)) {
        close(fd);
        return -1;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = TempName(dir);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tempPath.c_str(), AT_SYMLINK_FOLLOW) == 0)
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

int CreateSaveTemp(const std::string& dir, std::string& tempPath, HRESULT& hr)
{
    int fd = CreateUnnamedThenLink(dir, tempPath);
    if (fd >= 0)
        return fd;
    // With a name from the start: created with no permission bits, which tell the
    // cleaner it may not be locked yet, and given them once it is.
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = TempName(dir);
        fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0);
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
    // A file system without such locks still saves; its left-overs go by age.
    LockWhole(fd, F_WRLCK);
    if (fchmod(fd, 0600) != 0) {
        hr = HResultFromErrno(errno);
        close(fd);
        unlink(tempPath.c_str());
        return -1;
    }
    hr = S_OK;
    return fd;
}

bool RemoveStaleSaveTemp(const std::string& hostPath)
{
    const std::size_t slash = hostPath.rfind('/');
    const std::string_view name = std::string_view(hostPath).substr(slash == std::string::npos ? 0 : slash + 1);
    const ESaveTemp kind = SaveTempKind(name);
    if (kind == ESaveTemp::None)
        return false;
    struct stat st;
    if (lstat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const bool old = std::time(nullptr) - st.st_mtime >= kBrandNewSeconds;
    // Ours are locked for their whole named life; only one created with a name and
    // without permission bits may be in the instant before its lock.
    bool stale = kind == ESaveTemp::Legacy ? old : ((st.st_mode & 07777) != 0 || old);
    if (!stale)
        return false;
    const int fd = open(hostPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // One without permission bits that this user cannot open is past its instant.
        if (!(errno == EACCES && (st.st_mode & 07777) == 0 && old))
            return false;
    } else {
        struct stat now;
        // Held by the process that is saving through it: not ours to take.  A file
        // system without these locks leaves the age to decide.
        const bool locked = !LockWhole(fd, F_RDLCK) && (errno == EAGAIN || errno == EACCES || !old);
        const bool same = fstat(fd, &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
        if (locked || !same) {
            close(fd);
            return false;
        }
    }
    // Our read lock, held until after the removal, keeps a late saver from locking it
    // in between; a saver whose file went cannot rename it and reports its save failed.
    const bool removed = unlink(hostPath.c_str()) == 0;
    if (fd >= 0)
        close(fd);
    return removed;
}
