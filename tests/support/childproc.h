#pragma once
// Running a test case in a child process: under a time limit, so that a case that
// would hang fails instead of stopping the suite; and, where permissions matter, as
// an unprivileged user, so that a suite run as root (as CI runs it) still meets the
// checks an ordinary user meets.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/asuser.h"  // kUnprivilegedId: the user an unprivileged child runs as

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

// Whether the process runs as root (the tests then make their fixtures reachable
// for the unprivileged child, and can check that root's own bypass is not used).
bool RunningAsRoot();

// Runs a program (argv[0] is its path) with no input, under the time limit; its
// standard output and standard error end up in CChildResult::output.
CChildResult RunProgram(const std::vector<std::string>& argv,
                        std::chrono::milliseconds limit = std::chrono::seconds(10));
