/*
 * Checks the --profile argument. A relative name is joined to the host's current folder, and the
 * file is opened once to confirm that it exists, can be read and is a regular file, then closed
 * again. Only the path is returned; any failure leaves it empty and puts a translated reason in
 * error.
 */
#include "app/profilefile.h"
#include "app/langmodule_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

std::string ProfileFileFromOption(const std::string& name, std::string& error)
{
    error.clear();
    if (name.empty()) {
        error = TrText("--profile needs a file name");
        return {};
    }
    std::string path = name;
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) {
            error = TrFormat("the current folder cannot be read for the profile \"%1\": %2", name, std::strerror(errno));
            return {};
        }
        // At the root "/" no extra slash is inserted, so "a.ini" gives "/a.ini".
        path = std::string(cwd) + (std::strcmp(cwd, "/") == 0 ? "" : "/") + name;
    }
    // Non-blocking, so that a FIFO put where the file should be cannot hang the start.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        // A missing file gets its own message; any other error carries the system's text.
        error = err == ENOENT ? TrFormat("the profile \"%1\" does not exist", name)
                              : TrFormat("the profile \"%1\" cannot be read: %2", name, std::strerror(err));
        return {};
    }
    struct stat st{};
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    if (!regular) {
        error = TrFormat("the profile \"%1\" is not a regular file", name);
        return {};
    }
    return path;
}
