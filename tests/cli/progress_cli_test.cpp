// The progress line as a person at a terminal sees it: the real quorvel-cli with its
// standard error on a pseudo-terminal.  The line moves (searching, then processing),
// is gone at the end, never reaches standard output, and nothing of it reaches a pipe
// or a run with --quiet.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "childproc.h"
#include "testutil.h"

namespace {

class ProgressCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir.WriteFile("profile.conf", std::string("[Flags]\nShow All=1\nSearch_subdir=1\n"));
        // Enough files that the processing phase has a total worth showing; made
        // here, so the test needs no corpus.
        for (int d = 0; d < 7; ++d)
            m_dir.MakeDir("links/d" + std::to_string(d));
        for (int i = 0; i < 300; ++i)
            m_dir.WriteFile("links/d" + std::to_string(i % 7) + "/link" + std::to_string(i) + ".url",
                            "[InternetShortcut]\r\nURL=http://host" + std::to_string(i) + ".example/\r\n");
    }

    struct CTerminalRun {
        int status = -1;
        std::string terminal;  // what reached the pseudo-terminal
        std::string out;       // standard output (a pipe, unless it shared the terminal)
    };

    CTerminalRun OnTerminal(const std::vector<std::string>& args, bool stdoutToo = false) const
    {
        std::vector<std::string> all = {std::string(QV_CLI_TOOLS_DIR) + "/pty_run.py"};
        if (stdoutToo)
            all.push_back("--stdout-tty");
        all.insert(all.end(), {m_dir.HostPath("tty.bin"), m_dir.HostPath("out.bin"), "--", QV_CLI_PATH, "--profile",
                               m_dir.HostPath("profile.conf"), "--map", "T:=" + m_dir.Host()});
        all.insert(all.end(), args.begin(), args.end());
        CChildOptions options;
        options.timeoutSeconds = 120;
        const CChildRun r = RunChild("/usr/bin/python3", all, options);
        CTerminalRun run;
        run.status = r.status;
        const auto tty = m_dir.ReadFile("tty.bin");
        const auto out = m_dir.ReadFile("out.bin");
        run.terminal.assign(tty.begin(), tty.end());
        run.out.assign(out.begin(), out.end());
        return run;
    }

    // The texts the line was drawn with, in order.
    static std::vector<std::string> Drawings(const std::string& terminal)
    {
        std::vector<std::string> drawn;
        for (std::size_t at = 0; (at = terminal.find('\r', at)) != std::string::npos; ++at) {
            const std::size_t end = terminal.find("\x1b[K", at);
            if (end != std::string::npos && end > at + 1 && terminal.find('\n', at) > end)
                drawn.push_back(terminal.substr(at + 1, end - at - 1));
        }
        return drawn;
    }

    CTempDir m_dir;
};

TEST_F(ProgressCli, TheLineMovesOnTheTerminalAndIsGoneAtTheEndAndNeverInAPipe)
{
    const CTerminalRun run = OnTerminal({"/c", "/d", "/pT:\\links"});
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> drawn = Drawings(run.terminal);
    ASSERT_GE(drawn.size(), 2u) << run.terminal;
    EXPECT_EQ(drawn.front().rfind("Searching: ", 0), 0u) << drawn.front();
    EXPECT_EQ(drawn.back().rfind("Processing: ", 0), 0u) << drawn.back();
    EXPECT_NE(drawn.back().find(" of 300 files ("), std::string::npos) << drawn.back();
    EXPECT_GE(std::set<std::string>(drawn.begin(), drawn.end()).size(), 2u);
    // Taken away at the end: the last thing on the terminal erases the line.
    ASSERT_GE(run.terminal.size(), 4u);
    EXPECT_EQ(run.terminal.substr(run.terminal.size() - 4), "\r\x1b[K");
    // The report went to the pipe, without a trace of the line.
    EXPECT_NE(run.out.find("Processing file : T:\\links\\d0\\link0.url\n"), std::string::npos);
    EXPECT_NE(run.out.find("Found 300 files in 8 directories"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\r'), std::string::npos);
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);

    // Standard error on a pipe: no line at all.
    CChildOptions piped;
    piped.timeoutSeconds = 120;
    const CChildRun pipe = RunChild(QV_CLI_PATH, {"--profile", m_dir.HostPath("profile.conf"), "--map",
                                                  "T:=" + m_dir.Host(), "/c", "/d", "/pT:\\links"}, piped);
    EXPECT_EQ(pipe.status, 1);
    EXPECT_EQ(pipe.err, "");
    EXPECT_EQ(pipe.out, run.out);

    // --quiet: no line, and the files without findings leave no lines either.
    const CTerminalRun quiet = OnTerminal({"--quiet", "/c", "/d", "/pT:\\links"});
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.terminal, "");
    EXPECT_EQ(quiet.out.find("Processing file"), std::string::npos) << quiet.out;
    EXPECT_EQ(quiet.out, "Found 300 files in 8 directories\n");
}

TEST_F(ProgressCli, ReportLinesOnTheSameTerminalNeverMeetTheLine)
{
    const CTerminalRun run = OnTerminal({"/c", "/d", "/pT:\\links"}, true);
    EXPECT_EQ(run.status, 1);
    // Every report line begins at the start of a clean line: after a line break, or
    // after the progress line was erased.
    for (std::size_t at = 0; (at = run.terminal.find("Processing file : ", at)) != std::string::npos; ++at) {
        ASSERT_GE(at, 1u);
        const bool afterBreak = run.terminal[at - 1] == '\n';
        const bool afterErase = at >= 4 && run.terminal.compare(at - 4, 4, "\r\x1b[K") == 0;
        ASSERT_TRUE(afterBreak || afterErase) << run.terminal.substr(at > 80 ? at - 80 : 0, 160);
    }
    // The line was drawn, and the last thing done to it was to take it away.
    ASSERT_FALSE(Drawings(run.terminal).empty());
    const std::size_t erased = run.terminal.rfind("\x1b[K");
    ASSERT_GE(erased, 1u);
    EXPECT_EQ(run.terminal[erased - 1], '\r');
    const std::string tail = run.terminal.substr(erased + 3);
    EXPECT_EQ(tail.find("Searching: "), std::string::npos);
    EXPECT_EQ(tail.find("Processing: "), std::string::npos);
    EXPECT_EQ(tail.substr(tail.size() - 34), "Found 300 files in 8 directories\r\n");
}

} // namespace
