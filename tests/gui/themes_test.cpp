// The window as light and dark themes and a screen at 200 % show it.  GTK takes its
// theme and scale when it starts, so each case runs this suite again in a child with
// GTK_THEME and GDK_SCALE set (the inner cases are disabled in an ordinary run), and
// the child's standard error is read for GTK and GLib warnings.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/clntdata.h>
#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/appresources_ui.h"
#include "app/helpbook_ui.h"
#include "app/messages.h"
#include "controls/abouttext_ui.h"
#include "controls/bigicon_ui.h"
#include "controls/toolbarcustomize_ui.h"
#include "controls/fstoolbar_ui.h"
#include "enum/progressdlg_ui.h"
#include "journal/runjournal.h"
#include "mainwnd/pathcombo_ui.h"
#include "mainwnd/undolastrun_ui.h"
#include "options/colorpalette_ui.h"
#include "options/optsheet_ui.h"
#include "platform/winfile.h"
#include "platform/wstrings.h"
#include "promptfixture.h"
#include "results/contrast.h"
#include "results/linelayout.h"
#include "results/markup.h"
#include "results/repldlg_ui.h"
#include "shortcut/chgdlg_ui.h"
#include "shortcut/shortcut.h"
#include "shortcut/shtpropvalues_ui.h"
#include "support/childproc.h"

namespace {

using guitest::DriveModal;
using guitest::RunLoopUntil;
using guitest::SendCommand;
using guitest::Settle;

// ---------------------------------------------------------------- the outer cases

struct CThemedRun {
    bool passed = false;
    std::string output;
    std::vector<std::string> warnings;  // GTK, GDK and GLib warnings and criticals
};

std::string SelfPath()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// Runs DISABLED_ThemedWindow.<name> in a child under `theme` at `scale`; its
// screenshots get the names "<light|dark>[_x2]_<what>.png".
CThemedRun RunThemed(const std::string& name, const std::string& theme, int scale)
{
    const std::string tag = std::string(theme.find(":dark") != std::string::npos ? "dark" : "light") +
                            (scale > 1 ? "_x" + std::to_string(scale) : "");
    const std::vector<std::string> argv = {"/usr/bin/env",
                                           "GTK_THEME=" + theme,
                                           "GDK_SCALE=" + std::to_string(scale),
                                           "QV_SHOT_TAG=" + tag,
                                           SelfPath(),
                                           "--gtest_also_run_disabled_tests",
                                           "--gtest_filter=DISABLED_ThemedWindow." + name};
    const CChildResult child = RunProgram(argv, std::chrono::seconds(240));
    CThemedRun run;
    run.output = child.output;
    run.passed = child.finished && child.status == 0 && child.output.find("[  PASSED  ] 1 test") != std::string::npos;
    static const std::regex warning(R"((Gtk|Gdk|GLib[-A-Za-z]*|GdkPixbuf|Pango)-(WARNING|CRITICAL))");
    std::istringstream lines(child.output);
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, warning))
            run.warnings.push_back(line);
    return run;
}

const char* const kLight = "Adwaita";
const char* const kDark = "Adwaita:dark";

struct CThemeCase {
    const char* theme;
    int scale;
};
const CThemeCase kThemeCases[] = {{kLight, 1}, {kDark, 1}, {kLight, 2}, {kDark, 2}};

void ExpectCleanRun(const std::string& name, const CThemeCase& c)
{
    SCOPED_TRACE(testing::Message() << name << " under " << c.theme << " at scale " << c.scale);
    const CThemedRun run = RunThemed(name, c.theme, c.scale);
    EXPECT_TRUE(run.passed) << run.output;
    EXPECT_TRUE(run.warnings.empty()) << run.warnings.size() << " warning(s), the first: " << run.warnings.front();
    // The measured figures stay in the test log.
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("measured:", 0) == 0)
            std::cout << c.theme << " x" << c.scale << " " << line << "\n";
}

TEST(Themes, CheckResultsAreReadableSelectedOrNot)
{
    // At 200 % the click that selects the line misses it (the simulated pointer works in
    // unscaled pixels); the measurement runs at 100 % until that is mended.
    for (const CThemeCase& c : kThemeCases) {
        if (c.scale == 1)
            ExpectCleanRun("CheckResults", c);
    }
}

TEST(Themes, EveryDialogOpensWithoutWarnings)
{
    for (const CThemeCase& c : kThemeCases)
        ExpectCleanRun("EveryDialog", c);
}

// The help window as a frame beside the main window and as a modal dialog over a
// dialog: its lists come to the screen with room for their scroll bars.
TEST(Themes, HelpWindowOpensWithoutWarnings)
{
    for (const CThemeCase& c : kThemeCases)
        ExpectCleanRun("HelpWindow", c);
}

// ---------------------------------------------------------------- helpers of the inner cases

std::string ShotTag()
{
    const char* tag = std::getenv("QV_SHOT_TAG");
    return tag ? tag : "plain";
}

// The screen in its own pixels (twice the window's units at 200 %).
wxImage GrabScreen()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const wxString file = wxFileName::CreateTempFileName("qvshot");
    const wxString png = file + ".png";
    wxImage screen;
    if (wxExecute("/usr/bin/import -window root \"" + png + "\"", wxEXEC_SYNC | wxEXEC_NOEVENTS) == 0)
        screen.LoadFile(png, wxBITMAP_TYPE_PNG);
    wxRemoveFile(png);
    wxRemoveFile(file);
    return screen;
}

wxRect ToScreenPixels(const wxRect& rect, double scale)
{
    return wxRect(wxRound(rect.x * scale), wxRound(rect.y * scale), wxRound(rect.width * scale),
                  wxRound(rect.height * scale));
}

// `rect` (screen coordinates in window units) as the screen shows it, saved under the
// build's screenshot folder as "<tag>_<name>.png".
wxImage ShotOf(const wxRect& rect, double scale, const std::string& name)
{
    Settle(300);
    const wxImage screen = GrabScreen();
    if (!screen.IsOk())
        return screen;
    const wxImage part = screen.GetSubImage(ToScreenPixels(rect, scale).Intersect(wxRect(screen.GetSize())));
    wxFileName::Mkdir(QV_SCREENSHOT_DIR, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    part.SaveFile(wxString(QV_SCREENSHOT_DIR) + "/" + ShotTag() + "_" + name + ".png", wxBITMAP_TYPE_PNG);
    return part;
}

wxImage ShotOfWindow(wxWindow* window, const std::string& name)
{
    window->Refresh();
    window->Update();
    return ShotOf(window->GetScreenRect(), window->GetContentScaleFactor(), name);
}

CRgb PixelAt(const wxImage& image, int x, int y)
{
    return CRgb{image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

// The commonest colour of a part of the image: a text row's background.
CRgb CommonestColour(const wxImage& image, const wxRect& rect)
{
    std::map<std::uint32_t, int> counts;
    for (int y = rect.y; y < rect.GetBottom() + 1; ++y)
        for (int x = rect.x; x < rect.GetRight() + 1; ++x)
            ++counts[ColorRefFromRgb(PixelAt(image, x, y))];
    std::uint32_t best = 0;
    int most = -1;
    for (const auto& [colour, count] : counts)
        if (count > most) {
            most = count;
            best = colour;
        }
    return RgbFromColorRef(best);
}

// The highest contrast any pixel of `rect` has against `back`: the text's own colour
// (its anti-aliased edges lie between that colour and the background).
double TextContrast(const wxImage& image, const wxRect& rect, const CRgb& back)
{
    double best = 1.0;
    for (int y = rect.y; y < rect.GetBottom() + 1; ++y)
        for (int x = rect.x; x < rect.GetRight() + 1; ++x)
            best = std::max(best, ContrastRatio(PixelAt(image, x, y), back));
    return best;
}

class DISABLED_ThemedWindow : public guitest::PromptFixture {
protected:
    // links/goneN.lnk: shortcuts whose targets are missing (a file line, then a hit line
    // with the missing path as found text).
    void MakeBrokenLinks(int count)
    {
        m_tmp.MakeDir("links");
        for (int i = 0; i < count; ++i) {
            CShortcut link(WinPath("links") + L"gone" + std::to_wstring(i) + L".lnk", false);
            link.m_strTarget = WinPath("links") + L"missing" + std::to_wstring(i) + L".exe";
            link.m_bDirty = 1;
            ASSERT_EQ(link.Save(), 1);
        }
    }

    void CheckLinks()
    {
        Dlg()->GetPathBox()->ChangeValue(WinPath("links"));
        SendCommand(Dlg(), cmd::kCheck);
        Settle(100);
    }

    // A real click in the middle of the client point `at` of `window`.
    static void ClickAt(wxWindow* window, const wxPoint& at)
    {
        // The simulator takes the window's units and scales them itself.
        const wxPoint screen = window->ClientToScreen(at);
        wxUIActionSimulator sim;
        sim.MouseMove(screen);
        Settle(50);
        sim.MouseClick();
    }
};

// ---------------------------------------------------------------- the inner cases

// A Check with one line selected by a click; every run of text in the list (file paths,
// found text, plain text) measured against its row's background on the screen.
TEST_F(DISABLED_ThemedWindow, CheckResults)
{
    MakeBrokenLinks(4);
    Open();
    Dlg()->Move(0, 0);
    CheckLinks();
    CSearchListBox* list = Dlg()->GetResultsList();
    const std::wstring fileLabel = LoadMessage(2100);
    int fileLine = -1;
    for (int i = 0; i < list->GetCount() && fileLine < 0; ++i) {
        std::wstring text = list->GetModel().GetText(i);
        list->GetModel().ToPlainText(text);
        if (text.rfind(fileLabel, 0) == 0)
            fileLine = i;
    }
    ASSERT_GE(fileLine, 0);
    const int height = list->GetItemHeight();
    ClickAt(list, wxPoint(list->GetMargin() + 40, (fileLine - list->GetTopIndex()) * height + height / 2));
    ASSERT_TRUE(RunLoopUntil([&] { return list->GetSel(fileLine); }, 5000));
    ShotOfWindow(Dlg(), "mainwindow");

    const double scale = list->GetContentScaleFactor();
    const wxRect client(list->ClientToScreen(wxPoint(0, 0)), list->GetClientSize());
    const wxImage shot = ShotOf(client, scale, "results");
    ASSERT_TRUE(shot.IsOk());

    wxClientDC dc(list);
    dc.SetFont(list->GetFont());
    int selectedRuns = 0, fileRuns = 0, foundRuns = 0;
    double lowest = 21.0;
    for (int i = list->GetTopIndex(); i < list->GetCount() && (i - list->GetTopIndex()) * height < client.height;
         ++i) {
        const int top = (i - list->GetTopIndex()) * height;
        const wxRect row = ToScreenPixels(wxRect(0, top, client.width, height), scale).Intersect(wxRect(shot.GetSize()));
        const CRgb back = CommonestColour(shot, row);
        const CLineLayout layout = LayoutLine(list->GetModel().GetText(i));
        int x = list->GetMargin() - list->GetHScrollPos();
        for (const CLineRun& run : layout.m_runs) {
            x += run.m_nGap;
            const wxString text(run.m_strText);
            const int width = dc.GetTextExtent(text).x;
            // Inside the row, clear of its edges where the focus mark runs.
            const wxRect area =
                ToScreenPixels(wxRect(x + 1, top + 2, width - 2, height - 4), scale).Intersect(row);
            x += width;
            if (wxString(text).Trim().empty() || area.IsEmpty())
                continue;
            const double contrast = TextContrast(shot, area, back);
            const bool selected = list->GetSel(i);
            const char* kind = run.m_colour == ERunColour::File    ? "file"
                               : run.m_colour == ERunColour::Found ? "found"
                                                                   : "plain";
            EXPECT_GE(contrast, kTextContrast) << "line " << i << (selected ? " (selected) " : " ") << kind
                                               << " text \"" << text << "\"";
            std::cout << "measured: line " << i << (selected ? " selected " : " ") << kind << " " << contrast << "\n";
            lowest = std::min(lowest, contrast);
            selectedRuns += selected ? 1 : 0;
            fileRuns += !selected && run.m_colour == ERunColour::File ? 1 : 0;
            foundRuns += !selected && run.m_colour == ERunColour::Found ? 1 : 0;
        }
    }
    std::cout << "measured: lowest contrast " << lowest << "\n";
    EXPECT_GT(selectedRuns, 0);
    EXPECT_GT(fileRuns, 0);
    EXPECT_GT(foundRuns, 0);
}

// Opens the dialogs one after the other (a screenshot of each) and closes them.
TEST_F(DISABLED_ThemedWindow, EveryDialog)
{
#ifdef QV_PROGRAM_DIR
    SetAppDataDir(QV_PROGRAM_DIR);
#endif
    MakeBrokenLinks(2);
    Open();
    Dlg()->Move(0, 0);
    CheckLinks();
    ShotOfWindow(Dlg(), "mainwindow_after_check");

    // The toolbar and menu pictures are drawn for the screen's own pixels (32 for a
    // 16-pixel button at 200 %), not stretched from smaller ones.
    CFsToolBar* toolbar = Dlg()->GetToolBarCtrl();
    const double scale = toolbar->GetContentScaleFactor();
    for (unsigned command : toolbar->GetLayout()) {
        if (command == 0)
            continue;
        const wxToolBarToolBase* tool = toolbar->FindById(WxCommandId(command));
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetNormalBitmapBundle().GetBitmapFor(toolbar).GetWidth(),
                  wxRound(toolbar->GetToolBitmapSize().x * scale))
            << command;
        wxMenuItem* item = Dlg()->GetMenuBar()->FindItem(WxCommandId(command));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetBitmapBundle().GetBitmapFor(Dlg()).GetWidth(), wxRound(16 * scale)) << command;
    }
    ShotOf(toolbar->GetScreenRect(), scale, "toolbar");

    EXPECT_TRUE(DriveModal<CAboutBox>([this] { SendCommand(Dlg(), cmd::kAbout); },
                                      [](CAboutBox& dlg) { ShotOfWindow(&dlg, "about"); }, wxID_OK));
    EXPECT_TRUE(DriveModal<COptSheet>([this] { SendCommand(Dlg(), cmd::kOptions); },
                                      [](COptSheet& dlg) {
                                          for (std::size_t page = 0; page < dlg.GetBookCtrl()->GetPageCount();
                                               ++page) {
                                              dlg.GetBookCtrl()->SetSelection(page);
                                              ShotOfWindow(&dlg, "options" + std::to_string(page));
                                          }
                                      },
                                      wxID_CANCEL));
    EXPECT_TRUE(DriveModal<CCustomizeToolbarDlg>([this] { SendCommand(Dlg(), cmd::kCustomizeToolbar); },
                                                 [](CCustomizeToolbarDlg& dlg) { ShotOfWindow(&dlg, "customize"); },
                                                 wxID_CLOSE));
    EXPECT_TRUE(DriveModal<CShtProp>([this] { SendCommand(Dlg(), cmd::kAdd); },
                                     [](CShtProp& dlg) { ShotOfWindow(&dlg, "add_shortcut"); }, wxID_CANCEL));
    EXPECT_TRUE(DriveModal<CChgDlg>([this] { SendCommand(Dlg(), cmd::kFindReplace); },
                                    [](CChgDlg& dlg) { ShotOfWindow(&dlg, "change_paths"); }, wxID_CANCEL));
    // The properties of a shortcut the Check found.
    Dlg()->GetResultsList()->GetModel().SetSel(0, true);
    EXPECT_TRUE(DriveModal<CShtProp>([this] { SendCommand(Dlg(), cmd::kEdit); },
                                     [](CShtProp& dlg) { ShotOfWindow(&dlg, "shortcut_properties"); }, wxID_CANCEL));
    {
        const std::wstring mark = std::wstring(MARK_FOUND_BEGIN);
        const std::wstring end = std::wstring(MARK_FOUND_END);
        CReplDlg dlg(L"Changed target:  " + mark + L"D:\\Programs\\New Suite\\app.exe" + end, Dlg());
        dlg.m_strFile = WinPath("links") + L"gone0.lnk";
        dlg.m_strCurrent = L"Found target:  " + mark + L"C:\\Programs\\Old Suite\\app.exe" + end;
        EXPECT_TRUE(DriveModal<CReplDlg>([&] { dlg.DoModal(); },
                                         [](CReplDlg& d) { ShotOfWindow(&d, "replace_confirmation"); }, wxID_CANCEL));
    }
    {
        // A run to undo, of two files.
        m_tmp.MakeDir("undo");
        for (const char* name : {"first.lnk", "second.lnk"})
            m_tmp.WriteFile(std::string("undo/") + name, std::string("one"));
        {
            CJournalledRun run("Replace: " + WideToUtf8(WinPath("undo")));
            for (const char* name : {"first.lnk", "second.lnk"})
                ASSERT_EQ(WriteFileAtomic(WinPath("undo") + Utf8ToWide(name), std::vector<std::uint8_t>{'t', 'w', 'o'}),
                          S_OK);
        }
        EXPECT_TRUE(DriveModal<CUndoLastRunDlg>([this] { SendCommand(Dlg(), cmd::kUndoLastRun); },
                                                [](CUndoLastRunDlg& dlg) { ShotOfWindow(&dlg, "undo_last_run"); },
                                                wxID_CANCEL));
    }
    {
        IProgressWindow* self = nullptr;
        int cancel = 0;
        auto* progress = new CProgressDlg(&self, 200, &cancel, 2305, Dlg());
        self = progress;
        progress->SetFileText(WinPath("links") + L"gone0.lnk");
        progress->SetPos(80);
        progress->Show();
        Settle(300);
        ShotOfWindow(progress, "progress");
        if (self)
            progress->DestroyWindow();
    }

    // The colour popup, over a button of its own.
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "colour", wxPoint(40, 40), wxSize(200, 120));
        auto* button = new CColorBtn(frame, wxID_ANY, "Colour", wxPoint(10, 10), wxSize(80, 30));
        frame->Show();
        Settle(100);
        EXPECT_TRUE(DriveModal<CColorBtnDlg>([button] { button->Choose(); },
                                             [](CColorBtnDlg& dlg) { ShotOfWindow(&dlg, "colour_popup"); },
                                             wxID_CANCEL));
        frame->Destroy();
    }

    SetAppDataDir(wxString());
}

// The help book: beside the main window, and over a dialog (then modal).
TEST_F(DISABLED_ThemedWindow, HelpWindow)
{
#ifdef QV_PROGRAM_DIR
    SetAppDataDir(QV_PROGRAM_DIR);
#endif
    Open();
    Dlg()->Move(0, 0);
    ASSERT_TRUE(HelpBook().DisplayContents());
    wxWindow* help = nullptr;
    ASSERT_TRUE(RunLoopUntil(
        [&] {
            wxHtmlHelpController* controller = HelpBook().Controller();
            help = controller ? controller->GetFrame() : nullptr;
            return help && help->IsShown();
        },
        5000));
    ShotOfWindow(help, "help");
    HelpBook().Close();
    Settle(100);
    bool helpShown = false;
    EXPECT_TRUE(DriveModal<CChgDlg>([this] { SendCommand(Dlg(), cmd::kFindReplace); },
                                    [&](CChgDlg& dlg) {
                                        wxTimer look;
                                        look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
                                            wxHtmlHelpController* controller = HelpBook().Controller();
                                            wxHtmlHelpWindow* window =
                                                controller ? controller->GetHelpWindow() : nullptr;
                                            wxWindow* frame = window ? wxGetTopLevelParent(window) : nullptr;
                                            if (helpShown || !frame || !frame->IsShown())
                                                return;
                                            helpShown = true;
                                            ShotOfWindow(frame, "help_over_dialog");
                                            HelpBook().Close();
                                        });
                                        look.Start(50);
                                        HelpBook().WinHelp(help::kChangePaths, help::kHelpContext, &dlg);
                                        look.Stop();
                                    },
                                    wxID_CANCEL));
    EXPECT_TRUE(helpShown);
    Settle(100);
    SetAppDataDir(wxString());
}

}  // namespace
