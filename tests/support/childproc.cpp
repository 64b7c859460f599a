#include "childproc.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

int g_outputFd = -1;

bool DropPrivileges()
{
    if (geteuid() != 0)
        return true;
    return setgroups(0, nullptr) == 0 && setresgid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) == 0 &&
           setresuid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) == 0 && geteuid() == kUnprivilegedId;
}

} // namespace

bool RunningAsRoot() { return geteuid() == 0; }

void RunChildOutput(const std::string& text)
{
    if (g_outputFd < 0)
        return;
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(g_outputFd, p, left);
        if (n <= 0)
            return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

CChildResult RunChild(const std::function<int()>& body, bool unprivileged, std::chrono::milliseconds limit)
{
    CChildResult result;
    int fds[2];
    if (pipe(fds) != 0)
        return result;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return result;
    }
    if (pid == 0) {
        close(fds[0]);
        g_outputFd = fds[1];
        if (unprivileged && !DropPrivileges())
            _exit(125);
        // _exit: the child must not run the parent's exit handlers (test reports,
        // leak checks of memory it shares with the parent).
        _exit(body());
    }
    close(fds[1]);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        char buf[4096];
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 10) > 0) {
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n > 0)
                result.output.append(buf, static_cast<std::size_t>(n));
        }
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            close(fds[0]);
            return result;
        }
    }
    for (;;) {
        char buf[4096];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        result.output.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    result.finished = WIFEXITED(status);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

CChildResult RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit)
{
    // Made before the fork: the child may not allocate (another thread of the test may
    // have held the allocator's lock at the fork).
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return RunChild(
        [&] {
            const int in = open("/dev/null", O_RDONLY);
            if (in < 0 || dup2(in, 0) < 0 || dup2(g_outputFd, 1) < 0 || dup2(g_outputFd, 2) < 0)
                return 126;
            execv(args[0], args.data());
            return 127;
        },
        false, limit);
}
