// A run's lines and its summary say what happened to each file: a skipped
// replacement shows what the file keeps, a stopped run says it stopped, a replacement
// refused because the new path is missing says so, a tracking pass and a dry run claim
// no change they did not (or could not) make, and "%name%" of a name that is not set is
// part of the path.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "linkfixture.h"
#include "platform/environment.h"
#include "results/resultslist.h"
#include "run/processrun.h"
#include "runhostfake.h"
#include "shortcut/searchreplace.h"
#include "shortcut/shortcut.h"

namespace {

const std::wstring kFile = std::wstring(L"Processing file : ") + L"\x0001\x0001";
const std::wstring kSummary = L"\x0001\x0001";

CLinkFields Fields(const std::wstring& target, const std::wstring& workDir = L"", const std::wstring& icon = L"")
{
    CLinkFields fields;
    fields.target = target;
    fields.workDir = workDir;
    fields.icon = icon;
    return fields;
}

class RunReportTest : public CLinkTree {
protected:
    void SetUp() override
    {
        CLinkTree::SetUp();
        ResetConfirmState();
        MakeFile("old/app.exe", "MZ");
        MakeDir("old/work");
        MakeFile("new/app.exe", "MZ");
        MakeDir("new/work");
        run.m_process.m_bSubdirs = 1;
        run.m_process.m_bPrompt = 0;
        run.m_process.m_bCheckBeforeReplace = 1;
    }
    void TearDown() override
    {
        g_bDryRun = false;
        ResetConfirmState();
        ClearEnvironmentOverrides();
        CLinkTree::TearDown();
    }

    void Replace(const std::string& folder, const std::wstring& find, const std::wstring& replace)
    {
        run.m_process.m_strPath = Win(folder) + L"\\";
        run.m_process.m_strSearch = find;
        run.m_process.m_strReplace = replace;
        run.m_pCmdLine = std::make_unique<CCmdLineOptions>(L"/s" + find + L" /r" + replace);
        run.OnFindReplace();
    }
    void Check(const std::string& folder)
    {
        run.m_process.m_strPath = Win(folder) + L"\\";
        run.OnCheck();
    }

    // The lines under each file line, and the summary.
    std::map<std::wstring, std::vector<std::wstring>> Blocks() const
    {
        std::map<std::wstring, std::vector<std::wstring>> blocks;
        std::wstring current;
        for (int i = 0; i + 1 < list.GetCount(); ++i) {
            const std::wstring line = list.GetText(i);
            if (line.rfind(kFile, 0) == 0)
                blocks[current = line.substr(kFile.size())];
            else
                blocks[current].push_back(line);
        }
        return blocks;
    }
    std::wstring Summary() const { return list.GetCount() ? list.GetText(list.GetCount() - 1) : std::wstring(); }

    CFakeRunHost host;
    CSearchListModel list;
    CProcessRun run{host, list};
};

// Each answer at the confirmation leaves the file as the lines say: a skipped field is
// listed with what it keeps, never with the replacement.
TEST_F(RunReportTest, SkippedReplacementsShowWhatTheFileKeeps)
{
    const std::wstring oldWork = Win("old/work"), newWork = Win("new/work");
    const std::wstring oldApp = Win("old/app.exe"), newApp = Win("new/app.exe");
    struct Case {
        const char* what;
        std::vector<EReplAnswer> answers;
        std::wstring workDir, target;  // what the file holds after the run
        std::vector<std::wstring> lines;
    } cases[] = {
        {"skip both", {EReplAnswer::SkipThis, EReplAnswer::SkipThis}, oldWork, oldApp,
         {L"Found starting path:" + Found(oldWork), L"Found target: " + Found(oldApp)}},
        {"skip rest of file", {EReplAnswer::SkipRestOfFile}, oldWork, oldApp,
         {L"Found starting path:" + Found(oldWork), L"Found target: " + Found(oldApp)}},
        {"replace one, skip one", {EReplAnswer::ReplaceThis, EReplAnswer::SkipThis}, newWork, oldApp,
         {L"Changed starting path:" + Found(newWork), L"Found target: " + Found(oldApp)}},
        {"skip one, replace one", {EReplAnswer::SkipThis, EReplAnswer::ReplaceThis}, oldWork, newApp,
         {L"Found starting path:" + Found(oldWork), L"Changed target: " + Found(newApp)}},
    };
    for (const Case& c : cases) {
        MakeLink("one/a.lnk", Fields(oldApp, oldWork));
        run.m_process.m_bPrompt = 1;
        host.answers.assign(c.answers.begin(), c.answers.end());
        Replace("one", UpperCase(Win("old")), Win("new"));
        EXPECT_EQ(Blocks()[Win("one/a.lnk")], c.lines) << c.what;
        CShortcut file(Win("one/a.lnk"), true);
        EXPECT_EQ(file.m_strWorkDir, c.workDir) << c.what;
        EXPECT_EQ(file.m_strTarget, c.target) << c.what;
    }
}

// A stopped run says that it stopped, how many files it went through and how many it
// changed; the file the stop was answered in keeps its lines.  The folder lists its
// two files in an order of its own: the first one asked is the first processed.
TEST_F(RunReportTest, AStoppedRunSaysSoWithWhatItProcessedAndChanged)
{
    const std::wstring oldWork = Win("old/work"), newWork = Win("new/work"), oldApp = Win("old/app.exe");
    struct Case {
        const char* what;
        std::vector<EReplAnswer> answers;
        std::size_t asked;
        std::wstring summary;
        std::vector<std::wstring> firstLines;  // under the first file processed
        long changed;
    } cases[] = {
        {"replace this, then cancel in the same file", {EReplAnswer::ReplaceThis, EReplAnswer::CancelRemaining}, 2,
         L" - The run was stopped: 1 of 2 files processed, 1 shortcuts changed",
         {L"Changed starting path:" + Found(newWork), L"Found target: " + Found(oldApp)}, 1},
        {"cancel at once", {EReplAnswer::CancelRemaining}, 1,
         L" - The run was stopped: 1 of 2 files processed, 0 shortcuts changed",
         {L"Found starting path:" + Found(oldWork), L"Found target: " + Found(oldApp)}, 0},
        {"one file changed, cancel in the next", {EReplAnswer::ReplRestOfFile, EReplAnswer::CancelRemaining}, 2,
         L" - The run was stopped: 2 of 2 files processed, 1 shortcuts changed",
         {L"Changed starting path:" + Found(newWork), L"Changed target: " + Found(Win("new/app.exe"))}, 1},
    };
    for (const Case& c : cases) {
        MakeLink("two/a.lnk", Fields(oldApp, oldWork));
        MakeLink("two/b.lnk", Fields(oldApp, oldWork));
        run.m_process.m_bPrompt = 1;
        host.asked.clear();
        host.answers.assign(c.answers.begin(), c.answers.end());
        Replace("two", UpperCase(Win("old")), Win("new"));
        ASSERT_EQ(host.asked.size(), c.asked) << c.what;
        const std::wstring first = host.asked.front().substr(0, host.asked.front().find(L" | "));
        EXPECT_EQ(Summary(), kSummary + L"Found 2 files in 1 directories" + c.summary) << c.what;
        EXPECT_EQ(Blocks()[first], c.firstLines) << c.what;
        EXPECT_EQ(run.m_nChanged, c.changed) << c.what;
    }
}

// The progress window's Cancel (a stop request between files) ends a Check with the
// same kind of summary, not with a claim about files it never looked at.
class StoppingHost : public CFakeRunHost {
public:
    void SetResultsLabel(const std::wstring& text) override
    {
        CFakeRunHost::SetResultsLabel(text);
        if (text.rfind(L"2 files to process", 0) == 0 && run)
            run->RequestStop();
    }
    CProcessRun* run = nullptr;
};

TEST_F(RunReportTest, ACancelBetweenFilesEndsWithTheFilesProcessed)
{
    for (const char* name : {"three/a.lnk", "three/b.lnk", "three/c.lnk"})
        MakeLink(name, Fields(Win("gone/app.exe")));
    StoppingHost stopper;
    CProcessRun stopped(stopper, list);
    stopper.run = &stopped;
    stopped.m_process.m_strPath = Win("three") + L"\\";
    stopped.OnCheck();
    EXPECT_EQ(Summary(), kSummary + L"Found 3 files in 1 directories - The run was stopped: 1 of 3 files processed");
    EXPECT_EQ(stopped.m_nReportedFiles, 1);
    EXPECT_TRUE(stopped.IsIdle());
}

// With "Check before replace", a field whose new path does not exist keeps its value,
// and the file's entry and the summary say why.
TEST_F(RunReportTest, AReplacementRefusedForAMissingNewPathIsReported)
{
    MakeFile("old/icon.ico", "not really an icon");
    struct Case {
        const char* what;
        CLinkFields link;
        std::wstring find, replace;
        std::wstring line;
    } cases[] = {
        {"target", Fields(Win("old/app.exe"), Win("new/work")), UpperCase(Win("old/app.exe")), Win("new/missing.exe"),
         L"Did not change target. New target not found: " + Found(Win("new/missing.exe"))},
        {"starting path", Fields(Win("new/app.exe"), Win("old/work")), UpperCase(Win("old/work")), Win("new/nowork"),
         L"Did not change starting path. New path not found:" + Found(Win("new/nowork"))},
        {"icon", Fields(Win("new/app.exe"), Win("new/work"), Win("old/icon.ico")), UpperCase(Win("old/icon.ico")),
         Win("new/none.ico"), L"Did not change icon location. New icon file not found:" + Found(Win("new/none.ico"))},
    };
    for (const Case& c : cases) {
        MakeLink("miss/a.lnk", c.link);
        const auto before = m_dir.ReadFile("miss/a.lnk");
        Replace("miss", c.find, c.replace);
        EXPECT_EQ(Blocks()[Win("miss/a.lnk")], std::vector<std::wstring>{c.line}) << c.what;
        EXPECT_EQ(Summary(), kSummary + L"Found 1 files in 1 directories - 0 shortcuts changed; 1 left unchanged "
                                        L"because the new path does not exist")
            << c.what;
        EXPECT_EQ(m_dir.ReadFile("miss/a.lnk"), before) << c.what;
    }

    // One that can change beside one that cannot.
    MakeLink("mixed/a.lnk", Fields(Win("old/app.exe")));
    MakeLink("mixed/b.lnk", Fields(Win("old/work")));
    Replace("mixed", UpperCase(Win("old/app.exe")), Win("new/app.exe"));
    EXPECT_EQ(Summary(), kSummary + L"Found 2 files in 1 directories");
    Replace("mixed", UpperCase(Win("old")), Win("new2"));
    EXPECT_EQ(Summary(), kSummary + L"Found 2 files in 1 directories - 0 shortcuts changed; 1 left unchanged "
                                    L"because the new path does not exist");
}

// A link already in the state a tracking pass asks for was not changed: no line says
// it was ("Show All" names it for what it is).
TEST_F(RunReportTest, ATrackingPassClaimsOnlyTheLinksItChanged)
{
    MakeLink("net/a.lnk", Fields(L"\\\\SRV\\share\\app.exe"));
    run.m_process.m_strPath = Win("net") + L"\\";
    run.m_pCmdLine = std::make_unique<CCmdLineOptions>(L"/n");
    run.OnFindReplace();
    EXPECT_EQ(Blocks()[Win("net/a.lnk")], std::vector<std::wstring>{L"Shortcut was made non-tracking"});
    EXPECT_EQ(run.m_nChanged, 1);

    const auto after = m_dir.ReadFile("net/a.lnk");
    for (int showAll : {0, 1}) {
        run.m_process.m_bShowAll = showAll;
        run.m_pCmdLine = std::make_unique<CCmdLineOptions>(L"/n");
        run.OnFindReplace();
        EXPECT_EQ(run.m_nChanged, 0);
        const auto blocks = Blocks();
        if (showAll)
            EXPECT_EQ(blocks.at(Win("net/a.lnk")), std::vector<std::wstring>{L"Shortcut is already non-tracking"});
        else
            EXPECT_EQ(blocks.count(Win("net/a.lnk")), 0u);
        EXPECT_EQ(m_dir.ReadFile("net/a.lnk"), after);
    }
}

// A dry run consults what the real run would: a link reached through a symbolic link
// leading outside the searched folder, and a read-only link, are "not saved" in both.
TEST_F(RunReportTest, ADryRunRefusesWhatTheRealRunRefuses)
{
    MakeLink("outside/real.lnk", Fields(Win("old/app.exe")));
    MakeLink("tree/own.lnk", Fields(Win("old/app.exe")));
    MakeLink("tree/ro.lnk", Fields(Win("old/app.exe")));
    ASSERT_EQ(0, symlink("../outside/real.lnk", m_dir.HostPath("tree/out.lnk").c_str()));
    ASSERT_EQ(0, chmod(m_dir.HostPath("tree/ro.lnk").c_str(), 0444));
    CPathNamespace::Get().InvalidateCache();
    const auto outside = m_dir.ReadFile("outside/real.lnk");

    std::map<std::wstring, std::vector<std::wstring>> dry, real;
    g_bDryRun = true;
    Replace("tree", UpperCase(Win("old")), Win("new"));
    dry = Blocks();
    const std::wstring dryLine = Summary();
    EXPECT_EQ(run.m_nNotSaved, 2);
    g_bDryRun = false;
    EXPECT_EQ(m_dir.ReadFile("outside/real.lnk"), outside);
    Replace("tree", UpperCase(Win("old")), Win("new"));
    real = Blocks();
    EXPECT_EQ(dry, real);
    EXPECT_EQ(dryLine, Summary());
    EXPECT_EQ(dry[Win("tree/out.lnk")],
              std::vector<std::wstring>{L"Shortcut was not saved: it is reached through a symbolic link that leads "
                                        L"outside the searched folders"});
    EXPECT_EQ(dry[Win("tree/ro.lnk")], std::vector<std::wstring>{L"Shortcut could not be saved: Access is denied."});
    EXPECT_EQ(dry[Win("tree/own.lnk")], std::vector<std::wstring>{L"Changed target: " + Found(Win("new/app.exe"))});
    EXPECT_EQ(m_dir.ReadFile("outside/real.lnk"), outside);
}

// "%name%" of a name that is not set stays in the path, as Windows keeps it: a link to
// an existing file under such a folder is valid, stored as a plain path or in the
// environment block beside a variable that is set.
TEST_F(RunReportTest, APercentPairOfNoVariableIsPartOfThePath)
{
    MakeFile("real/50%off%x/app.exe", "MZ");
    SetEnvironmentOverride(L"QVREAL", Win("real"));
    MakeLink("pct/plain.lnk", Fields(Win("real/50%off%x/app.exe"), Win("real/50%off%x")));
    MakeLink("pct/block.lnk", Fields(L"%QVREAL%\\50%off%x\\app.exe", L"%QVREAL%\\50%off%x"));
    MakeLink("pct/broken.lnk", Fields(Win("real/50%gone%x/app.exe"), L"", Win("real/50%off%x/app.exe")));
    Check("pct");
    const auto blocks = Blocks();
    EXPECT_EQ(blocks.count(Win("pct/plain.lnk")), 0u);
    EXPECT_EQ(blocks.count(Win("pct/block.lnk")), 0u);
    EXPECT_EQ(blocks.at(Win("pct/broken.lnk")),
              std::vector<std::wstring>{L"Target not found: " + Found(Win("real/50%gone%x/app.exe"))});
}

}  // namespace
