// quorvel-cli as a user runs it: a real process, its standard output, exit status and
// the files it leaves behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "clilinks.h"
#include "clirun.h"
#include "platform/shelllink/shelllink.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "testutil.h"

namespace {

// Each test gets a fresh temporary folder holding links/sub, apps/app.exe and a profile, with T:
// mapped to it in this process; the CLI gets its own mapping from RunCli's --map.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Links are saved with CPathNamespace in this process, so the test itself can build and
        // read T: paths.
        m_dir.MakeDir("links/sub");
        m_dir.MakeDir("apps");
        m_dir.WriteFile("apps/app.exe", std::string("MZ"));
        // With Show All and Prompt on replace off, runs print only problems and replace without
        // asking; tests that need otherwise overwrite the profile through SetProfile.
        m_dir.WriteFile("profile.conf", std::string("[Flags]\nShow All=0\nPrompt on replace=0\n"));
        CPathNamespace::Get().MapDrive(L'T', m_dir.Host());
    }
    // Unmapped so that the next test's SetUp maps T: to its own folder.
    void TearDown() override { CPathNamespace::Get().UnmapDrive(L'T'); }

    std::wstring Win(const std::string& rel) const { return TestDrivePath(rel); }
    void Link(const std::string& rel, const std::wstring& target, const std::wstring& args = L"")
    {
        // Being in a void helper, a failed ASSERT here leaves only Link; the test goes on and
        // fails later on the missing link.
        ASSERT_TRUE(SaveTestLink(Win(rel), target, args)) << rel;
    }
    void SetProfile(const std::string& text) { m_dir.WriteFile("profile.conf", text); }

    // Runs quorvel-cli with the test's profile and T: mapped; `args` are passed as
    // separate arguments.
    CRun Cli(std::vector<std::string> args, const std::string& input = "") { return RunCli(m_dir, args, input); }
    // The file's bytes as a string, so output and reports compare as text.
    std::string File(const std::string& rel) const
    {
        auto b = m_dir.ReadFile(rel);
        return std::string(b.begin(), b.end());
    }
    // The UTF-8 form of a wide path, as the CLI takes it on its command line.
    static std::string U(const std::wstring& w) { return WideToUtf8(w); }

    CTempDir m_dir;
};

// Exit status 0 for help and 2 for any usage error, including a /f script that does not exist,
// whose name appears on standard error.
TEST_F(CliTest, HelpAndBadOptions)
{
    CRun help = Cli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--map"), std::string::npos);
    EXPECT_EQ(Cli({"--bogus"}).status, 2);
    EXPECT_EQ(Cli({"--map", "nonsense"}).status, 2);
    CRun script = Cli({"/f" + U(Win("missing.srs"))});
    EXPECT_EQ(script.status, 2);
    EXPECT_NE(script.err.find("missing.srs"), std::string::npos);
}

TEST_F(CliTest, CheckPrintsPlainLinesAndWritesTheReport)
{
    Link("links/good.lnk", Win("apps/app.exe"));
    Link("links/sub/bad.lnk", Win("gone/app.exe"));
    // /d walks subfolders too; one broken link among two makes the status 1.
    CRun r = Cli({"/c", "/d", "/p" + U(Win("links")), "/o" + U(Win("report.txt"))});
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string expected = "Processing file : " + U(Win("links/sub/bad.lnk")) + "\n" +
                                 "Target not found: " + U(Win("gone/app.exe")) + "\n" +
                                 // No icon of its own, and the target that would give one
                                 // is gone: the empty icon location is reported as missing.
                                 "Icon file not found: \n" +
                                 "Found 2 files in 2 directories\n";
    EXPECT_EQ(r.out, expected);
    std::string report = File("report.txt");
    // The report holds the same lines as the console, but with CRLF line ends.
    EXPECT_EQ(report, "Processing file : " + U(Win("links/sub/bad.lnk")) + "\r\nTarget not found: " +
                          U(Win("gone/app.exe")) + "\r\nIcon file not found: \r\nFound 2 files in 2 directories\r\n");
    // Without /d only the folder itself; all valid: exit status 0.
    CRun top = Cli({"/c", "/p" + U(Win("links"))});
    EXPECT_EQ(top.status, 0);
    // Without /d, links/sub is not counted, so one file in one folder.
    EXPECT_EQ(top.out, "Found 1 files in 1 directories - All shortcuts are valid\n");
}

// A name can hold a UTF-16 surrogate without its partner; the lines that show it are
// still UTF-8 that any reader takes, on the console and in a UTF-8 report.
TEST_F(CliTest, LinesWithALoneSurrogateAreValidUtf8)
{
    // 0xDC00 is a low surrogate with no high surrogate before it.
    Link("links/odd.lnk", Win("gone/a") + std::wstring(1, static_cast<wchar_t>(0xDC00)) + L".exe");
    // Code page 65001 is UTF-8, so the report is written as UTF-8; the variable is unset right
    // after so that other tests do not inherit it.
    setenv("QV_ANSI_CODEPAGE", "65001", 1);
    CRun r = Cli({"/c", "/p" + U(Win("links")), "/o" + U(Win("report.txt"))});
    unsetenv("QV_ANSI_CODEPAGE");
    // The lone surrogate is shown as U+FFFD, whose UTF-8 bytes are EF BF BD.
    const std::string shown = "Target not found: " + U(Win("gone/a")) + "\xEF\xBF\xBD.exe";
    EXPECT_NE(r.out.find(shown + "\n"), std::string::npos) << r.out;
    EXPECT_NE(File("report.txt").find(shown + "\r\n"), std::string::npos) << File("report.txt");
    for (const std::string& text : {r.out, File("report.txt")}) {
        // A surrogate encoded directly as UTF-8 would start with the byte 0xED; no other text here
        // produces that byte.
        EXPECT_EQ(text.find("\xED"), std::string::npos) << "a surrogate written as UTF-8 bytes";
    }
}

TEST_F(CliTest, HostFormPathsAndShowAllFromTheProfile)
{
    Link("links/good.lnk", Win("apps/app.exe"));
    SetProfile("[Flags]\nShow All=1\n");
    // The folder is given as a host path, not a T: path.
    CRun r = Cli({"/c", "/p" + m_dir.HostPath("links")});
    EXPECT_EQ(r.status, 1);
    // Show All=1 adds a line for each valid link as well.
    EXPECT_NE(r.out.find("Shortcut is valid\n"), std::string::npos) << r.out;
}

TEST_F(CliTest, ReplaceWithPromptingNeedsATerminalOrYes)
{
    // The arguments also hold the searched folder, so the replace changes both the target and the
    // arguments.
    Link("links/a.lnk", Win("apps/app.exe"), Win("apps") + L"\\x");
    SetProfile("[Flags]\nPrompt on replace=1\n");
    const auto before = m_dir.ReadFile("links/a.lnk");
    std::vector<std::string> replace{"/s" + U(Win("apps")), "/r" + U(Win("apps2")), "/p" + U(Win("links"))};
    m_dir.MakeDir("apps2");
    m_dir.WriteFile("apps2/app.exe", std::string("MZ"));

    // With no input, RunCli feeds /dev/null, so there is no terminal to prompt on; the run stops
    // with status 2 and leaves the link byte for byte.
    CRun refused = Cli(replace);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("terminal"), std::string::npos);
    EXPECT_EQ(m_dir.ReadFile("links/a.lnk"), before);

    std::vector<std::string> yes = replace;
    // --yes answers the prompts, so the same command now changes the link.
    yes.insert(yes.begin(), "--yes");
    CRun applied = Cli(yes);
    EXPECT_EQ(applied.status, 1) << applied.err;
    EXPECT_NE(applied.out.find("Changed target: " + U(Win("apps2/app.exe"))), std::string::npos) << applied.out;
}

TEST_F(CliTest, DryRunPrintsTheSameLinesAndLeavesFilesByteIdentical)
{
    m_dir.MakeDir("apps2");
    m_dir.WriteFile("apps2/app.exe", std::string("MZ"));
    Link("links/a.lnk", Win("apps/app.exe"), L"--from " + Win("apps"));
    // A UNC target makes this a network link; SetTracking leaves local links alone, so only this
    // one is switched by /n.
    Link("links/net.lnk", L"\\\\SRV\\share\\app.exe");
    m_dir.WriteFile("links/site.url", std::string("[InternetShortcut]\r\nURL=http://apps.example/\r\n"));
    const auto a = m_dir.ReadFile("links/a.lnk"), url = m_dir.ReadFile("links/site.url");
    // The search term APPS.EXAMPLE is in upper case, yet it matches the URL's lower-case host,
    // which the later URL check relies on.
    std::vector<std::string> replace{"/s" + U(Win("apps")) + "|APPS.EXAMPLE", "/r" + U(Win("apps2")) + "|new.example",
                                     "/p" + U(Win("links"))};
    std::vector<std::string> dry = replace;
    dry.insert(dry.begin(), "--dry-run");
    CRun d = Cli(dry);
    EXPECT_EQ(m_dir.ReadFile("links/a.lnk"), a);
    EXPECT_EQ(m_dir.ReadFile("links/site.url"), url);
    CRun real = Cli(replace);
    // A dry run must print exactly what the real run prints and end with the same status.
    EXPECT_EQ(d.out, real.out);
    EXPECT_EQ(d.status, real.status);
    EXPECT_NE(m_dir.ReadFile("links/a.lnk"), a);
    EXPECT_NE(File("links/site.url").find("URL=http://new.example/"), std::string::npos);

    const auto net = m_dir.ReadFile("links/net.lnk");
    CRun dryTracking = Cli({"--dry-run", "/n", "/p" + U(Win("links"))});
    EXPECT_EQ(m_dir.ReadFile("links/net.lnk"), net);
    CRun tracking = Cli({"/n", "/p" + U(Win("links"))});
    EXPECT_EQ(dryTracking.out, tracking.out);
    EXPECT_NE(tracking.out.find("Shortcut was made non-tracking"), std::string::npos) << tracking.out;
    auto after = m_dir.ReadFile("links/net.lnk");
    // Byte 21 holds bits 8–15 of the header's link flags; SetTracking sets bit 0 there to make a
    // link non-tracking.
    EXPECT_EQ(after[21], net[21] | 1);
}

TEST_F(CliTest, ShortcutModeCreatesAndRetargetsWithoutAWindow)
{
    m_dir.WriteFile("apps/other.exe", std::string("MZ"));
    // A program word that begins with "--" follows a "--", or the runner refuses it.
    EXPECT_EQ(Cli({U(Win("links/new.lnk")), U(Win("apps/app.exe")), "--flag \"x\""}).status, 2);
    EXPECT_FALSE(m_dir.Exists("links/new.lnk"));
    // "--" ends the options, so the three words that follow are the link, its target and its
    // arguments.
    CRun made = Cli({"--", U(Win("links/new.lnk")), U(Win("apps/app.exe")), "--flag \"x\""});
    EXPECT_EQ(made.status, 0) << made.err;
    CShellLink link;
    // Load returns a negative value on failure.
    ASSERT_GE(link.Load(Win("links/new.lnk"), 0), 0);
    std::wstring target, args;
    link.GetPath(target, SLGP_UNCPRIORITY_);
    link.GetArguments(args);
    EXPECT_EQ(target, Win("apps/app.exe"));
    EXPECT_EQ(args, L"--flag \"x\"");
}

} // namespace
