#pragma once
// openbox on the test's display, started by a test and stopped by its pid: a real
// window manager frames, places and focuses the windows as on a desktop.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

extern char** environ;

namespace guitest {

// Standard output of a shell command line.
inline std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
        std::array<char, 512> buf;
        std::size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
            out.append(buf.data(), n);
        pclose(p);
    }
    return out;
}

// The root window names the window manager's check window; the name stays behind
// when a window manager ends, so the window itself must still be there.
inline bool WindowManagerIsUp()
{
    const std::string root = Output("xprop -root _NET_SUPPORTING_WM_CHECK");
    const std::size_t at = root.find("window id # ");
    if (at == std::string::npos)
        return false;
    const std::string id = root.substr(at + 12, root.find_first_of(" \n", at + 12) - (at + 12));
    return Output("xprop -id " + id + " _NET_WM_NAME").find(" = ") != std::string::npos;
}

class COpenbox {
public:
    COpenbox() = default;
    COpenbox(const COpenbox&) = delete;
    COpenbox& operator=(const COpenbox&) = delete;
    ~COpenbox() { Stop(); }

    // Empty when openbox manages the display, else why not.
    std::string Start()
    {
        if (WindowManagerIsUp())
            return "another window manager runs on this display";
        const std::string program = Output("command -v openbox");
        if (program.empty() || program[0] != '/')
            return "openbox cannot be started (is it installed? scripts/setup.sh installs it)";
        const std::string path = program.substr(0, program.find('\n'));
        char arg0[] = "openbox", arg1[] = "--sm-disable";
        char* argv[] = {arg0, arg1, nullptr};
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid == 0) {
            // A test that crashes or is killed never reaches Stop(): the window manager
            // goes with it instead of staying on the display, and it never holds the
            // test runner's output open.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(1);
            const int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, STDIN_FILENO);
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            execve(path.c_str(), argv, environ);
            _exit(127);
        }
        if (m_pid < 0) {
            m_pid = 0;
            return "openbox cannot be started: no process";
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!WindowManagerIsUp() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!WindowManagerIsUp())
            return "openbox did not take over the display within 15 s";
        return std::string();
    }

    void Stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = 0;
        // A window manager that goes leaves the keyboard focus nowhere; the display
        // gets back the focus that follows the pointer it started with, so the tests
        // after this one press keys into their windows as before.
        using OpenDisplay = void* (*)(const char*);
        using SetFocus = int (*)(void*, unsigned long, int, unsigned long);
        using CloseDisplay = int (*)(void*);
        const auto open = reinterpret_cast<OpenDisplay>(dlsym(RTLD_DEFAULT, "XOpenDisplay"));
        const auto focus = reinterpret_cast<SetFocus>(dlsym(RTLD_DEFAULT, "XSetInputFocus"));
        const auto close = reinterpret_cast<CloseDisplay>(dlsym(RTLD_DEFAULT, "XCloseDisplay"));
        if (open && focus && close)
            if (void* display = open(nullptr)) {
                constexpr unsigned long kPointerRoot = 1;
                constexpr int kRevertToPointerRoot = 1;
                focus(display, kPointerRoot, kRevertToPointerRoot, 0);
                close(display);
            }
    }

private:
    pid_t m_pid = 0;
};

}  // namespace guitest
