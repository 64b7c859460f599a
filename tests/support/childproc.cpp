#include "childproc.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

int g_outputFd = -1;
constexpr int kCannotDrop = 77;

// The one way every helper here gives up root.
bool DropTo(uid_t uid, gid_t gid)
{
    // Groups first: once the user id is gone, the right to change them is gone too.
    if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0)
        return false;
    // A way back to root would mean the drop did not hold.
    return geteuid() == uid && getuid() == uid && getegid() == gid && setresuid(0, 0, 0) != 0;
}

bool DropPrivileges()
{
    if (geteuid() != 0)
        return true;
    return DropTo(kUnprivilegedId, kUnprivilegedId);
}

} // namespace

bool RunningAsRoot() { return geteuid() == 0; }

bool CanDropPrivileges() { return geteuid() == 0; }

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

EAsUser RunAsUser(const std::function<void()>& body, uid_t uid, gid_t gid)
{
    if (geteuid() != 0) {
        body();
        return ::testing::Test::HasFailure() ? EAsUser::Failed : EAsUser::Passed;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0)
        return EAsUser::CannotDrop;
    if (child == 0) {
        if (!DropTo(uid, gid))
            _exit(kCannotDrop);
        body();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return EAsUser::Failed;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDrop)
        return EAsUser::CannotDrop;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? EAsUser::Passed : EAsUser::Failed;
}

namespace {

// Everything the child needs is made before the fork: a test may run threads of its
// own meanwhile (a racer renaming folders), and one of them may hold the allocator's
// lock at the fork, which the child would then wait for for ever.  After the fork the
// child makes only async-signal-safe calls.
struct CChildImage {
    std::vector<std::string> envStrings;
    std::vector<char*> argv;
    std::vector<char*> envp;
};

CChildImage MakeImage(const std::string& program, const std::vector<std::string>& args, const CChildOptions& options)
{
    CChildImage image;
    const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool overridden = false;
        for (const std::string& mine : options.env)
            overridden = overridden || nameOf(mine) == nameOf(entry);
        if (!overridden)
            image.envStrings.push_back(entry);
    }
    image.envStrings.insert(image.envStrings.end(), options.env.begin(), options.env.end());
    for (std::string& e : image.envStrings)
        image.envp.push_back(e.data());
    image.envp.push_back(nullptr);
    image.argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        image.argv.push_back(const_cast<char*>(a.c_str()));
    image.argv.push_back(nullptr);
    return image;
}

[[noreturn]] void ChildMain(const std::string& program, const CChildImage& image, const CChildOptions& options,
                            int outFd, int errFd)
{
    const int in = open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0)
        _exit(120);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0)
        _exit(121);
    if (options.fileSizeLimit > 0) {
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(122);
    }
    // Opened before the drop: the build may lie in a folder only its owner can enter
    // (a fresh clone in a private temporary folder), and running the file needs no
    // way through the folders once it is open.
    const int programFd = open(program.c_str(), O_PATH | O_CLOEXEC);
    if (options.unprivileged) {
        if (!DropTo(kUnprivilegedId, kUnprivilegedId))
            _exit(123);
    }
    if (programFd >= 0 && options.unprivileged)
        execveat(programFd, "", image.argv.data(), image.envp.data(), AT_EMPTY_PATH);
    else
        execve(program.c_str(), image.argv.data(), image.envp.data());
    _exit(127);
}

} // namespace

CChildRun RunChild(const std::string& program, const std::vector<std::string>& args, const CChildOptions& options)
{
    CChildRun run;
    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        return run;
    const CChildImage image = MakeImage(program, args, options);
    const pid_t pid = fork();
    if (pid == 0)
        ChildMain(program, image, options, outPipe[1], errPipe[1]);
    close(outPipe[1]);
    close(errPipe[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int openPipes = 2;
    while (openPipes > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, 2, static_cast<int>(left.count())) < 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --openPipes;
            }
        }
    }
    for (pollfd& p : fds)
        if (p.fd >= 0)
            close(p.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
