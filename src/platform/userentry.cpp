/*
 * Reads the calling user's password-database entry with getpwuid_r into its own buffer and derives
 * the home folder from $HOME, that entry or the root.
 */
#include "platform/userentry.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

template <typename Field>
std::string OwnPasswdField(Field field)
{
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 1024);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        const int err = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the record did not fit: the buffer doubles from the sysconf hint, or from
        // 1024 without one, until it reaches 1 MiB, past which the failure yields an empty string.
        if (err == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (err != 0 || !found)
            return std::string();
        const char* value = field(*found);
        return value ? std::string(value) : std::string();
    }
}

} // namespace

std::string OwnPasswdHome()
{
    return OwnPasswdField([](const passwd& entry) { return entry.pw_dir; });
}

std::string OwnPasswdName()
{
    return OwnPasswdField([](const passwd& entry) { return entry.pw_name; });
}

std::string HostHomeDir()
{
    if (const char* h = std::getenv("HOME"); h && *h == '/')
        return h;
    if (std::string home = OwnPasswdHome(); !home.empty())
        return home;
    return "/";
}
