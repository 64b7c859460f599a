// The main window: runs started from it, stop requests, the command line it applies,
// enabled commands, layout, prompts and tooltips.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/appresources_ui.h"
#include "app/messages.h"
#include "controls/fstoolbar_ui.h"
#include "mainwnd/pathcombo_ui.h"
#include "promptfixture.h"
#include "shortcut/shortcut.h"

namespace {

using guitest::PromptFixture;
using guitest::RunLoopUntil;
using guitest::SendCommand;
using guitest::Settle;

// Compares whole lines only, so a file's line must match exactly, prefix and full path included,
// to count as present.
bool Contains(const std::vector<std::wstring>& lines, const std::wstring& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// rfind with a start position of 0 can only match at the very beginning, so this counts the lines
// that start with `prefix`; with the text of message 2100 it counts the per-file lines of a run.
long CountStarting(const std::vector<std::wstring>& lines, const std::wstring& prefix)
{
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::wstring& l) { return l.rfind(prefix, 0) == 0; });
}

// Builds the test trees and sets the path box and the two check boxes, on top of the window and
// profile handling that PromptFixture provides.
class MainWindowTest : public PromptFixture {
protected:
    // links/a.url, links/sub/b.url: valid Internet shortcuts; links/bad.lnk: not a
    // link; links/sub/gone.lnk: a link whose target is missing.
    void MakeTree()
    {
        // The four files span two folders, which is why a recursive check of this tree sums up as
        // "Found 4 files in 2 directories".
        m_tmp.WriteFile("links/a.url", UrlFile());
        m_tmp.WriteFile("links/sub/b.url", UrlFile());
        m_tmp.WriteFile("links/bad.lnk", std::string("not a shell link"));
        // An ASSERT in a void helper returns only from the helper, so a failed Save marks the test
        // as failed without stopping the caller.
        CShortcut link(WinPath("links/sub") + L"gone.lnk", false);
        // The target is never written, so the check reports it as not found.
        link.m_strTarget = WinPath("links") + L"missing.exe";
        link.m_bDirty = 1;
        ASSERT_EQ(link.Save(), 1);
    }

    // ChangeValue, unlike SetValue, sends no text-changed event in wxWidgets, so filling the path
    // box does not itself trigger any handler.
    void SetControls(const std::wstring& path, bool subdirs, bool showAll)
    {
        Dlg()->GetPathBox()->ChangeValue(path);
        Dlg()->GetSubdirsBox()->SetValue(subdirs);
        Dlg()->GetShowAllBox()->SetValue(showAll);
    }

    // A tree of `count` valid Internet shortcuts in one folder.
    void MakeWideTree(int count)
    {
        // All files sit in one folder, so the summary says "in 1 directories". The counts used,
        // 2000 or 3000, make a run long enough for a CRunProbe to catch it before it ends.
        for (int i = 0; i < count; ++i)
            m_tmp.WriteFile("wide/l" + std::to_string(i) + ".url", UrlFile());
    }
};

// A timer that looks at the window while a run goes on (it fires from the run's own
// message pumping) and acts once the label shows the run's progress.
class CRunProbe {
public:
    // The timer starts at construction and only fires while events are pumped, so the probe must
    // exist before the check is posted.
    CRunProbe(CPromptDlg* dlg, std::function<void()> action) : m_dlg(dlg), m_action(std::move(action))
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            // The timer is never stopped here, so this flag keeps the action to a single call.
            if (m_bDone)
                return;
            const std::wstring label = m_dlg->GetResultsLabel()->GetLabel().ToStdWstring();
            // Ticks before the label shows the progress text are ignored, so the action runs only
            // once the run has reported it is under way.
            if (label.find(L"files to process") == std::wstring::npos)
                return;
            m_bDone = true;
            m_strLabel = label;
            // Defaults to true, so a test that expects false only passes if the probe really saw
            // the run busy.
            m_bIdleSeen = m_dlg->GetRun().IsIdle();
            m_action();
        });
        m_timer.Start(5);
    }
    // Set once the action has run; tests wait on it together with the run going idle.
    bool m_bDone = false;
    bool m_bIdleSeen = true;
    // The label as it read when the probe acted, kept so its format can be checked after the run.
    std::wstring m_strLabel;

private:
    // Not owned; the window must outlive the probe.
    CPromptDlg* m_dlg;
    std::function<void()> m_action;
    // A wxTimer stops when it is destroyed, so the probe's scope bounds its ticks.
    wxTimer m_timer;
};

// One tree, three runs: problems only, then with Show All, then one level with nothing wrong.
TEST_F(MainWindowTest, CheckListsTheProblemsAndShowAllAddsTheValidShortcuts)
{
    MakeTree();
    Open();
    const std::wstring links = WinPath("links");
    const std::wstring file = LoadMessage(2100);

    // Without Show All only the two faulty files get lines, so two of the four files appear.
    SetControls(links, true, false);
    SendCommand(Dlg(), cmd::kCheck);
    std::vector<std::wstring> lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), L"Found 4 files in 2 directories");
    EXPECT_EQ(CountStarting(lines, file), 2);
    // Each problem is written on the line right after its file's line.
    const auto bad = std::find(lines.begin(), lines.end(), file + links + L"bad.lnk");
    ASSERT_NE(bad, lines.end());
    EXPECT_EQ(*(bad + 1), L"Failed to load shortcut.");
    // WinPath gives Windows-style paths, so the subfolder is joined with a backslash.
    const auto gone = std::find(lines.begin(), lines.end(), file + links + L"sub\\gone.lnk");
    ASSERT_NE(gone, lines.end());
    EXPECT_EQ(*(gone + 1), L"Target not found: " + links + L"missing.exe");
    // A check writes into the list and raises no message box.
    EXPECT_TRUE(m_messages.empty());
    // The path went to the top of the recent paths.
    EXPECT_EQ(Dlg()->GetRecentPaths().Entries().front(), links);

    // Show All: the valid shortcuts get their lines too.
    SetControls(links, true, true);
    // Show All adds lines for the two valid .url files, each followed by message 2210, and the
    // summary is unchanged.
    SendCommand(Dlg(), cmd::kCheck);
    lines = Lines();
    EXPECT_EQ(CountStarting(lines, file), 4);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), LoadMessage(2210)), 2);
    EXPECT_TRUE(Contains(lines, file + links + L"a.url"));
    EXPECT_EQ(lines.back(), L"Found 4 files in 2 directories");

    // Without subdirectories, and with nothing wrong: the summary says so.
    std::remove(m_tmp.HostPath("links/bad.lnk").c_str());
    // With bad.lnk gone and no subfolders, only a.url is checked, and a clean run gives the
    // summary line alone.
    SetControls(links, false, false);
    SendCommand(Dlg(), cmd::kCheck);
    lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], L"Found 1 files in 1 directories - All shortcuts are valid");
}

// Settings are read in the constructor, before Create, so they can be checked on a window that is
// never shown.
TEST_F(MainWindowTest, ConstructionLoadsTheSettingsAndAWindowNeverMadeCanGo)
{
    m_profile.WriteInt(L"Options", L"Max Items Saved", 7);
    m_profile.WriteString(L"Settings", L"Path", L"D:\\Links");
    m_profile.WriteString(L"Options", L"Ignore List", L"C:\\Temp");
    // The command line is only stored here; it waits for the window, as the comment below says.
    auto* dlg = new CPromptDlg(L"/c /q");
    EXPECT_EQ(dlg->GetSettings().m_nMaxItems, 7);
    EXPECT_EQ(dlg->GetProcess().m_strPath, L"D:\\Links");
    EXPECT_EQ(dlg->GetRun().m_strIgnoreList, L"C:\\Temp");
    // Nothing ran and nothing was saved: the command line waits for the window.
    delete dlg;
    // Destroying a window that was never created writes no recent paths back to the profile.
    EXPECT_EQ(m_profile.GetString(L"Settings", L"Path1"), L"");
}

// The refusal comes before any run starts: the list stays empty and the run stays idle.
TEST_F(MainWindowTest, AnEmptyPathIsRefusedWithMessage2041)
{
    Open();
    SetControls(L"", true, false);
    SendCommand(Dlg(), cmd::kCheck);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], L"Please enter a valid path!");
    EXPECT_EQ(Dlg()->GetResultsList()->GetCount(), 0);
    EXPECT_TRUE(Dlg()->GetRun().IsIdle());
}

TEST_F(MainWindowTest, APathOver255CharactersIsRefusedWholeNotCut)
{
    // Cut to 255 characters, this path would name its parent folder, which exists.
    m_tmp.WriteFile("long/x.lnk", std::string("not a link"));
    const std::wstring parent = WinPath("long");
    // Appends 300 minus the parent's length of 'a', so the path is exactly 300 characters, well
    // over the 255 limit.
    const std::wstring longPath = parent + std::wstring(300 - parent.size(), L'a');
    Open();
    CPathCombo* box = Dlg()->GetPathBox();
    box->ChangeValue(L"");
    box->SetFocus();
    // Typed through WriteText rather than set, and the box keeps all 300 characters, so the limit
    // is enforced only when Check runs.
    box->WriteText(wxString(longPath));
    EXPECT_EQ(box->GetValue().ToStdWstring(), longPath);

    SendCommand(Dlg(), cmd::kCheck);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], L"Enter no more than 255 characters.");
    EXPECT_EQ(Dlg()->GetResultsList()->GetCount(), 0);
    // A refused path is left as typed, not shortened.
    EXPECT_EQ(box->GetValue().ToStdWstring(), longPath);
}

// The probe asks to end the session mid-run and records the veto.
TEST_F(MainWindowTest, SessionEndWaitsForARunAndEndsWithoutSaving)
{
    MakeWideTree(2000);
    Open();
    SetControls(WinPath("wide"), false, true);
    bool vetoed = false;
    CRunProbe probe(Dlg(), [&] {
        // CanVeto must be set, or the handler cannot refuse and GetVeto would not report a
        // refusal.
        wxCloseEvent query(wxEVT_QUERY_END_SESSION);
        query.SetCanVeto(true);
        Dlg()->GetEventHandler()->ProcessEvent(query);
        vetoed = query.GetVeto();
    });
    guitest::PostCommandEvent(Dlg(), cmd::kCheck);
    ASSERT_TRUE(RunLoopUntil([&] { return probe.m_bDone && Dlg()->GetRun().IsIdle(); }, 60000));
    EXPECT_TRUE(vetoed);
    // Show All gives every file a line, so fewer than 2000 lines shows the run was stopped early.
    EXPECT_LT(CountStarting(Lines(), LoadMessage(2100)), 2000);

    // Idle, the session may end; the window then goes without saving the settings.
    wxCloseEvent query(wxEVT_QUERY_END_SESSION);
    query.SetCanVeto(true);
    Dlg()->GetEventHandler()->ProcessEvent(query);
    EXPECT_FALSE(query.GetVeto());
    // After END_SESSION the forced close must leave no path in the profile: ending the session
    // skips saving.
    wxCloseEvent end(wxEVT_END_SESSION);
    Dlg()->GetEventHandler()->ProcessEvent(end);
    Dlg()->Close(true);
    ASSERT_TRUE(RunLoopUntil([this] { return !IsOpen(); }, 3000));
    EXPECT_EQ(m_profile.GetString(L"Settings", L"Path"), L"");
}

// Escape is pressed first, while idle, to show that it neither closes the window nor starts a run.
TEST_F(MainWindowTest, EnterRunsACheckAndEscapeWhileIdleDoesNothing)
{
    m_tmp.WriteFile("one/a.url", UrlFile());
    Open();
    SetControls(WinPath("one"), false, false);

    guitest::PressKey(Dlg(), WXK_ESCAPE);
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(Dlg()->GetResultsList()->GetCount(), 0);

    // Enter acts through the focused path box, so focus is set first.
    Dlg()->GetPathBox()->SetFocus();
    guitest::PressKey(Dlg(), WXK_RETURN);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0], L"Found 1 files in 1 directories - All shortcuts are valid");
    EXPECT_TRUE(IsOpen());
}

// Sends a real keystroke rather than a synthetic event; moving, raising, focusing and settling
// make sure it reaches the path box.
TEST_F(MainWindowTest, EnterTypedIntoThePathBoxRunsACheck)
{
    m_tmp.WriteFile("one/a.url", UrlFile());
    Open();
    Dlg()->Move(20, 20);
    SetControls(WinPath("one"), false, false);
    Dlg()->Raise();
    Dlg()->GetPathBox()->SetFocus();
    Settle(200);
    wxUIActionSimulator sim;
    sim.Char(WXK_RETURN);
    // Simulated input arrives asynchronously, so the result is awaited rather than checked at
    // once.
    EXPECT_TRUE(RunLoopUntil([&] { return Dlg()->GetResultsList()->GetCount() == 1; }, 5000));
}

TEST_F(MainWindowTest, EscapeStopsARunAfterTheCurrentFileAndTheSummaryIsWritten)
{
    constexpr int kFiles = 3000;
    MakeWideTree(kFiles);
    Open();
    SetControls(WinPath("wide"), false, true);

    // Escape is pressed from inside the run, while the probe sees the progress label.
    CRunProbe probe(Dlg(), [this] { guitest::PressKey(Dlg(), WXK_ESCAPE); });
    guitest::PostCommandEvent(Dlg(), cmd::kCheck);
    ASSERT_TRUE(RunLoopUntil([&] { return probe.m_bDone && Dlg()->GetRun().IsIdle(); }, 60000));

    // False confirms the key was pressed while the run was still busy, not after it had ended.
    EXPECT_FALSE(probe.m_bIdleSeen);
    // "%ld files to process (%ld%% done)"
    EXPECT_TRUE(std::regex_match(probe.m_strLabel, std::wregex(L"\\d+ files to process \\(\\d+% done\\)")))
        << wxString(probe.m_strLabel);
    const std::vector<std::wstring> lines = Lines();
    ASSERT_FALSE(lines.empty());
    // The summary says that the run was stopped, and after how many files.
    EXPECT_TRUE(std::regex_match(lines.back(), std::wregex(L"Found 3000 files in 1 directories - The run was stopped: "
                                                           L"\\d+ of 3000 files processed")))
        << wxString(lines.back());
    // Fewer file lines than files confirms the stop cut the run short.
    EXPECT_LT(CountStarting(lines, LoadMessage(2100)), kFiles);
    // The label returns to its idle text once the run ends.
    EXPECT_EQ(Dlg()->GetResultsLabel()->GetLabel(), L"Search Res&ults:");
    EXPECT_TRUE(IsOpen());
}

// A normal close during a run is treated as a stop request; the window stays and the profile is
// not written.
TEST_F(MainWindowTest, ClosingDuringARunOnlyStopsItAndSavesNothing)
{
    MakeWideTree(3000);
    Open();
    SetControls(WinPath("wide"), false, true);
    // Close(false) can be vetoed, which lets the window refuse while the run goes on.
    CRunProbe probe(Dlg(), [this] { Dlg()->Close(false); });
    guitest::PostCommandEvent(Dlg(), cmd::kCheck);
    ASSERT_TRUE(RunLoopUntil([&] { return probe.m_bDone && IsOpen() && Dlg()->GetRun().IsIdle(); }, 60000));
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(Lines().back().rfind(L"Found 3000 files in 1 directories - The run was stopped: ", 0), 0u)
        << wxString(Lines().back());
    EXPECT_EQ(m_profile.GetString(L"Settings", L"Path"), L"");  // nothing saved

    // The second close, with no run going on, saves and closes.
    ASSERT_TRUE(CloseAndWait());
    EXPECT_EQ(m_profile.GetString(L"Settings", L"Path"), WinPath("wide"));
}

// A forced close cannot be refused, so the window closes once the run returns, and it still saves.
TEST_F(MainWindowTest, AForcedCloseDuringARunClosesOnceTheRunHasStopped)
{
    MakeWideTree(2000);
    Open();
    SetControls(WinPath("wide"), false, true);
    // Read right after Close(true) inside the probe; true means closing was put off while the run
    // was on the stack.
    bool openAfterClose = false;
    CRunProbe probe(Dlg(), [&] {
        Dlg()->Close(true);  // cannot be refused
        openAfterClose = IsOpen();
    });
    guitest::PostCommandEvent(Dlg(), cmd::kCheck);
    ASSERT_TRUE(RunLoopUntil([&] { return probe.m_bDone && !IsOpen(); }, 60000));
    // The window stayed while the run was on the stack, then went and saved.
    EXPECT_TRUE(openAfterClose);
    EXPECT_EQ(m_profile.GetString(L"Settings", L"Path"), WinPath("wide"));
}

// Checks the commands while idle, then inside a run, then on the toolbar once the run has ended.
TEST_F(MainWindowTest, OnlyViewAndHelpCommandsStayEnabledDuringARun)
{
    MakeWideTree(2000);
    Open();
    SetControls(WinPath("wide"), false, true);
    const unsigned always[] = {cmd::kViewToolbar, cmd::kViewStatusBar, cmd::kCustomizeToolbar, cmd::kHelpContents,
                               cmd::kHelpSearch};
    // Each of these is expected enabled while idle and disabled during a run.
    const unsigned idleOnly[] = {cmd::kCheck, cmd::kFindReplace, cmd::kExit, cmd::kEmptyRecent, cmd::kAdd,
                                 cmd::kOptions, cmd::kAbout};
    for (unsigned c : always) {
        EXPECT_TRUE(Dlg()->IsCommandEnabled(c)) << c;
    }
    for (unsigned c : idleOnly) {
        EXPECT_TRUE(Dlg()->IsCommandEnabled(c)) << c;
    }
    // The commands on the selected results need a selection.
    for (unsigned c : {cmd::kEdit, cmd::kDelete, cmd::kResolve}) {
        EXPECT_FALSE(Dlg()->IsCommandEnabled(c)) << c;
    }
    EXPECT_FALSE(Dlg()->IsCommandEnabled(cmd::kCopy)) << "an empty list has nothing to copy";

    // Pushed in array order, so the comparison below also checks that exactly the `always`
    // commands stayed enabled, and no idle-only ones.
    std::vector<unsigned> enabledDuringRun;
    bool toolEnabled = true;
    CRunProbe probe(Dlg(), [&] {
        for (unsigned c : always)
            if (Dlg()->IsCommandEnabled(c))
                enabledDuringRun.push_back(c);
        for (unsigned c : idleOnly)
            if (Dlg()->IsCommandEnabled(c))
                enabledDuringRun.push_back(c);
        // The toolbar follows the same rule when it is refreshed.
        Dlg()->GetToolBarCtrl()->UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
        toolEnabled = Dlg()->GetToolBarCtrl()->GetToolEnabled(WxCommandId(cmd::kCheck));
        // Stops the run from inside the probe, so the test does not wait for all 2000 files.
        Dlg()->GetRun().RequestStop();
    });
    guitest::PostCommandEvent(Dlg(), cmd::kCheck);
    ASSERT_TRUE(RunLoopUntil([&] { return probe.m_bDone && Dlg()->GetRun().IsIdle(); }, 60000));
    EXPECT_EQ(enabledDuringRun, std::vector<unsigned>(std::begin(always), std::end(always)));
    EXPECT_FALSE(toolEnabled);

    // The toolbar changes only when its UI is updated, so it is refreshed again before checking it
    // after the run.
    Dlg()->GetToolBarCtrl()->UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
    EXPECT_TRUE(Dlg()->GetToolBarCtrl()->GetToolEnabled(WxCommandId(cmd::kCheck)));
    EXPECT_TRUE(Dlg()->GetToolBarCtrl()->GetToolEnabled(WxCommandId(cmd::kOptions)));
    EXPECT_TRUE(Dlg()->GetToolBarCtrl()->GetToolEnabled(WxCommandId(cmd::kAbout)));
}

// The quoted /p and /o values give the path and the report file; the run writes the report and the
// window closes by itself.
TEST_F(MainWindowTest, CommandLineRunsACheckWritesTheReportAndCloses)
{
    MakeTree();
    const std::string report = m_tmp.HostPath("report.txt");
    const std::wstring cmdLine = L"/c /d /p\"" + WinPath("links") + L"\" /o\"" + WinPath() + L"report.txt\" /q";
    Open(cmdLine);
    ASSERT_TRUE(RunLoopUntil([this] { return !IsOpen(); }, 20000));

    std::ifstream in(report, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string written = text.str();
    // The report uses CRLF line ends, and each problem follows its file's line as it does in the
    // list.
    EXPECT_NE(written.find("bad.lnk\r\nFailed to load shortcut.\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("Found 4 files in 2 directories\r\n"), std::string::npos) << written;
    // No "output file was produced" box in a command-line run.
    EXPECT_TRUE(m_messages.empty());
    // Closing saved the settings, with the path the command line gave.
    EXPECT_EQ(m_profile.GetString(L"Settings", L"Path"), WinPath("links"));
}

// Built by hand instead of through Open, so a close handler can be bound before Show starts the
// command-line run.
TEST_F(MainWindowTest, CommandLineSearchRunsWithoutTheChangePathsDialog)
{
    m_tmp.WriteFile("urls/a.url", UrlFile("http://needle.example/"));
    m_tmp.WriteFile("urls/b.url", UrlFile("http://other.example/"));
    const std::wstring cmdLine = L"/s\"needle\" /p\"" + WinPath("urls") + L"\" /q";
    auto* dlg = new CPromptDlg(cmdLine);
    ASSERT_TRUE(dlg->Create());
    m_dlg = dlg;
    std::vector<std::wstring> lines;
    // The lines are read the moment the run's close arrives.
    dlg->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
        lines = Lines();
        event.Skip();
    });
    dlg->Show();
    ASSERT_TRUE(RunLoopUntil([this] { return !IsOpen(); }, 20000));
    ASSERT_FALSE(lines.empty());
    // Only a.url holds the search text, yet the summary still counts both files searched.
    EXPECT_TRUE(Contains(lines, LoadMessage(2100) + WinPath("urls") + L"a.url"));
    EXPECT_FALSE(Contains(lines, LoadMessage(2100) + WinPath("urls") + L"b.url"));
    EXPECT_EQ(lines.back(), L"Found 2 files in 1 directories");
}

// Asks for 200 by 150 pixels; the window refuses to shrink below 550 by 400.
TEST_F(MainWindowTest, WindowKeepsItsMinimumTrackingSize)
{
    Open();
    Dlg()->SetSize(200, 150);
    Settle();
    EXPECT_GE(Dlg()->GetSize().x, 550);
    EXPECT_GE(Dlg()->GetSize().y, 400);
}

// GetRight is x + width - 1, so client.x - GetRight() - 1 is the gap to the right edge: with a
// client width of 900, a button at 780 and 80 wide ends at 859, leaving 900 - 859 - 1 = 40, which
// is half of 80.
TEST_F(MainWindowTest, LayoutFollowsTheClientArea)
{
    Open();
    Dlg()->SetSize(900, 700);
    Settle();
    const wxSize client = Dlg()->GetPanel()->GetClientSize();
    const wxRect browse = Dlg()->GetBrowseButton()->GetRect();
    const wxRect path = Dlg()->GetPathBox()->GetRect();
    const wxRect list = Dlg()->GetResultsList()->GetRect();
    // The browse button: half its width from the right edge.
    EXPECT_EQ(client.x - browse.GetRight() - 1, browse.width / 2);
    // The path box: half a button's width left of the button.
    EXPECT_EQ(browse.x - path.GetRight() - 1, browse.width / 2);
    // The list: equal margins, down to a pixel above the status bar.
    EXPECT_EQ(client.x - list.GetRight() - 1, list.x);
    // The list ends one pixel above the bottom of the panel's client area while the status bar is
    // shown.
    EXPECT_EQ(list.GetBottom() + 1, client.y - 1);

    // Without the status bar the list reaches the bottom.
    Dlg()->ShowStatusBar(false);
    Settle();
    const wxSize client2 = Dlg()->GetPanel()->GetClientSize();
    EXPECT_GT(client2.y, client.y);
    // With the status bar hidden, the panel grows and the list fills it to the last pixel.
    EXPECT_EQ(Dlg()->GetResultsList()->GetRect().GetBottom() + 1, client2.y);
}

// Screen positions are compared so that a move of the whole panel counts; toggling twice must
// restore the layout exactly.
TEST_F(MainWindowTest, HidingTheToolbarMovesTheControlsUpByItsHeight)
{
    Open();
    Settle();
    const int toolbarHeight = Dlg()->GetToolBarCtrl()->GetSize().y;
    ASSERT_GT(toolbarHeight, 0);
    wxWindow* controls[] = {Dlg()->GetPathBox(), Dlg()->GetSubdirsBox(), Dlg()->GetShowAllBox(),
                            Dlg()->GetResultsLabel(), Dlg()->GetResultsList()};
    std::vector<int> before;
    for (wxWindow* w : controls)
        before.push_back(w->GetScreenPosition().y);

    SendCommand(Dlg(), cmd::kViewToolbar);
    Settle();
    EXPECT_FALSE(Dlg()->IsToolBarShown());
    EXPECT_FALSE(Dlg()->GetToolBarCtrl()->IsShown());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(controls[i]->GetScreenPosition().y, before[i] - toolbarHeight) << i;
    }

    SendCommand(Dlg(), cmd::kViewToolbar);
    Settle();
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(controls[i]->GetScreenPosition().y, before[i]) << i;
    }
}

// A Max Items Saved setting and the number of rows the path box drop-down should show for it.
struct DropCase {
    int maxItems;
    int rows;
};

class DropDownTest : public MainWindowTest, public ::testing::WithParamInterface<DropCase> {};

// Eight recent paths are stored, and the current path is a ninth entry; the cases expect 2 kept to
// give 3 rows, while 5 and 50 both give 6.
TEST_P(DropDownTest, PathBoxDropDownIsSizedForTheRecentPaths)
{
    m_profile.WriteInt(L"Options", L"Max Items Saved", GetParam().maxItems);
    for (int i = 1; i <= 8; ++i)
        m_profile.WriteString(L"Settings", L"Path" + std::to_wstring(i), L"C:\\P" + std::to_wstring(i) + L"\\");
    // The current path is not among them: one entry more than the count kept.
    m_profile.WriteString(L"Settings", L"Path", L"C:\\Current\\");
    Open();
    CPathCombo* box = Dlg()->GetPathBox();
    EXPECT_EQ(box->GetDroppedRows(), GetParam().rows);
    box->ShowPopup();
    Settle();
    ASSERT_TRUE(box->IsPopupShown());
    const int height = box->GetPopupWindow()->GetSize().y;
    // The popup may be up to 4 pixels taller than the rows it shows.
    EXPECT_LE(height, GetParam().rows * box->GetItemHeight() + 4);
    EXPECT_GE(height, GetParam().rows * box->GetItemHeight());
    box->Dismiss();
}

// Runs the drop-down test once per case.
INSTANTIATE_TEST_SUITE_P(MaxItems, DropDownTest,
                         ::testing::Values(DropCase{5, 6}, DropCase{50, 6}, DropCase{2, 3}));

TEST_F(MainWindowTest, MenuPromptsGoToTheStatusBarAndToolbarButtonsHaveTooltips)
{
    Open();
    // A menu highlight event with the command's id is enough to put its prompt into status field
    // 0.
    wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, WxCommandId(cmd::kCheck));
    highlight.SetEventObject(Dlg());
    Dlg()->GetEventHandler()->ProcessEvent(highlight);
    EXPECT_EQ(Dlg()->GetStatusBarCtrl()->GetStatusText(0),
              L"Check the shortcuts under the path for missing targets, folders and icons");

    CFsToolBar* toolbar = Dlg()->GetToolBarCtrl();
    EXPECT_EQ(toolbar->GetToolShortHelp(WxCommandId(cmd::kCheck)), L"Check Shortcuts");
    EXPECT_EQ(toolbar->GetToolShortHelp(WxCommandId(cmd::kAbout)), L"About Quorvel");
    EXPECT_EQ(toolbar->GetToolLongHelp(WxCommandId(cmd::kDelete)), L"Delete the selected shortcuts");
    // Every entry of the resource is there, in its order.
    EXPECT_EQ(toolbar->GetLayout(),
              (std::vector<unsigned>{cmd::kCheck, cmd::kFindReplace, cmd::kAdd, cmd::kEmptyRecent, 0, cmd::kEdit, 0,
                                     cmd::kDelete, cmd::kResolve, cmd::kOptions, cmd::kAbout}));
    EXPECT_EQ(toolbar->GetToolsCount(), 11u);
    // The menu carries the same prompts and the toolbar's pictures.
    wxMenuItem* item = Dlg()->GetMenuBar()->FindItem(WxCommandId(cmd::kCheck));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetHelp(), L"Check the shortcuts under the path for missing targets, folders and icons");
    EXPECT_TRUE(item->GetBitmap().IsOk());
}

// Checks the timer's existence and period only, not what it refreshes.
TEST_F(MainWindowTest, ToolbarRefreshTimerRunsEveryHalfSecond)
{
    Open();
    EXPECT_TRUE(Dlg()->GetRefreshTimer().IsRunning());
    EXPECT_EQ(Dlg()->GetRefreshTimer().GetInterval(), 500);
}

} // namespace
