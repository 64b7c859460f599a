// The options sheet driven from the main window: its pages, the colour popup, the
// include/exclude dialog and the drive table, and what each does to the program.
#include <gtest/gtest.h>

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/messages.h"
#include "enum/incexclrules_ui.h"
#include "mainwnd/pathcombo_ui.h"
#include "options/colorpalette_ui.h"
#include "options/colorpalette.h"
#include "options/drivetable_ui.h"
#include "options/genpage_ui.h"
#include "options/ignpage_ui.h"
#include "options/optsheet_ui.h"
#include "promptfixture.h"
#include "shortcut/shortcut.h"

namespace {

using guitest::RunLoopUntil;
using guitest::SendCommand;

// Steps run one after another while `start` runs (it opens a modal window, so the
// steps run inside its loop).  A step that returns false is tried again later (its
// window is not there yet).  A step may open a modal window itself: the next steps
// then run inside that one.  (Each step runs from the pending-event queue, not from
// the timer itself, whose callback the main loop would not enter again while a step
// is still inside it.)  Whatever is still open at the deadline is cancelled so that a
// failing test never hangs.
int ModalCount()
{
    int n = 0;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(w); dialog && dialog->IsModal())
            ++n;
    return n;
}

// Steps are taken by value because the timer lambda indexes them for the whole call. The timer
// only decides whether a step may run and queues it with CallAfter. Every lambda captures this
// frame's locals by reference, which is why the timer is stopped and the queue drained before
// returning.
void RunSteps(const std::function<void()>& start, std::vector<std::function<bool()>> steps, int timeoutMs = 15000)
{
    // next is the index of the step to run next. queued is true while a CallAfter is pending, so
    // the 20 ms timer never queues a second step before the first has started.
    std::size_t next = 0;
    bool queued = false;
    // The modal windows open when each running step began: the next step may start
    // only inside a modal window the running one opened, never inside a loop it runs
    // for a while itself (ending a modal window from there would end that loop).
    std::vector<int> running;
    // Fixed once for the whole run: a slow step uses up time for all the steps after it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // Past the deadline, the remaining steps are dropped by moving next to the end. Every
        // running modal dialog ends with wxID_CANCEL so that start() can return. This repeats on
        // each tick until the nested loops have unwound.
        if (std::chrono::steady_clock::now() > deadline) {
            if (next < steps.size())
                ADD_FAILURE() << "steps left undone: " << steps.size() - next;
            next = steps.size();
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<wxDialog*>(w); dialog && dialog->IsModal())
                    dialog->EndModal(wxID_CANCEL);
            return;
        }
        // The step running now is still busy in its own code unless the modal count has risen
        // above what it was when that step began. For example, a step that started with 1 modal
        // window (the sheet) and called Choose() lets the next step run once the popup makes the
        // count 2, inside the popup's loop.
        if (next >= steps.size() || queued || (!running.empty() && ModalCount() <= running.back()))
            return;
        queued = true;
        // The step itself runs from the pending-event queue. The timer callback only decides and
        // returns.
        wxTheApp->CallAfter([&] {
            queued = false;
            if (next >= steps.size())
                return;
            // The index is claimed before the step runs, so a step run nested inside it (through a
            // modal window it opened) takes the following indices.
            const std::size_t i = next++;
            // The count recorded here is what the timer compares against while this step is still
            // on the stack. It is popped as soon as the step returns.
            running.push_back(ModalCount());
            const bool done = steps[i]();
            running.pop_back();
            // A refused step is tried again only if no nested step advanced next meanwhile. If
            // steps ran inside a modal window it opened, they are not repeated.
            if (!done && next == i + 1)
                next = i;
        });
    });
    // The 20 ms polling interval: a waiting step is retried at most this often.
    timer.Start(20);
    // start usually opens a modal window and returns only when that window closes. By then the
    // steps have run inside its loop.
    start();
    // Steps queued but not yet run must not outlive this frame.
    RunLoopUntil([&] { return !queued; }, 2000);
    timer.Stop();
    // After a timeout, next was forced to the end, so the failure is reported only by the
    // ADD_FAILURE above.
    EXPECT_EQ(next, steps.size());
}

// Returns the first modal top-level window of type T, or nullptr. Steps return this as a bool to
// wait for a dialog to appear.
template <typename T>
T* OpenDialog()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<T*>(w); dialog && dialog->IsModal())
            return dialog;
    return nullptr;
}

// True once no window of the kind exists any more: its modal run has returned to
// whoever opened it, which has taken its result.
template <typename T>
bool Gone()
{
    // Unlike OpenDialog, a window of type T counts here whether or not it is modal.
    for (wxWindow* w : wxTopLevelWindows)
        if (dynamic_cast<T*>(w))
            return false;
    return true;
}

// Sends wxEVT_BUTTON straight to the button's handler instead of using the mouse, so the window
// needs neither focus nor a place on screen. A failed ASSERT returns only from Click; the calling
// step goes on.
void Click(wxWindow* parent, int id)
{
    wxWindow* button = parent->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// The whole screen as the user sees it.
void Screenshot(const char* name)
{
    // QV_SCREENSHOT_DIR is created with all its parents. Settle lets pending paints reach the
    // screen first. Without the import command at that path, no shot is taken and nothing fails.
    wxFileName::Mkdir(QV_SCREENSHOT_DIR, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    guitest::Settle(150);
    if (wxFileName::FileExists("/usr/bin/import"))
        wxExecute("/usr/bin/import -window root \"" + wxString(QV_SCREENSHOT_DIR) + "/" + name + "\"",
                  wxEXEC_SYNC | wxEXEC_NOEVENTS);
}

// Each test starts from a fresh shared palette and no colour chooser. The path namespace is reset
// after the base teardown, because the drive tests change that shared table.
class OptionsTest : public guitest::PromptFixture {
protected:
    void SetUp() override
    {
        PromptFixture::SetUp();
        CColorPalette::Shared().Reset();
        CColorBtnDlg::SetColourChooser({});
    }
    void TearDown() override
    {
        CColorBtnDlg::SetColourChooser({});
        PromptFixture::TearDown();
        CPathNamespace::Get().ResetToDefaults();
    }

    // The step put in front waits until the sheet exists and is modal, so the caller's first step
    // always runs inside the sheet's loop.
    void OpenOptions(std::vector<std::function<bool()>> steps)
    {
        steps.insert(steps.begin(), [] { return COptSheet::Current() && COptSheet::Current()->IsModal(); });
        RunSteps([this] { SendCommand(Dlg(), cmd::kOptions); }, std::move(steps));
    }
    // Dereferences Current() without a check, so it is usable only while the sheet is open, that
    // is, inside a step.
    static COptSheet& Sheet() { return *COptSheet::Current(); }
    static CGenPage& General() { return *Sheet().m_pageGeneral; }
    // Returns true even when validation keeps the sheet open, so the next step can check that it
    // did.
    static bool Ok()
    {
        Click(&Sheet(), wxID_OK);
        return true;
    }
    // Ends the modal run directly with wxID_CANCEL rather than through a button.
    static bool Cancel()
    {
        Sheet().EndModal(wxID_CANCEL);
        return true;
    }
};

TEST_F(OptionsTest, OkTakesEveryValueIntoTheWindowAndTheSettingsFile)
{
    Open();
    // ChangeValue sends no text event, so these values matter only through what the sheet reads on
    // OK.
    OpenOptions({[] {
                     EXPECT_EQ(Sheet().GetTitle(), "Options");
                     EXPECT_EQ(Sheet().GetBookCtrl()->GetPageCount(), 3u);
                     EXPECT_EQ(Sheet().FindWindow(wxID_APPLY), nullptr);
                     EXPECT_EQ(General().m_edtMaxItems->GetValue(), "5");
                     EXPECT_EQ(General().m_editMask->GetValue(), "*.lnk;*.url");
                     General().m_edtMaxItems->ChangeValue("12");
                     General().m_edtOutputFile->ChangeValue("Clipboard");
                     General().m_edtStartWith->ChangeValue("Link to ");
                     General().m_editMask->ChangeValue("*.lnk");
                     General().m_chkAppend->SetValue(true);
                     General().m_chkShowProgress->SetValue(true);
                     // The colours are set on the buttons directly, bypassing the popup.
                     General().m_btnFoundColor->m_color = 0x008000;
                     General().m_btnFileColor->m_color = 0x800080;
                     // The list typed with \n is expected back with \r\n both in the window and in
                     // the settings file.
                     Sheet().m_pageIgnore->m_edtIgnoreList->ChangeValue("D:\\\nE:\\old");
                     // Page 1 is the page left shown at OK; it is saved as Last Tab.
                     Sheet().GetBookCtrl()->SetSelection(1);
                     Screenshot("options_ignore.png");
                     return true;
                 },
                 Ok});
    // These references are read again after the second, cancelled sheet, to show it changed
    // nothing.
    const CProcessInfo& p = Dlg()->GetProcess();
    const CAppSettings& s = Dlg()->GetSettings();
    EXPECT_EQ(s.m_nMaxItems, 12);
    EXPECT_EQ(p.m_strOutputFile, L"Clipboard");
    EXPECT_EQ(s.m_strStartWith, L"Link to ");
    EXPECT_EQ(p.m_strMask, L"*.lnk");
    EXPECT_EQ(p.m_bAppend, 1);
    EXPECT_EQ(p.m_bShowProgress, 1);
    EXPECT_EQ(s.m_crString, 0x008000u);
    EXPECT_EQ(s.m_crFile, 0x800080u);
    EXPECT_EQ(Dlg()->GetRun().m_strIgnoreList, L"D:\\\r\nE:\\old");
    // The settings file holds them at once.
    EXPECT_EQ(m_profile.GetInt(L"Options", L"Max Items Saved", 0), 12);
    EXPECT_EQ(m_profile.GetString(L"Options", L"Output_File"), L"Clipboard");
    EXPECT_EQ(m_profile.GetString(L"Flags", L"Start With"), L"Link to ");
    EXPECT_EQ(m_profile.GetString(L"Options", L"Ignore List"), L"D:\\\r\nE:\\old");
    EXPECT_EQ(m_profile.GetString(L"Options", L"String Color"), std::to_wstring(0x008000));
    EXPECT_EQ(m_profile.GetString(L"Options", L"File Color"), std::to_wstring(0x800080));
    EXPECT_EQ(m_profile.GetInt(L"Settings", L"Last Tab", -1), 1);

    // Cancel keeps every value, but the sheet reopens on the page it closed on.
    OpenOptions({[] {
                     // Last Tab was saved as 1 by the first OK, so the sheet opens on page 1.
                     EXPECT_EQ(Sheet().GetBookCtrl()->GetSelection(), 1) << "opens on the page it closed on";
                     EXPECT_EQ(General().m_edtStartWith->GetValue(), "Link to ");
                     General().m_edtMaxItems->ChangeValue("30");
                     General().m_editMask->ChangeValue("*.url");
                     General().m_btnFileColor->m_color = 0;
                     Sheet().m_pageIgnore->m_edtIgnoreList->ChangeValue("");
                     Sheet().GetBookCtrl()->SetSelection(2);
                     return true;
                 },
                 Cancel});
    // Cancel discards every edit made in this step, but the page shown at closing is still saved:
    // 2.
    EXPECT_EQ(Dlg()->GetSettings().m_nMaxItems, 12);
    EXPECT_EQ(p.m_strMask, L"*.lnk");
    EXPECT_EQ(s.m_crFile, 0x800080u);
    EXPECT_EQ(Dlg()->GetRun().m_strIgnoreList, L"D:\\\r\nE:\\old");
    EXPECT_EQ(m_profile.GetInt(L"Settings", L"Last Tab", -1), 2);
}

TEST_F(OptionsTest, RecentPathCountOutsideFiveToFiftyKeepsTheSheetOpen)
{
    Open();
    std::vector<std::function<bool()>> steps;
    // Each bad value is entered on another page and followed by a check step. Ok returns true
    // though the sheet stays open, and validation brings back page 0. The messages come in order:
    // range, range, then the integer-only one for "x".
    for (const char* bad : {"4", "51", "x"}) {
        steps.push_back([bad] {
            Sheet().GetBookCtrl()->SetSelection(1);
            General().m_edtMaxItems->ChangeValue(bad);
            return Ok();
        });
        steps.push_back([] {
            EXPECT_TRUE(Sheet().IsModal()) << "the sheet stays open";
            EXPECT_EQ(Sheet().GetBookCtrl()->GetSelection(), 0) << "on the page with the field";
            return true;
        });
    }
    // The arrows and the arrow keys stop at 5 and 50.
    steps.push_back([] {
        // WXK_UP at "50" stays 50. WXK_DOWN at "5" stays 5, and at "6" goes to 5.
        CGenPage& page = General();
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_UP;
        page.m_edtMaxItems->ChangeValue("50");
        page.m_edtMaxItems->GetEventHandler()->ProcessEvent(key);
        EXPECT_EQ(page.m_edtMaxItems->GetValue(), "50");
        key.m_keyCode = WXK_DOWN;
        page.m_edtMaxItems->ChangeValue("5");
        page.m_edtMaxItems->GetEventHandler()->ProcessEvent(key);
        EXPECT_EQ(page.m_edtMaxItems->GetValue(), "5");
        page.m_edtMaxItems->ChangeValue("6");
        page.m_edtMaxItems->GetEventHandler()->ProcessEvent(key);
        EXPECT_EQ(page.m_edtMaxItems->GetValue(), "5");
        return true;
    });
    steps.push_back(Cancel);
    OpenOptions(steps);
    EXPECT_EQ(m_messages, (std::vector<std::wstring>{L"Enter an integer between 5 and 50.",
                                                     L"Enter an integer between 5 and 50.", L"Enter an integer."}));
    // The value from before the sheet, the "5" seen on opening, survives the cancelled sheet.
    EXPECT_EQ(Dlg()->GetSettings().m_nMaxItems, 5);
}

TEST_F(OptionsTest, FewerRecentPathsTrimTheList)
{
    // Eight recent paths are stored with a limit of 8. Lowering the limit to 6 on OK must cut both
    // the list and the path box.
    for (int i = 1; i <= 8; ++i)
        m_profile.WriteString(L"Settings", L"Path" + std::to_wstring(i), L"C:\\p" + std::to_wstring(i));
    m_profile.WriteInt(L"Options", L"Max Items Saved", 8);
    m_profile.WriteString(L"Settings", L"Path", L"C:\\p1");
    Open();
    ASSERT_EQ(Dlg()->GetRecentPaths().GetCount(), 8);
    OpenOptions({[] {
                     General().m_edtMaxItems->ChangeValue("6");
                     return Ok();
                 }});
    EXPECT_EQ(Dlg()->GetRecentPaths().GetCount(), 6);
    EXPECT_EQ(Dlg()->GetPathBox()->GetCount(), 6u);
}

// A colour chosen in the popup draws the next run's file lines.
TEST_F(OptionsTest, ColourChosenInThePopupColoursTheNextRun)
{
    // The shortcut's target does not exist, so a check lists it with a file line to draw. The
    // folder is made before Save writes into it.
    CShortcut link(WinPath("links") + L"gone.lnk", false);
    m_tmp.MakeDir("links");
    link.m_strTarget = WinPath("links") + L"missing.exe";
    link.m_bDirty = 1;
    ASSERT_EQ(link.Save(), 1);
    Open();
    OpenOptions({[] {
                     Sheet().GetBookCtrl()->SetSelection(0);
                     Screenshot("options_general.png");
                     // Opens the popup; the steps after it run inside it.
                     General().m_btnFileColor->Choose();
                     return true;
                 },
                 [] { return CColorBtnDlg::Current() && CColorBtnDlg::Current()->IsModal(); },
                 [] {
                     Screenshot("options_colour_popup.png");
                     // Picking a cell closes the popup; the next step waits for that.
                     CColorBtnDlg::Current()->OnCell(2);  // green, 0,128,0
                     return true;
                 },
                 [] {
                     // Returning false while the popup still exists makes RunSteps try this step
                     // again until the popup has closed.
                     if (CColorBtnDlg::Current())
                         return false;
                     EXPECT_EQ(General().m_btnFileColor->m_color, 0x008000u);
                     return Ok();
                 }});
    ASSERT_EQ(Dlg()->GetSettings().m_crFile, 0x008000u);

    // A check with the new colour fills the results list. Its rows are drawn into a white memory
    // bitmap, so the test does not depend on what the screen shows.
    Dlg()->GetPathBox()->ChangeValue(WinPath("links"));
    SendCommand(Dlg(), cmd::kCheck);
    CQVListBox* list = Dlg()->GetResultsList();
    ASSERT_GE(list->GetModel().GetCount(), 2);
    list->SyncRows();
    const wxSize size = list->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        list->DrawRows(dc, wxRect(size));
    }
    const wxImage image = bitmap.ConvertToImage();
    // The first row is the file line; its path is drawn in the chosen green.
    int green = 0;
    // Only the first row's height is scanned. Pixels count as green when red < 60, green > 90 and
    // blue < 60, which the chosen colour with green 128 meets. More than 20 must match to pass.
    for (int y = 0; y < list->GetItemHeight(); ++y)
        for (int x = 0; x < size.x; ++x)
            if (image.GetRed(x, y) < 60 && image.GetGreen(x, y) > 90 && image.GetBlue(x, y) < 60)
                ++green;
    EXPECT_GT(green, 20);
}

TEST_F(OptionsTest, PopupAgesTheRecentColoursAndOtherReplacesTheOldest)
{
    Open();
    const CColorPalette& palette = CColorPalette::Shared();
    // Stands in for the colour dialog of "Other...": it always reports 0x123456 as chosen.
    CColorBtnDlg::SetColourChooser([](std::uint32_t& colour) {
        colour = 0x123456;
        return true;
    });
    // Starts at -2, which no cell has, so a step that never ran does not pass.
    int focusedCell = -2;
    OpenOptions({[] {
                     General().m_btnFoundColor->Choose();
                     return true;
                 },
                 [] { return CColorBtnDlg::Current() != nullptr; },
                 [] {
                     CColorBtnDlg::Current()->OnCell(10);  // the oldest
                     return true;
                 },
                 [&] {
                     if (CColorBtnDlg::Current())
                         return false;
                     // Age 1 marks the cell used last. Every other cell grows one older.
                     EXPECT_EQ(palette.Age(10), 1);
                     EXPECT_EQ(palette.Age(9), 20) << "the cell that had 19 is now the oldest";
                     EXPECT_EQ(General().m_btnFoundColor->m_color, palette.Colour(10));
                     // "Other..." with a new colour overwrites the oldest cell.
                     General().m_btnFileColor->Choose();
                     return true;
                 },
                 [] { return CColorBtnDlg::Current() != nullptr; },
                 [] {
                     // This goes through the stubbed chooser. The new colour is written into cell
                     // 9, the cell the previous step left as the oldest.
                     Click(CColorBtnDlg::Current(), CColorBtnDlg::IDC_OTHER);
                     return true;
                 },
                 [&] {
                     if (CColorBtnDlg::Current())
                         return false;
                     EXPECT_EQ(palette.Colour(9), 0x123456u);
                     EXPECT_EQ(palette.Age(9), 1);
                     EXPECT_EQ(General().m_btnFileColor->m_color, 0x123456u);
                     // The other button's popup opens on the cell it chose last.
                     General().m_btnFoundColor->Choose();
                     return true;
                 },
                 [&] {
                     // The step waits for IsShown too, because GetSelected and key handling need
                     // the popup on screen.
                     CColorBtnDlg* popup = CColorBtnDlg::Current();
                     if (!popup || !popup->IsShown())
                         return false;
                     focusedCell = popup->GetSelected();
                     // Escape closes it without a change.
                     wxKeyEvent escape(wxEVT_CHAR_HOOK);
                     escape.m_keyCode = WXK_ESCAPE;
                     popup->GetEventHandler()->ProcessEvent(escape);
                     return true;
                 },
                 [] {
                     EXPECT_EQ(CColorBtnDlg::Current(), nullptr);
                     return Cancel();
                 }});
    // The found-colour button last chose cell 10, so its popup opened with that cell selected.
    EXPECT_EQ(focusedCell, 10);
}

// The popup under the real mouse: a click on a cell picks it, a click outside closes.
TEST_F(OptionsTest, PopupTakesClicksWhileItHoldsTheMouse)
{
    Open();
    wxUIActionSimulator sim;
    // Clicks the centre of the window's screen rectangle with the real mouse, which needs the
    // display.
    auto clickOn = [&sim](wxWindow* window) {
        const wxRect r = window->GetScreenRect();
        sim.MouseMove(r.GetLeft() + r.width / 2, r.GetTop() + r.height / 2);
        sim.MouseClick();
        return true;
    };
    std::uint32_t before = 0;
    OpenOptions({[&] {
                     Sheet().GetBookCtrl()->SetSelection(0);
                     // The sheet is placed at a known spot and given time to get there, so the
                     // screen rectangle read by clickOn is where the button really is.
                     Sheet().Move(100, 100);
                     guitest::Settle(100);
                     before = General().m_btnFoundColor->m_color;
                     return clickOn(General().m_btnFoundColor);
                 },
                 [] { return CColorBtnDlg::Current() && CColorBtnDlg::Current()->IsShown(); },
                 [&] {
                     guitest::Settle(100);
                     // A click far outside closes it, nothing chosen.
                     sim.MouseMove(1200, 1000);
                     sim.MouseClick();
                     return true;
                 },
                 [] { return CColorBtnDlg::Current() == nullptr; },
                 [&] {
                     EXPECT_EQ(General().m_btnFoundColor->m_color, before);
                     return clickOn(General().m_btnFoundColor);
                 },
                 [] { return CColorBtnDlg::Current() && CColorBtnDlg::Current()->IsShown(); },
                 [&] {
                     guitest::Settle(100);
                     // The cell control ids run from IDC_FIRST_CELL, so this is cell 16.
                     return clickOn(CColorBtnDlg::Current()->FindWindow(CColorBtnDlg::IDC_FIRST_CELL + 16));
                 },
                 [] { return CColorBtnDlg::Current() == nullptr; },
                 Cancel});
    // Cell 16 (blue) was used; the sheet was cancelled, so the window kept its colour.
    EXPECT_EQ(CColorPalette::Shared().Age(16), 1);
    // The palette is shared and updated as soon as a cell is picked. The window's colour changes
    // only through OK, and the sheet was cancelled.
    EXPECT_EQ(Dlg()->GetSettings().m_crString, before);
}

// The popup under the real keyboard while it holds the mouse (wx then sends the popup
// itself no key): the arrows and Enter pick a cell, Escape closes it unchanged.
TEST_F(OptionsTest, PopupTakesKeysWhileItHoldsTheMouse)
{
    Open();
    wxUIActionSimulator sim;
    auto openPopup = [] {
        General().m_btnFoundColor->Choose();
        return true;
    };
    // Real keys go to the window with the keyboard focus, a cell of the popup.
    auto pressOnCell = [&sim](int cell, std::vector<int> keys) {
        // The step is refused until the popup is shown and holds the mouse capture. It then raises
        // the popup and focuses the cell so that the simulated keys reach it.
        CColorBtnDlg* popup = CColorBtnDlg::Current();
        if (!popup || !popup->IsShown() || !popup->HasCapture())
            return false;
        popup->Raise();
        popup->FindWindow(CColorBtnDlg::IDC_FIRST_CELL + cell)->SetFocus();
        guitest::Settle(100);
        for (int key : keys)
            sim.Char(key);
        return true;
    };
    std::uint32_t before = 0;
    OpenOptions({[&] {
                     Sheet().GetBookCtrl()->SetSelection(0);
                     // The colour before the popup opened: Escape must leave it unchanged.
                     before = General().m_btnFoundColor->m_color;
                     return true;
                 },
                 openPopup, [&] { return pressOnCell(3, {WXK_ESCAPE}); },
                 [&] {
                     if (CColorBtnDlg::Current())
                         return false;
                     EXPECT_EQ(General().m_btnFoundColor->m_color, before);
                     return openPopup();
                 },
                 [&] { return pressOnCell(5, {WXK_DOWN, WXK_RETURN}); },
                 [] { return CColorBtnDlg::Current() == nullptr; }, Cancel});
    EXPECT_EQ(CColorPalette::Shared().Age(9), 1) << "the cell below cell 5 was used";
}

// The mask "*.lnk;*.url" opens as two list lines. The first is selected and fills the fields, so
// Up is disabled.
TEST_F(OptionsTest, MasksFromTheIncludeExcludeDialog)
{
    Open();
    OpenOptions({[] {
                     Sheet().GetBookCtrl()->SetSelection(0);
                     General().m_editMask->ChangeValue("*.lnk;*.url");
                     Click(General().m_editMask->GetParent(), CGenPage::IDC_EDIT_MASKS);
                     return true;
                 },
                 [] { return OpenDialog<CIncExclDlg>() != nullptr; },
                 [] {
                     CIncExclDlg& dlg = *OpenDialog<CIncExclDlg>();
                     auto* list = dynamic_cast<wxListBox*>(dlg.FindWindow(CIncExclDlg::IDC_LIST));
                     EXPECT_EQ(list->GetCount(), 2u);
                     EXPECT_EQ(list->GetSelection(), 0);
                     auto* files = dynamic_cast<wxTextCtrl*>(dlg.FindWindow(CIncExclDlg::IDC_FILES));
                     EXPECT_EQ(files->GetValue(), "*.lnk");
                     EXPECT_FALSE(dlg.FindWindow(CIncExclDlg::IDC_UP)->IsEnabled());
                     // Typing a directory chooses "Use match"; clearing it "All".
                     auto* dir = dynamic_cast<wxTextCtrl*>(dlg.FindWindow(CIncExclDlg::IDC_DIR_MATCH));
                     auto* useMatch = dynamic_cast<wxRadioButton*>(dlg.FindWindow(CIncExclDlg::IDC_USE_MATCH));
                     // SetValue, unlike ChangeValue, sends a text event. That event is what
                     // switches the radio buttons.
                     dir->SetValue("Temp");
                     EXPECT_TRUE(useMatch->GetValue());
                     dir->SetValue("");
                     EXPECT_FALSE(useMatch->GetValue());
                     // A new exclusion: any Temp folder and everything below it.
                     dir->SetValue("Temp");
                     dynamic_cast<wxRadioButton*>(dlg.FindWindow(CIncExclDlg::IDC_EXCLUDE))->SetValue(true);
                     dynamic_cast<wxCheckBox*>(dlg.FindWindow(CIncExclDlg::IDC_ANY_LEVELS))->SetValue(true);
                     dynamic_cast<wxCheckBox*>(dlg.FindWindow(CIncExclDlg::IDC_ALSO_SUBDIRS))->SetValue(true);
                     files->SetValue("*.*");
                     // The new rule is appended as the third line. The line the fields were read
                     // from is left as it was.
                     Click(&dlg, CIncExclDlg::IDC_ADD);
                     EXPECT_EQ(list->GetCount(), 3u);
                     EXPECT_EQ(list->GetString(2), "~\\*\\Temp\\*\\*.*");
                     EXPECT_EQ(list->GetString(0), "*.lnk") << "the line the fields came from is unchanged";
                     // The new rule moves from the third line to the second, and the fields still
                     // show it.
                     Click(&dlg, CIncExclDlg::IDC_UP);
                     EXPECT_EQ(list->GetString(1), "~\\*\\Temp\\*\\*.*");
                     // The moved rule is still the one shown.
                     EXPECT_EQ(dir->GetValue(), "\\Temp\\");
                     EXPECT_TRUE(useMatch->GetValue());
                     EXPECT_TRUE(dynamic_cast<wxRadioButton*>(dlg.FindWindow(CIncExclDlg::IDC_EXCLUDE))->GetValue());
                     EXPECT_TRUE(dynamic_cast<wxCheckBox*>(dlg.FindWindow(CIncExclDlg::IDC_ANY_LEVELS))->GetValue());
                     EXPECT_TRUE(dynamic_cast<wxCheckBox*>(dlg.FindWindow(CIncExclDlg::IDC_ALSO_SUBDIRS))->GetValue());
                     return true;
                 },
                 [] {
                     // Shot from the dialog's own loop, where it has painted its changes.
                     Screenshot("incexcl_dialog.png");
                     return true;
                 },
                 [] {
                     // OK goes to the dialog, not the sheet. The sheet's mask field takes the list
                     // joined with ';' in list order.
                     Click(OpenDialog<CIncExclDlg>(), wxID_OK);
                     return true;
                 },
                 [] {
                     // Waits until no CIncExclDlg is left, modal or not, before reading the field
                     // it filled.
                     if (!Gone<CIncExclDlg>())
                         return false;
                     EXPECT_EQ(General().m_editMask->GetValue(), "*.lnk;~\\*\\Temp\\*\\*.*;*.url");
                     // Cancel on the sheet: the window's masks stay.
                     return Cancel();
                 }});
    // The sheet was cancelled, so the program keeps the mask it had.
    EXPECT_EQ(Dlg()->GetProcess().m_strMask, L"*.lnk;*.url");
}

class DrivesTest : public OptionsTest {
protected:
    // Usable only inside steps, like Sheet().
    static CDrivesPage& Drives() { return *Sheet().m_pageDrives; }
};

TEST_F(DrivesTest, DriveAddedOnThePageServesTheNextCheck)
{
    // Before Q: is mapped, the check reports the shortcut's Q: target as not found.
    m_tmp.WriteFile("qdrive/target.txt", "x");
    m_tmp.MakeDir("links");
    CShortcut link(WinPath("links") + L"onq.lnk", false);
    link.m_strTarget = L"Q:\\target.txt";
    link.m_bDirty = 1;
    ASSERT_EQ(link.Save(), 1);
    Open();
    Dlg()->GetPathBox()->ChangeValue(WinPath("links"));
    SendCommand(Dlg(), cmd::kCheck);
    std::vector<std::wstring> lines = Lines();
    ASSERT_NE(std::find(lines.begin(), lines.end(), L"Target not found: Q:\\target.txt"), lines.end());

    // The host folder that the new Q: entry maps to. It is kept to compare with the settings file.
    const std::wstring qdir = wxString(m_tmp.HostPath("qdrive")).ToStdWstring();
    OpenOptions({[&] {
                     Sheet().GetBookCtrl()->SetSelection(2);
                     EXPECT_EQ(Drives().m_lstDrives->GetItemText(0), "Z:");
                     EXPECT_EQ(Drives().m_lstDrives->GetItemText(0, 2), "default");
                     // Commit's result is the step's result: if the entry were refused, the step
                     // would be retried until the deadline. The lowercase "q" is shown as "Q:" at
                     // the head of the table in the next step.
                     return Drives().Commit(false, -1, {L"q", qdir});
                 },
                 [] {
                     EXPECT_EQ(Drives().m_lstDrives->GetItemText(0), "Q:");
                     Screenshot("options_drives.png");
                     return Ok();
                 }});
    // No message box came up while the entry was added.
    EXPECT_TRUE(m_messages.empty());
    EXPECT_TRUE(CPathNamespace::Get().IsDriveMapped(L'Q'));
    EXPECT_EQ(m_profile.GetString(L"Drives", L"Q"), qdir);
    SendCommand(Dlg(), cmd::kCheck);
    lines = Lines();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), L"Target not found: Q:\\target.txt"), lines.end());
}

TEST_F(DrivesTest, RemovedDefaultStaysRemovedAfterARestart)
{
    Open();
    OpenOptions({[] {
                     // Row 0 is Z:, the only entry in the table, so the list ends empty.
                     Drives().Remove(false, 0);  // Z:, the only default here
                     EXPECT_EQ(Drives().m_lstDrives->GetItemCount(), 0);
                     return Ok();
                 }});
    EXPECT_FALSE(CPathNamespace::Get().IsDriveMapped(L'Z'));
    CloseNow();

    // The next start maps the defaults, then reads the saved tables.
    CPathNamespace::Get().ResetToDefaults();
    CPathNamespace::Get().LoadFrom(m_profile);
    EXPECT_FALSE(CPathNamespace::Get().IsDriveMapped(L'Z'));
    Open();
    OpenOptions({[] {
                     EXPECT_EQ(Drives().m_lstDrives->GetItemCount(), 0);
                     // Restore brings the default Z: back into the table, and OK maps it again.
                     Click(&Drives(), CDrivesPage::IDC_RESTORE);
                     EXPECT_EQ(Drives().m_lstDrives->GetItemText(0), "Z:");
                     return Ok();
                 }});
    EXPECT_TRUE(CPathNamespace::Get().IsDriveMapped(L'Z'));
}

TEST_F(DrivesTest, BadEntriesAreRefusedWithTheirMessage)
{
    m_tmp.MakeDir("d");
    const std::wstring dir = wxString(m_tmp.HostPath("d")).ToStdWstring();
    Open();
    OpenOptions({[&] {
                     // Each refused commit leaves one message: a drive already in the table, a
                     // folder that does not exist, and a share whose name is not accepted.
                     EXPECT_FALSE(Drives().Commit(false, -1, {L"Z:", dir}));
                     EXPECT_FALSE(Drives().Commit(false, -1, {L"D:", dir + L"/nowhere"}));
                     EXPECT_FALSE(Drives().Commit(true, -1, {L"\\\\share", dir}));
                     Sheet().GetBookCtrl()->SetSelection(2);
                     // Through the entry dialog: a refused entry keeps it open.
                     Click(&Drives(), CDrivesPage::IDC_ADD_SHARE);
                     return true;
                 },
                 [] { return OpenDialog<CDriveEntryDlg>() != nullptr; },
                 [&] {
                     CDriveEntryDlg& entry = *OpenDialog<CDriveEntryDlg>();
                     entry.m_edtName->ChangeValue("nas\\media");
                     entry.m_edtFolder->ChangeValue(wxString(dir));
                     // The first OK is refused with the same share message as before, and the
                     // entry dialog stays open. The second name, with leading backslashes, is
                     // taken.
                     Click(&entry, wxID_OK);
                     EXPECT_TRUE(entry.IsModal());
                     entry.m_edtName->ChangeValue("\\\\nas\\media");
                     Click(&entry, wxID_OK);
                     return true;
                 },
                 [] {
                     if (!Gone<CDriveEntryDlg>())
                         return false;
                     EXPECT_EQ(Drives().m_lstShares->GetItemText(0), "\\\\nas\\media");
                     return Ok();
                 }});
    // Three messages come from the direct commits and one from the entry dialog's refused OK.
    ASSERT_EQ(m_messages.size(), 4u);
    EXPECT_EQ(m_messages[0], L"The drive Z: is already in the table.");
    EXPECT_EQ(m_messages[1], L"The folder \"" + dir + L"/nowhere\" does not exist.");
    EXPECT_EQ(m_messages[2].rfind(L"A share is named", 0), 0u);
    EXPECT_EQ(m_messages[3], m_messages[2]);
    // The share is filed under its server "nas".
    EXPECT_EQ(CPathNamespace::Get().SharesOfServer(L"nas"), std::vector<std::wstring>{L"\\\\nas\\media"});
    // Shown again as it was typed.
    OpenOptions({[] {
                     // A reopened sheet lists the share just as it was typed.
                     EXPECT_EQ(Drives().m_lstShares->GetItemText(0), "\\\\nas\\media");
                     return Cancel();
                 }});
}

} // namespace
