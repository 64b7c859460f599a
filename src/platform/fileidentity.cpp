#include "platform/fileidentity.h"

#include "platform/savetemp.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// The attributes that change who may do what with the file, or that the user set: a
// copy that lost one of them would not be the same file.
bool MustKeep(const char* name)
{
    return std::strncmp(name, "user.", 5) == 0 || std::strncmp(name, "system.posix_acl_", 17) == 0;
}

// fgetxattr/flistxattr into a buffer grown to the size asked for; -1 with errno.
template <typename Call>
ssize_t GrowingCall(std::vector<char>& buf, Call call)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        ssize_t n = call(nullptr, 0);
        if (n <= 0)
            return n;
        buf.resize(static_cast<std::size_t>(n));
        n = call(buf.data(), buf.size());
        if (n >= 0 || errno != ERANGE)
            return n;  // ERANGE: it grew in between; ask again
    }
    return -1;
}

} // namespace

HRESULT CopyFileIdentity(int fromFd, const struct stat& from, int toFd)
{
    if (fchown(toFd, from.st_uid, from.st_gid) != 0) {
        // Only the owner or root can hand a file to someone else; keep our own.
    }
    if (fchmod(toFd, from.st_mode & 07777) != 0)
        return HResultFromErrno(errno);

    std::vector<char> names;
    const ssize_t listed = GrowingCall(names, [&](char* b, std::size_t n) { return flistxattr(fromFd, b, n); });
    if (listed < 0)
        return errno == ENOTSUP ? S_OK : HResultFromErrno(errno);
    std::vector<char> value;
    for (std::size_t at = 0; at < static_cast<std::size_t>(listed);) {
        const char* name = names.data() + at;
        at += std::strlen(name) + 1;
        // Our own save's mark (one a kill left on the link) is no attribute of the
        // file's: the new file carries its own.
        if (std::strcmp(name, kSaveTempMark) == 0)
            continue;
        const ssize_t size = GrowingCall(value, [&](char* b, std::size_t n) { return fgetxattr(fromFd, name, b, n); });
        bool copied = size >= 0 && fsetxattr(toFd, name, value.data(), static_cast<std::size_t>(size), 0) == 0;
        if (!copied && size < 0 && errno == ENODATA)
            copied = true;  // removed since it was listed
        if (!copied && MustKeep(name))
            return HResultFromErrno(errno);
    }
    return S_OK;
}
