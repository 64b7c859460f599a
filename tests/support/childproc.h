#pragma once
// Running part of a test in a child process: under a time limit, so that a case that
// would hang fails instead of stopping the suite; and, where permissions matter, as
// an unprivileged user, so that a suite run as root (as CI runs it) still meets the
// checks an ordinary user meets.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// The id tests take when they have to give up root: "nobody" on Debian.
constexpr uid_t kUnprivilegedId = 65534;

// Whether the process runs as root (the tests then make their fixtures reachable
// for the unprivileged child, and can check that root's own bypass is not used).
bool RunningAsRoot();
// Whether this process can switch to the unprivileged user at all.
bool CanDropPrivileges();

// --- A function body in a child -----------------------------------------------------

struct CChildResult {
    bool finished = false;  // ended on its own within the limit
    int status = -1;        // its exit status (the body's return value)
    std::string output;     // what the body wrote to `out` (see RunChild)
};

// Runs `body` in a forked child and waits at most `limit` for it (then kills it).
// With `unprivileged`, a child of root first drops to kUnprivilegedId (user and
// group, no supplementary groups); a child of another user stays that user.  The
// body returns its exit status and may report details through RunChildOutput().
CChildResult RunChild(const std::function<int()>& body, bool unprivileged,
                      std::chrono::milliseconds limit = std::chrono::seconds(10));

// Inside a body: text handed back to the parent in CChildResult::output.
void RunChildOutput(const std::string& text);

// Runs a program (argv[0] is its path) with no input, under the time limit; its
// standard output and standard error end up in CChildResult::output.
CChildResult RunProgram(const std::vector<std::string>& argv,
                        std::chrono::milliseconds limit = std::chrono::seconds(10));

// --- Test assertions as another user --------------------------------------------------

enum class EAsUser {
    Passed,      // the body ran as the user and recorded no failure
    Failed,      // it ran and failed (its failures are printed by the child)
    CannotDrop,  // the process could not become the user (no such right here)
};

// Forks; the child drops its groups and takes `gid` and `uid` for good (real,
// effective and saved ids), runs `body` with the usual EXPECT/ASSERT macros and ends
// without running destructors or exit handlers of the parent's objects.  Called as
// root only; as anyone else the body simply runs in this process.
EAsUser RunAsUser(const std::function<void()>& body, uid_t uid = kUnprivilegedId, gid_t gid = kUnprivilegedId);

// --- A program with its output and errors apart ----------------------------------------

struct CChildRun {
    int status = -1;        // exit status; -1 when it did not exit normally
    bool timedOut = false;  // killed after the time limit
    std::string out;
    std::string err;
};

struct CChildOptions {
    bool unprivileged = false;  // run as uid/gid 65534 (nobody) with no supplementary groups
    std::string cwd;            // working folder of the child; empty: the test's
    std::vector<std::string> env;  // extra NAME=VALUE entries
    // For a child that hangs; a run that writes flushes every file, and beside other
    // tests that flush, a disk can take many times what the run takes alone.
    int timeoutSeconds = 120;
    // A file size limit in bytes for the child (0: none); writes past it fail as on a
    // full disk.
    long long fileSizeLimit = 0;
};

// Runs `program` with `args` (no shell), standard input from /dev/null.
CChildRun RunChild(const std::string& program, const std::vector<std::string>& args,
                   const CChildOptions& options = {});
