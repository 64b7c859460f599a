// What quorvel-cli reports is what happened: the path it was given is the path it
// walks, a replacement it did not make is never reported as made or as text not found,
// and a dry run never claims a change a real run would refuse.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "clilinks.h"
#include "clirun.h"
#include "platform/shelllink/shelllink.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "testutil.h"

namespace {

class RunReportCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPathNamespace::Get().MapDrive(L'T', m_dir.Host());
        m_dir.MakeDir("apps");
        m_dir.WriteFile("apps/app.exe", std::string("MZ"));
        // The remembered path holds a broken link of its own: a run that fell back
        // to it would report other.lnk.
        m_dir.MakeDir("links");
        m_dir.MakeDir("more");
        m_dir.MakeDir("remembered");
        Link("remembered/other.lnk", L"T:\\gone\\other.exe");
        m_dir.WriteFile("profile.conf",
                        "[Settings]\nPath=T:\\remembered\\\n[Flags]\nShow All=0\nPrompt on replace=0\n");
    }
    void TearDown() override { CPathNamespace::Get().UnmapDrive(L'T'); }

    void Link(const std::string& rel, const std::wstring& target)
    {
        ASSERT_TRUE(SaveTestLink(TestDrivePath(rel), target, L"")) << rel;
    }
    CRun Cli(const std::vector<std::string>& args) { return RunCli(m_dir, args); }
    std::vector<std::uint8_t> Bytes(const std::string& rel) const { return m_dir.ReadFile(rel); }

    CTempDir m_dir;
};

// A word that names an existing folder is the path (several: each of them); with /p
// as well, or with a word that names nothing, nothing runs at all.
TEST_F(RunReportCli, BareFoldersAreThePathAndNeverAnotherOne)
{
    m_dir.MakeDir("more/sub");
    Link("links/broken.lnk", L"T:\\gone\\app.exe");
    Link("more/sub/broken2.lnk", L"T:\\gone\\app2.exe");
    const std::string links = m_dir.HostPath("links"), more = m_dir.HostPath("more");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::vector<const char*> out;  // in standard output
        const char* err;               // in standard error ("" for none)
    } cases[] = {
        {"one folder", {"/c", "/d", links}, 1, {"broken.lnk", "Found 1 files in 1 directories"}, ""},
        {"two folders", {"/c", "/d", links, more}, 1, {"broken.lnk", "broken2.lnk", "Found 2 files in "}, ""},
        {"before the options", {links, "/c"}, 1, {"broken.lnk"}, ""},
        {"and /p", {"/c", links, "/p" + more}, 2, {}, "The path is given twice"},
        {"a mistyped folder", {"/c", "/d", links + "z"}, 2, {}, "names no existing file or folder; nothing was run"},
        {"a mistyped folder beside a real one", {"/c", links, m_dir.HostPath("nothing/here")}, 2, {},
         "nothing was run"},
    };
    for (const Case& c : cases) {
        const CRun r = Cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out << r.err;
        for (const char* text : c.out) {
            EXPECT_NE(r.out.find(text), std::string::npos) << c.what << ": " << text << "\n" << r.out;
        }
        EXPECT_EQ(r.out.find("other.lnk"), std::string::npos) << c.what << "\n" << r.out;
        if (*c.err) {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << "\n" << r.err;
        }
        if (c.status == 2) {
            EXPECT_EQ(r.out, "") << c.what;
        }
    }
}

// "Check before replace" (the default) leaves a link whose new path does not exist as
// it is, and every line says so: the file's entry and a summary that matches.
TEST_F(RunReportCli, AReplacementNotMadeBecauseTheNewPathIsMissingIsReported)
{
    Link("links/a.lnk", L"T:\\apps\\app.exe");
    const auto before = Bytes("links/a.lnk");
    const CRun r = Cli({"/sT:\\apps", "/rT:\\nowhere", "--yes", "/p" + m_dir.HostPath("links")});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("Did not change target. New target not found: T:\\nowhere\\app.exe"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Found 1 files in 1 directories - 0 shortcuts changed; 1 left unchanged because the new "
                         "path does not exist"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Text not found"), std::string::npos) << r.out;
    EXPECT_EQ(Bytes("links/a.lnk"), before);
}

// A dry run asks whether the real run could write: a read-only link is reported as
// not saved, with the status of a change that could not be written.
TEST_F(RunReportCli, ADryRunReportsWhatTheRealRunWouldRefuse)
{
    Link("links/a.lnk", L"T:\\apps\\app.exe");
    Link("links/ro.lnk", L"T:\\apps\\app.exe");
    m_dir.MakeDir("new");
    m_dir.WriteFile("new/app.exe", std::string("MZ"));
    ASSERT_EQ(chmod(m_dir.HostPath("links/ro.lnk").c_str(), 0444), 0);
    const CRun dry = Cli({"/sT:\\apps", "/rT:\\new", "--dry-run", "/p" + m_dir.HostPath("links")});
    const CRun real = Cli({"/sT:\\apps", "/rT:\\new", "/p" + m_dir.HostPath("links")});
    EXPECT_EQ(dry.out, real.out);
    EXPECT_EQ(dry.status, 2);
    EXPECT_EQ(real.status, 2);
    EXPECT_NE(dry.out.find("ro.lnk\nShortcut could not be saved: Access is denied."), std::string::npos) << dry.out;
}

// A tracking pass reports the links it changed, not the ones already in that state.
TEST_F(RunReportCli, ATrackingPassReportsOnlyTheLinksItChanged)
{
    Link("links/net.lnk", L"\\\\SRV\\share\\app.exe");
    const CRun first = Cli({"/n", "/p" + m_dir.HostPath("links")});
    EXPECT_EQ(first.status, 1) << first.out << first.err;
    EXPECT_NE(first.out.find("Shortcut was made non-tracking"), std::string::npos) << first.out;
    const auto after = Bytes("links/net.lnk");
    const CRun again = Cli({"/n", "/p" + m_dir.HostPath("links")});
    EXPECT_EQ(again.out.find("made non-tracking"), std::string::npos) << again.out;
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(Bytes("links/net.lnk"), after);
}

// A "%" pair around a name that is not set is part of the path, as on Windows.
TEST_F(RunReportCli, APercentPairThatNamesNoVariableStaysInThePath)
{
    m_dir.WriteFile("real/50%off%x/app.exe", std::string("MZ"));
    Link("links/sale.lnk", L"T:\\real\\50%off%x\\app.exe");
    const CRun r = Cli({"/c", "/p" + m_dir.HostPath("links")});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("All shortcuts are valid"), std::string::npos) << r.out;
}

}  // namespace
