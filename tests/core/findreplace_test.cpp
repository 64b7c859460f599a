// The find/replace pass over real link files written by the codec.
#include <gtest/gtest.h>

#include "linkfixture.h"
#include "run/processrun.h"
#include "platform/shelllink/shelllink.h"
#include "results/resultslist.h"
#include "runhostfake.h"
#include "shortcut/processflags.h"
#include "shortcut/searchreplace.h"
#include "shortcut/shortcut.h"

namespace {

class FindReplaceTest : public CLinkTree {
protected:
    void SetUp() override
    {
        CLinkTree::SetUp();
        // Folder-wide and all answers outlive a single Process call, and the folder-wide test
        // below depends on this, so each test starts with none.
        ResetConfirmState();
        MakeFile("old/app.exe", "MZ");
        MakeFile("new/app.exe", "MZ");
        MakeDir("new/work");
        MakeDir("old/work");
    }
    void TearDown() override
    {
        ResetConfirmState();
        CLinkTree::TearDown();
    }

    // The four strings of a link, in the same order MakeLink takes them: target, starting path,
    // arguments, icon location.
    struct Fields {
        std::wstring target, workDir, args, icon;
    };
    // Reloads the link from disk into a fresh CShellLink, so the checks see what Process wrote
    // rather than any object it kept. A negative Load result fails the test, and the icon index is
    // dropped.
    Fields Read(const std::string& rel)
    {
        CShellLink link;
        EXPECT_GE(link.Load(Win(rel), 0), 0);
        Fields f;
        link.GetPath(f.target, SLGP_UNCPRIORITY_);
        link.GetWorkingDirectory(f.workDir);
        link.GetArguments(f.args);
        int index = 0;
        link.GetIconLocation(f.icon, index);
        return f;
    }
    // Runs one replace or search over a single link with a new CShortcut, pairing find[i] with
    // repl[i], and returns the report text Process built. A prompt of 0 means the confirmer is
    // never asked (see PromptingOffAppliesEverything).
    std::wstring Run(const std::string& rel, unsigned flags, std::vector<std::wstring> find,
                     std::vector<std::wstring> repl, int prompt = 0, IReplaceConfirmer* confirmer = nullptr,
                     std::vector<std::wstring> ignore = {})
    {
        CShortcut s;
        s.m_bPrompt = prompt;
        s.m_ignoreList = std::move(ignore);
        std::wstring result;
        s.Process(Win(rel), flags, result, confirmer, &find, &repl);
        return result;
    }

    static constexpr unsigned kSearch = PF_FIND;
    static constexpr unsigned kReplace = PF_FIND | PF_REPLACE;
};

// The find text is the upper-cased folder while the link holds it as written, so matching ignores
// case. Both occurrences in the arguments change, and the report lists arguments before target,
// each with its new value.
TEST_F(FindReplaceTest, ReplacesInTargetAndEveryOccurrenceInArguments)
{
    MakeLink("a.lnk", {Win("old/app.exe"), L"", Win("old/a") + L" " + Win("old/b"), L""});
    std::wstring find = UpperCase(Win("old")), repl = Win("new");
    std::wstring result = Run("a.lnk", kReplace, {find}, {repl});
    Fields f = Read("a.lnk");
    EXPECT_EQ(f.target, Win("new/app.exe"));
    EXPECT_EQ(f.args, Win("new/a") + L" " + Win("new/b"));
    EXPECT_EQ(result, L"\nChanged arguments: " + Found(f.args) + L"\nChanged target: " + Found(f.target));
}

// Three of the four fields hold the old folder and are reported in the order starting path, icon
// location, target. The arguments -x do not match and get no line, and the file bytes stay as they
// were.
TEST_F(FindReplaceTest, SearchReportsEveryMatchingFieldAndWritesNothing)
{
    MakeLink("a.lnk", {Win("old/app.exe"), Win("old/work"), L"-x", Win("old/app.exe")});
    const auto before = m_dir.ReadFile("a.lnk");
    std::wstring result = Run("a.lnk", kSearch, {UpperCase(Win("old"))}, {});
    EXPECT_EQ(result, L"\nFound starting path:" + Found(Win("old/work")) + L"\nFound icon location:" +
                          Found(Win("old/app.exe")) + L"\nFound target: " + Found(Win("old/app.exe")));
    EXPECT_EQ(m_dir.ReadFile("a.lnk"), before);
}

// Each case rewrites old to another folder: new exists, missing does not, and PF_NO_PATH_CHECK
// skips the existence test.
TEST_F(FindReplaceTest, TheExistenceTestGuardsEachPathField)
{
    struct {
        unsigned flags;
        const char* newFolder;
        bool changed;
    } cases[] = {
        {kReplace, "new", true},
        {kReplace, "missing", false},                    // new target does not exist: no change, said so
        {kReplace | PF_NO_PATH_CHECK, "missing", true},  // check off: written anyway
    };
    for (const auto& c : cases) {
        MakeLink("a.lnk", {Win("old/app.exe"), L"", L"", L""});
        std::wstring result = Run("a.lnk", c.flags, {UpperCase(Win("old"))}, {Win(c.newFolder)});
        Fields f = Read("a.lnk");
        EXPECT_EQ(f.target == Win(std::string(c.newFolder) + "/app.exe"), c.changed) << c.newFolder;
        const std::wstring newTarget = Found(Win(std::string(c.newFolder) + "/app.exe"));
        EXPECT_EQ(result, (c.changed ? L"\nChanged target: " : L"\nDid not change target. New target not found: ") +
                              newTarget)
            << c.newFolder;
    }
}

// The target lies under an ignored folder. A replace adds the refused line once for each of the
// two pairs, even though neither X nor Y occurs in it; a search adds nothing, and the file is
// never written.
TEST_F(FindReplaceTest, IgnoredTargetsReportLine2217OnReplaceOnly)
{
    MakeLink("a.lnk", {Win("old/app.exe"), L"", L"", L""});
    const auto before = m_dir.ReadFile("a.lnk");
    std::vector<std::wstring> ignore{UpperCase(Win("old"))};
    std::wstring result = Run("a.lnk", kReplace, {L"X", L"Y"}, {L"1", L"2"}, 0, nullptr, ignore);
    const std::wstring line = L"\nDid not change target. New target not found: " + Found(Win("old/app.exe"));
    EXPECT_EQ(result, line + line);
    EXPECT_EQ(Run("a.lnk", kSearch, {UpperCase(Win("old"))}, {}, 0, nullptr, ignore), L"");
    EXPECT_EQ(m_dir.ReadFile("a.lnk"), before);
}

// Prompting is on and the fake host answers the questions in the order they come, one per matching
// pair.
TEST_F(FindReplaceTest, ADeclinedChangeInPairOneDoesNotReachTheFile)
{
    // Pair 1 renames old -> new (declined), pair 2 renames the app (accepted): the
    // file gets only pair 2's change, on the original folder.
    MakeFile("old/tool.exe", "MZ");
    MakeLink("a.lnk", {Win("old/app.exe"), L"", L"", L""});
    CFakeRunHost answers;
    // SkipThis answers pair 1 (old to new) and ReplaceThis answers pair 2 (APP.EXE to tool.exe);
    // tool.exe was made in old, so the second change passes the existence check.
    answers.answers = {EReplAnswer::SkipThis, EReplAnswer::ReplaceThis};
    std::wstring result =
        Run("a.lnk", kReplace, {UpperCase(Win("old")), L"APP.EXE"}, {Win("new"), L"tool.exe"}, 1, &answers);
    EXPECT_EQ(answers.asked.size(), 2u);
    EXPECT_EQ(Read("a.lnk").target, Win("old/tool.exe"));
    // The declined pair's line shows what the field kept, not the replacement.
    EXPECT_EQ(result, L"\nFound target: " + Found(Win("old/app.exe")) + L"\nChanged target: " +
                          Found(Win("old/tool.exe")));
}

// Two links share d1 and one lies in d2. The first answer, given for d1/a.lnk, decides what
// happens at d1/b.lnk without a question and whether d2/c.lnk is asked again.
TEST_F(FindReplaceTest, FolderWideAnswersHoldOnlyInsideThatFolder)
{
    for (const char* rel : {"d1/a.lnk", "d1/b.lnk", "d2/c.lnk"})
        MakeLink(rel, {Win("old/app.exe"), L"", L"", L""});
    const std::vector<std::wstring> find{UpperCase(Win("old"))}, repl{Win("new")};

    struct {
        EReplAnswer first;
        const wchar_t* d1b;  // target of d1/b.lnk afterwards
        int asked;           // questions over the three files
    } cases[] = {
        {EReplAnswer::ReplRestInDir, L"new", 2},  // b replaced silently, c asked again
        {EReplAnswer::SkipRestInDir, L"old", 2},  // b passed over without a line, c asked
        {EReplAnswer::ReplAll, L"new", 1},        // everything after it, no more questions
    };
    for (const auto& c : cases) {
        for (const char* rel : {"d1/a.lnk", "d1/b.lnk", "d2/c.lnk"})
            MakeLink(rel, {Win("old/app.exe"), L"", L"", L""});
        // Without this, the previous case's folder-wide or all answer would still hold when the
        // next case begins.
        ResetConfirmState();
        CFakeRunHost answers;
        // SkipThis is used only when c.lnk is asked, so in the two folder-wide cases c keeps the
        // old folder.
        answers.answers = {c.first, EReplAnswer::SkipThis};
        Run("d1/a.lnk", kReplace, find, repl, 1, &answers);
        std::wstring bLines = Run("d1/b.lnk", kReplace, find, repl, 1, &answers);
        Run("d2/c.lnk", kReplace, find, repl, 1, &answers);
        EXPECT_EQ(Read("d1/b.lnk").target, Win(std::string(c.d1b == std::wstring(L"new") ? "new" : "old") + "/app.exe"));
        EXPECT_EQ(static_cast<int>(answers.asked.size()), c.asked);
        if (c.first == EReplAnswer::SkipRestInDir) {
            EXPECT_EQ(bLines, L"");
        }
    }
}

// A confirmer is passed but prompt is 0: it is never asked, and both the target and the starting
// path are replaced.
TEST_F(FindReplaceTest, PromptingOffAppliesEverything)
{
    MakeLink("a.lnk", {Win("old/app.exe"), Win("old/work"), L"", L""});
    CFakeRunHost never;
    Run("a.lnk", kReplace, {UpperCase(Win("old"))}, {Win("new")}, 0, &never);
    EXPECT_TRUE(never.asked.empty());
    Fields f = Read("a.lnk");
    EXPECT_EQ(f.target, Win("new/app.exe"));
    EXPECT_EQ(f.workDir, Win("new/work"));
}

// For a .url file only the first pair whose find text occurs is applied. /OLD/ matches /Old/
// ignoring case, so EXAMPLE is never replaced and Example.COM keeps its case.
TEST_F(FindReplaceTest, InternetShortcutsTakeOnlyTheFirstMatchingPair)
{
    const std::string original =
        "[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,2\r\n"
        "[InternetShortcut]\r\nURL=http://Example.COM/Old/Page.html\r\nIconIndex=0\r\n";
    m_dir.WriteFile("site.url", original);
    const std::vector<std::wstring> find{L"/OLD/", L"EXAMPLE"}, repl{L"/New/", L"other"};
    auto runUrl = [&](unsigned flags, IReplaceConfirmer* confirmer, int prompt) {
        CInternetShortcut s;
        s.m_bPrompt = prompt;
        std::wstring result;
        s.Process(Win("site.url"), flags, result, confirmer, &find, &repl);
        return result;
    };
    EXPECT_EQ(runUrl(kSearch, nullptr, 0), L"\nFound target: http://Example.COM/Old/Page.html");

    CFakeRunHost decline;  // answers "skip": the line shows the address the file keeps
    EXPECT_EQ(runUrl(kReplace, &decline, 1), L"\nFound target: http://Example.COM/Old/Page.html");
    auto bytes = m_dir.ReadFile("site.url");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), original);

    // With prompting off the first pair is applied, and /Old/ becomes /New/ exactly as typed in
    // the replacement.
    EXPECT_EQ(runUrl(kReplace, nullptr, 0), L"\nChanged target: http://Example.COM/New/Page.html");
    bytes = m_dir.ReadFile("site.url");
    std::string after(bytes.begin(), bytes.end());
    EXPECT_NE(after.find("URL=http://Example.COM/New/Page.html\r\n"), std::string::npos);
    // Only the URL line changes; the other section and the remaining keys stay, line ends
    // included.
    EXPECT_NE(after.find("[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,2\r\n"), std::string::npos);
    EXPECT_NE(after.find("IconIndex=0\r\n"), std::string::npos);
}

// g_bDryRun is global, so it is turned off right after the first call; the second, real run must
// give the same report and change the file.
TEST_F(FindReplaceTest, DryRunWritesNothingButReportsTheSameLines)
{
    MakeLink("a.lnk", {Win("old/app.exe"), L"", L"", L""});
    const auto before = m_dir.ReadFile("a.lnk");
    g_bDryRun = true;
    std::wstring dry = Run("a.lnk", kReplace, {UpperCase(Win("old"))}, {Win("new")});
    g_bDryRun = false;
    EXPECT_EQ(m_dir.ReadFile("a.lnk"), before);
    EXPECT_EQ(dry, Run("a.lnk", kReplace, {UpperCase(Win("old"))}, {Win("new")}));
    EXPECT_NE(m_dir.ReadFile("a.lnk"), before);
}

} // namespace
