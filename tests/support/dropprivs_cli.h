#pragma once
// Runs a program in a child process, optionally as an unprivileged user, so that
// tests of permissions mean the same when the suite runs as root (as CI does).
#include <string>
#include <vector>
#include "support/asuser.h"  // kUnprivilegedId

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

// The unprivileged user's id, and whether this process can switch to it at all.
bool CanDropPrivileges();

// Runs `program` with `args` (no shell), standard input from /dev/null.
CChildRun RunChild(const std::string& program, const std::vector<std::string>& args,
                   const CChildOptions& options = {});
