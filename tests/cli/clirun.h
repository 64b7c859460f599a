#pragma once
// Runs the real quorvel-cli as a user does: a shell command line, its standard output,
// standard error and exit status.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "testutil.h"

struct CRun {
    int status = -1;
    std::string out;
    std::string err;
};

// `s` in single quotes for the shell.
inline std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// quorvel-cli with the test's profile (`dir`/profile.conf) and T: mapped to `dir`;
// `args` are separate arguments, `input` (if any) its standard input.  Standard error
// passes through `dir`/stderr.txt.
inline CRun RunCli(const CTempDir& dir, const std::vector<std::string>& args, const std::string& input = "")
{
    std::string cmd = std::string(QV_CLI_PATH) + " --profile " + Quote(dir.HostPath("profile.conf")) + " --map " +
                      Quote("T:=" + dir.Host());
    for (const auto& a : args)
        cmd += " " + Quote(a);
    cmd += " 2>" + Quote(dir.HostPath("stderr.txt"));
    cmd += input.empty() ? " </dev/null" : " <" + Quote(dir.HostPath("stdin.txt"));
    if (!input.empty())
        dir.WriteFile("stdin.txt", input);
    CRun r;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    const auto err = dir.ReadFile("stderr.txt");
    r.err.assign(err.begin(), err.end());
    return r;
}
