#include "dropprivs_cli.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

bool CanDropPrivileges() { return geteuid() == 0; }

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
        // Group first: once the user id is gone, the group can no longer be changed.
        if (setgroups(0, nullptr) != 0 || setresgid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0 ||
            setresuid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0)
            _exit(123);
        if (setresuid(0, 0, 0) == 0)  // the drop must be for good
            _exit(124);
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
