/*
 * Runs CProcessRun end to end against a fake host and a results list model. A fixture tree of
 * valid, broken, damaged and ignored shortcuts, an Internet shortcut and a plain text file is
 * checked, searched and replaced. The tests then read back the list lines, the label texts, the
 * host messages, the progress window calls and an output file. Group splits the list text into
 * blocks keyed by shortcut path, so the file system's listing order does not matter. A script run
 * posts its commands to the host, and the test replays them in order as the host would.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <map>

#include "linkfixture.h"
#include "run/processrun.h"
#include "platform/codepage.h"
#include "results/resultslist.h"
#include "runhostfake.h"
#include "shortcut/processflags.h"

namespace {

// The lines of a run grouped by file: each file line starts a block; the summary
// ends the run.  Files come in the file system's listing order, so blocks are
// compared by file, and the lines inside each block in order.
struct CRunOutput {
    // Maps each shortcut path taken from a file line to the lines that follow it.
    std::map<std::wstring, std::vector<std::wstring>> blocks;
    // Lines that come before the first file line.
    std::vector<std::wstring> preamble;
    std::wstring summary;
};

// The last list line is always taken as the summary. A file line opens a block, any other line
// joins the current block, or joins the preamble while no block is open.
CRunOutput Group(const CSearchListModel& list)
{
    CRunOutput out;
    std::wstring current;
    // rfind(prefix, 0) == 0 below is a starts-with test against this prefix, control characters
    // included; the rest of the line is the path.
    const std::wstring prefix = std::wstring(L"Processing file : ") + L"\x0001\x0001";
    for (int i = 0; i < list.GetCount(); ++i) {
        std::wstring line = list.GetText(i);
        if (i == list.GetCount() - 1) {
            out.summary = line;
        } else if (line.rfind(prefix, 0) == 0) {
            current = line.substr(prefix.size());
            // operator[] creates an empty block, so a file with no lines after it is still
            // recorded.
            out.blocks[current];
        } else if (current.empty()) {
            out.preamble.push_back(line);
        } else {
            out.blocks[current].push_back(line);
        }
    }
    return out;
}

class ProcessRunTest : public CLinkTree {
protected:
    void SetUp() override
    {
        CLinkTree::SetUp();
        // app.exe and "work" exist; "gone" and "moved" are never created.
        MakeFile("apps/app.exe", "MZ");
        MakeDir("work");
        app = Win("apps/app.exe");
        gone = Win("gone/old.exe");
        moved = Win("moved");
        // valid.lnk refers only to things that exist; the expected lines show target.lnk's target
        // is "gone" and workdir.lnk's working folder is "moved".
        MakeLink("links/valid.lnk", {app, Win("work"), L"", app});
        MakeLink("links/target.lnk", {gone, Win("work"), L"", L"*"});
        MakeLink("links/sub/workdir.lnk", {app, moved, L"", app});
        // Its target is on Q:, which m_strIgnoreList names, so it is not reported even though its
        // working folder is missing; under Show All it is reported as valid.
        MakeLink("links/sub/ignored.lnk", {L"Q:\\nowhere\\x.exe", moved, L"", L"*"});
        // One hundred 0x01 bytes cannot be loaded and give "Failed to load shortcut.".
        MakeFile("links/sub/damaged.lnk", std::string(100, '\x01'));
        MakeFile("links/site.url", "[InternetShortcut]\r\nURL=http://example.org/\r\n");
        // readme.txt is not counted: the six files found are the five .lnk files and site.url, in
        // "links" and "links/sub".
        MakeFile("links/readme.txt", "not a shortcut");

        // A trailing backslash is added and subfolders are searched, giving the two folders in
        // every summary.
        run.m_process.m_strPath = Win("links") + L"\\";
        run.m_process.m_bSubdirs = 1;
        run.m_strIgnoreList = L"Q:\\";
    }

    std::wstring app, gone, moved;
    CFakeRunHost host;
    CSearchListModel list;
    // run keeps references to host and list, which are declared first and so are built before it.
    CProcessRun run{host, list};
};

TEST_F(ProcessRunTest, CheckReportsBrokenShortcutsFileByFile)
{
    run.OnCheck();
    CRunOutput out = Group(list);
    std::map<std::wstring, std::vector<std::wstring>> expected = {
        {Win("links/target.lnk"), {L"Target not found: " + Found(gone)}},
        {Win("links/sub/workdir.lnk"), {L"Working Dir not found: " + Found(moved)}},
        {Win("links/sub/damaged.lnk"), {L"Failed to load shortcut."}},
    };
    EXPECT_EQ(out.blocks, expected);
    EXPECT_TRUE(out.preamble.empty());
    EXPECT_EQ(out.summary, std::wstring(L"\x0001\x0001") + L"Found 6 files in 2 directories");
    // Only the three files with problems count as reported.
    EXPECT_EQ(run.m_nReportedFiles, 3);
    EXPECT_TRUE(run.IsIdle());
    // The label is put back to its normal text when the run ends.
    EXPECT_EQ(host.label, L"Search Res&ults:");
}

// The label above the list counts down the files; it is set when its percentage
// changes (and every few tens of milliseconds), not formatted anew for every file.
TEST_F(ProcessRunTest, TheLabelCountsDownWithoutAnUpdatePerFile)
{
    for (int i = 0; i < 300; ++i)
        MakeLink("many/l" + std::to_string(i) + ".lnk", {app, Win("work"), L"", app});
    run.m_process.m_strPath = Win("many") + L"\\";
    run.OnCheck();
    // While the files are gathered the label shows the running count, from the first
    // file found on.
    ASSERT_FALSE(host.labels.empty());
    // The gathering count appears from the very first file found.
    EXPECT_EQ(host.labels.front(), L"Found 1 files in 1 directories");
    // Every gathering label must parse; they are then dropped so only the countdown labels remain.
    while (!host.labels.empty() && host.labels.front().rfind(L"Found ", 0) == 0) {
        long files = -1, dirs = -1;
        EXPECT_EQ(2, std::swscanf(host.labels.front().c_str(), L"Found %ld files in %ld directories", &files, &dirs));
        host.labels.erase(host.labels.begin());
    }
    ASSERT_GE(host.labels.size(), 2u);
    EXPECT_EQ(host.labels.front(), L"300 files to process (0% done)");
    EXPECT_EQ(host.labels.back(), L"Search Res&ults:");
    // Fewer labels than files shows they are not set once per file.
    EXPECT_LT(host.labels.size(), 300u);
    // Starting at 301 lets the first label, with 300 files left, pass the strictly-decreasing
    // check.
    long lastLeft = 301;
    for (std::size_t i = 0; i + 1 < host.labels.size(); ++i) {
        long left = -1, percent = -1;
        ASSERT_EQ(2, std::swscanf(host.labels[i].c_str(), L"%ld files to process (%ld%% done)", &left, &percent))
            << testing::PrintToString(host.labels[i]);
        EXPECT_LT(left, lastLeft);
        // Integer division truncates: with 299 files left, 1 * 100 / 300 gives 0%.
        EXPECT_EQ(percent, (300 - left) * 100 / 300);
        lastLeft = left;
    }
}

// A progress window that records what the run tells it.
class CRecordingProgress : public IProgressWindow {
public:
    // Each SetText call is logged as "id/total".
    void SetText(unsigned textId, long total) override { texts.push_back(std::to_wstring(textId) + L"/" + std::to_wstring(total)); }
    void SetFileText(const std::wstring& path) override { files.push_back(path); }
    void SetPos(long pos) override { positions.push_back(pos); }
    void SetMessageLine(const std::wstring& text) override
    {
        lines.push_back(text);
        // The hook lets a test act while a message line is being shown.
        if (onLine)
            onLine();
    }
    std::vector<std::wstring> texts, files, lines;
    std::vector<long> positions;
    std::function<void()> onLine;
};

class CProgressHost : public CFakeRunHost {
public:
    // The same recorder is handed out every time, and each creation is counted.
    IProgressWindow* CreateProgress() override
    {
        ++created;
        return &progress;
    }
    void DestroyProgress(IProgressWindow* window) override
    {
        // The run must destroy the same window it was given.
        EXPECT_EQ(window, &progress);
        ++destroyed;
    }
    CRecordingProgress progress;
    int created = 0, destroyed = 0;
};

TEST_F(ProcessRunTest, TheProgressWindowFollowsTheRunAndGoesWithIt)
{
    CProgressHost phost;
    CSearchListModel plist;
    CProcessRun prun{phost, plist};
    prun.m_process = run.m_process;
    prun.m_process.m_bShowProgress = 1;
    prun.OnCheck();
    EXPECT_EQ(phost.created, 1);
    EXPECT_EQ(phost.destroyed, 1);
    EXPECT_EQ(prun.m_pProgress, nullptr);
    ASSERT_FALSE(phost.progress.lines.empty());
    EXPECT_EQ(phost.progress.lines.front(), L"Found 1 files in 1 directories");
    // One SetText call with a total of 6, the number of files found.
    EXPECT_EQ(phost.progress.texts, std::vector<std::wstring>{L"2305/6"});
    // One position per file processed, from 0 to 5.
    EXPECT_EQ(phost.progress.positions, (std::vector<long>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(phost.progress.files.size(), 6u);
    // The count went to the progress window, not the label.
    for (const std::wstring& label : phost.labels) {
        // While the progress window is shown, the label never carries the "Found" count.
        EXPECT_NE(label.rfind(L"Found ", 0), 0u) << testing::PrintToString(label);
    }

    // Cancel while the files are gathered: nothing processed, a summary that says so,
    // the window gone.
    phost.progress = CRecordingProgress();
    // Setting m_bIdle on the first message line stops the run before any file is processed.
    phost.progress.onLine = [&prun] { prun.m_bIdle = 1; };
    prun.OnCheck();
    EXPECT_EQ(phost.destroyed, 2);
    ASSERT_EQ(plist.GetCount(), 1);
    const std::wstring summary = plist.GetText(0);
    EXPECT_EQ(summary.rfind(L"\x0001\x0001" L"Found ", 0), 0u);
    EXPECT_NE(summary.find(L" - The run was stopped: 0 of "), std::wstring::npos) << WideToUtf8(summary);
    // Nothing was processed, so no positions were set.
    EXPECT_TRUE(phost.progress.positions.empty());
    EXPECT_TRUE(prun.IsIdle());
}

TEST_F(ProcessRunTest, ShowAllReportsEveryShortcut)
{
    run.m_process.m_bShowAll = 1;
    run.OnCheck();
    CRunOutput out = Group(list);
    ASSERT_EQ(out.blocks.size(), 6u);
    EXPECT_EQ(out.blocks[Win("links/valid.lnk")], std::vector<std::wstring>{L"Shortcut is valid"});
    EXPECT_EQ(out.blocks[Win("links/sub/ignored.lnk")], std::vector<std::wstring>{L"Shortcut is valid"});
    EXPECT_EQ(out.blocks[Win("links/site.url")],
              std::vector<std::wstring>{L"Internet Shortcut appears valid.  URL not checked."});
    EXPECT_EQ(out.summary, std::wstring(L"\x0001\x0001") + L"Found 6 files in 2 directories");
}

TEST_F(ProcessRunTest, NothingFoundGivesTheSummaryWithItsSuffix)
{
    MakeDir("empty");
    // An empty folder gives a summary with the all-valid suffix and no other lines.
    run.m_process.m_strPath = Win("empty") + L"\\";
    run.OnCheck();
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetText(0),
              std::wstring(L"\x0001\x0001") + L"Found 0 files in 1 directories - All shortcuts are valid");

    // A search with text that matches nothing gets a different suffix.
    run.m_process.m_strSearch = L"NOTHERE";
    run.m_pCmdLine = std::make_unique<CCmdLineOptions>(L"/sNOTHERE");
    run.OnFindReplace();
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetText(0),
              std::wstring(L"\x0001\x0001") + L"Found 0 files in 1 directories - Text not found in any shortcuts");
}

TEST_F(ProcessRunTest, OutputFileGetsPlainAnsiLinesWithCrLfAndAppends)
{
    // With append on, this earlier content must survive at the start of the file.
    m_dir.WriteFile("report.txt", std::string("earlier\r\n"));
    run.m_process.m_strOutputFile = Win("report.txt");
    run.m_process.m_bAppend = 1;
    // The name is given as UTF-8 bytes. The target mixes one character the ANSI code page holds
    // with one it cannot, and this seventh file raises the count to 7.
    MakeLink("links/caf\xC3\xA9.lnk", {Win("gone/caf\u00e9\u4e2d.exe"), L"", L"", L"*"});
    run.OnCheck();
    auto bytes = m_dir.ReadFile("report.txt");
    std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.rfind("earlier\r\n", 0), 0u);
    EXPECT_NE(text.find("Processing file : " + WideToAnsi(Win("links/target.lnk")) + "\r\nTarget not found: " +
                        WideToAnsi(gone) + "\r\n"),
              std::string::npos);
    // The code page's default character stands for what it cannot hold.
    EXPECT_NE(text.find("gone\\caf\xE9?.exe\r\n"), std::string::npos);
    EXPECT_NE(text.find("Found 7 files in 2 directories\r\n"), std::string::npos);
    // No 0x01 control byte reaches the file.
    EXPECT_EQ(text.find('\x01'), std::string::npos);
    // From the window, the run reminds the user that an output file slows it down.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].rfind(L"Output file was produced.", 0), 0u);
}

TEST_F(ProcessRunTest, AnOutputFileThatCannotBeOpenedIsToldOnceInsteadOfTheReminder)
{
    // A folder at the output path makes opening the file fail.
    MakeDir("out.txt");  // a folder where the file should be
    run.m_process.m_strOutputFile = Win("out.txt");
    run.OnCheck();
    ASSERT_EQ(host.messages.size(), 1u);
    // The system's error text follows the path, and this message replaces the usual reminder.
    EXPECT_EQ(host.messages[0], L"The output file \"" + Win("out.txt") + L"\" could not be opened: Access is denied.");
    EXPECT_TRUE(run.m_bOutputFailed);
    EXPECT_EQ(run.m_nReportedFiles, 3);  // the run itself went on
}

TEST_F(ProcessRunTest, FoldersThatCouldNotBeSearchedGetTheirLinesAndNoClaimOfValidity)
{
    MakeDir("empty");
    // Each start path on its own: an empty folder is all valid, a missing one is not.
    run.m_process.m_strPath = Win("empty") + L";" + Win("missing") + L";" + Win("apps\\app.exe");
    run.OnCheck();
    const std::wstring head = std::wstring(L"Could not search : ") + L"\x0001\x0001";
    const std::vector<std::wstring> expected = {
        head + Win("missing") + L"\\",
        L"The system cannot find the path specified.",
        head + Win("apps\\app.exe") + L"\\",
        L"The system cannot find the path specified.",
        std::wstring(L"\x0001\x0001") + L"Found 0 files in 1 directories",
    };
    std::vector<std::wstring> lines;
    for (int i = 0; i < list.GetCount(); ++i)
        lines.push_back(list.GetText(i));
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(run.m_nUnsearchedStarts, 2);
    EXPECT_EQ(run.m_nReportedFiles, 0);
    // Selection commands take only shortcut headings: a folder line is none.
    list.SelectAll();
    std::vector<std::wstring> files;
    // GetSelectedFiles returns 0 because a "Could not search" line is not a shortcut heading.
    EXPECT_EQ(list.GetSelectedFiles(files), 0);
}

TEST_F(ProcessRunTest, AStopDuringTheLoopStillWritesTheSummary)
{
    // The confirmation of the first change cancels the rest of the run.
    run.m_process.m_bPrompt = 1;
    run.m_process.m_strSearch = L"APPS";
    run.m_process.m_strReplace = L"APPS2";
    run.m_pCmdLine = std::make_unique<CCmdLineOptions>(L"/sAPPS /rAPPS2");
    // The first confirmation answers "cancel remaining".
    host.answers = {EReplAnswer::CancelRemaining};
    run.m_process.m_bCheckBeforeReplace = 0;
    run.OnFindReplace();
    ASSERT_GE(list.GetCount(), 1);
    // The summary is still the last line and counts all six files found.
    EXPECT_EQ(list.GetText(list.GetCount() - 1).rfind(L"\x0001\x0001" L"Found 6 files", 0), 0u);
    // The cancel came on the first question, so no second one was asked.
    EXPECT_EQ(host.asked.size(), 1u);
    EXPECT_TRUE(run.IsIdle());
}

TEST_F(ProcessRunTest, UnequalListsRefuseToReplace)
{
    run.m_process.m_strSearch = L"A|B";
    run.m_process.m_strReplace = L"C";
    // Two search paths against one replacement give a single message and an empty list.
    run.m_pCmdLine = std::make_unique<CCmdLineOptions>(L"/sA|B /rC");
    run.OnFindReplace();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], L"Please enter the same number of paths");
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(ProcessRunTest, ScriptRunsEachActionAsItsOwnRunAndRestoresTheOptions)
{
    // The [Default] section turns on subfolders and Show All. Action1 checks "links\sub"; Action2
    // searches "links" for APPS.
    m_dir.WriteFile("script.srs",
                    "[Default]\r\nSearch_subdir=1\r\nShow All=1\r\n"
                    "[Action1]\r\nPath=" + WideToAnsi(Win("links\\sub")) + "\r\n"
                    "[Action2]\r\nPath=" + WideToAnsi(Win("links")) + "\r\nSearch_string=APPS\r\n");
    run.m_process.m_strMask = L"*.lnk";
    const std::wstring savedPath = run.m_process.m_strPath;
    // /f loads the script, and FinishCommandLine then posts only the first action's command.
    run.ApplyCommandLine(L"/f" + Win("script.srs"));
    ASSERT_TRUE(run.m_pScript);
    run.FinishCommandLine();
    ASSERT_EQ(host.posted, std::vector<ERunCommand>{ERunCommand::Check});

    // The host carries out posted commands one after the other.
    std::vector<std::wstring> summaries;
    // The loop indexes into host.posted because each finished action posts the next one while the
    // loop is running.
    for (std::size_t i = 0; i < host.posted.size(); ++i) {
        if (host.posted[i] == ERunCommand::Check)
            run.OnCheck();
        else if (host.posted[i] == ERunCommand::FindReplace)
            run.OnFindReplace();
        summaries.push_back(list.GetText(list.GetCount() - 1));
    }
    EXPECT_EQ(host.posted, (std::vector<ERunCommand>{ERunCommand::Check, ERunCommand::FindReplace}));
    ASSERT_EQ(summaries.size(), 2u);
    // links\sub holds three .lnk files. Action2's count of 6 includes site.url, so the actions did
    // not use the "*.lnk" mask set before the script.
    EXPECT_EQ(summaries[0], std::wstring(L"\x0001\x0001") + L"Found 3 files in 1 directories");
    EXPECT_EQ(summaries[1], std::wstring(L"\x0001\x0001") + L"Found 6 files in 2 directories");
    // The second action searched: its lines are search lines.
    CRunOutput out = Group(list);
    // A search run starts each file's first line with "Found ".
    EXPECT_EQ(out.blocks[Win("links/valid.lnk")].front().rfind(L"Found ", 0), 0u);
    // Once the script ends, the script and command line are released and the options set before it
    // come back.
    EXPECT_FALSE(run.m_pScript);
    EXPECT_FALSE(run.m_pCmdLine);
    EXPECT_EQ(run.m_process.m_strPath, savedPath);
    EXPECT_EQ(run.m_process.m_strMask, L"*.lnk");
}

} // namespace
