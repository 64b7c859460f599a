// The console runner in German: with LANGUAGE=de it reads the window program's German
// catalog, so its help, its own messages and the report's numbered messages are German;
// without it, English.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "clirun.h"

namespace {

// Runs the CLI through the shell with LC_ALL and LC_MESSAGES emptied and LANG=C.UTF-8, so only
// LANGUAGE decides the catalog. Standard error goes to a file, and standard input comes from
// /dev/null.
CRun RunCliIn(const CTempDir& dir, const std::string& language, const std::string& args)
{
    // An empty profile, so no settings from elsewhere change the output.
    dir.WriteFile("profile.conf", "");
    const std::string cmd = "LANGUAGE=" + language + " LC_ALL= LC_MESSAGES= LANG=C.UTF-8 " + QV_CLI_PATH +
                            " --profile " + Quote(dir.HostPath("profile.conf")) + " --map " +
                            Quote("T:=" + dir.Host()) + " " + args + " 2>" + Quote(dir.HostPath("stderr.txt")) +
                            " </dev/null";
    CRun r;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    const int st = pclose(p);
    // A run ended by a signal gets status -1.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    const auto err = dir.ReadFile("stderr.txt");
    r.err.assign(err.begin(), err.end());
    return r;
}

struct CLanguageCase {
    const char* language;
    const char* args;
    int status;
    const char* out;  // found in standard output ("" for none)
    const char* err;  // found in standard error ("" for none)
};

TEST(CliLanguage, MessagesHelpAndReportInTheUsersLanguage)
{
    // de_DE also yields German, while fr yields English.
    const CLanguageCase cases[] = {
        {"de", "--help", 0, "Aufruf: quorvel-cli", ""},
        {"de_DE", "--help", 0, "Optionen des Aufrufs:", ""},
        {"de", "--frob", 2, "", "unbekannte Option --frob"},
        {"de", "--force", 2, "", "--force gibt es nur zusammen mit --undo"},
        {"de", "/x", 2, "", "Unbekannte Option: /x"},
        {"de", "/c /p\"T:\\\\\"", 0, "Dateien in", ""},
        {"", "--help", 0, "Usage: quorvel-cli", ""},
        {"fr", "--frob", 2, "", "unknown option --frob"},
        {"", "/c /p\"T:\\\\\"", 0, "Found 0 files in", ""},
    };
    for (const CLanguageCase& c : cases) {
        // A fresh folder for each case, so no case sees another's files.
        CTempDir dir;
        const CRun r = RunCliIn(dir, c.language, c.args);
        SCOPED_TRACE(std::string(c.language) + " " + c.args + "\nout: " + r.out + "\nerr: " + r.err);
        EXPECT_EQ(r.status, c.status);
        // find("") returns 0, so an empty expectation always passes.
        EXPECT_NE(r.out.find(c.out), std::string::npos);
        EXPECT_NE(r.err.find(c.err), std::string::npos);
    }
}

}  // namespace
