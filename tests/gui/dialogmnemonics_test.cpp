// Alt+letter in every window, pressed for real under openbox: a table of the windows
// and their letters.  No letter names two controls of one window (GTK's stock OK and
// Cancel carry none), each letter moves the focus to its control, and a letter that
// only one check box has ticks it, as the dialog manager does.
#include <gtest/gtest.h>

#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "controls/abouttext_ui.h"
#include "controls/toolbarcustomize_ui.h"
#include "controls/dialogmnemonics_ui.h"
#include "enum/incexclrules_ui.h"
#include "enum/progressdlg_ui.h"
#include "mainwnd/undolastrun.h"
#include "mainwnd/undolastrun_ui.h"
#include "modalanswer.h"
#include "openboxfixture.h"
#include "options/drivetable_ui.h"
#include "options/genpage_ui.h"
#include "options/optsheet_ui.h"
#include "results/repldlg_ui.h"
#include "shortcut/chgdlg_ui.h"
#include "shortcut/icondlg_ui.h"
#include "shortcut/shtpropvalues_ui.h"

using namespace guitest;

namespace {

// How CheckWindow treats the letter after Alt+letter is sent; entries with Skip still count in the
// set comparison.
enum class EPress {
    Focus,   // the focus goes to the control, nothing else happens
    Toggle,  // the focus goes to the check box, which changes its state
    Skip,    // not pressed here: its button opens another window or acts on files
    Ends,    // pressed last: the dialog ends with its answer
};

// One row of a window's table: the lower-case key pressed with Alt, the id the control is found
// by, and how the press is judged.
struct CLetter {
    char key;
    int id;  // the control the letter names
    EPress press;
};

// The focus counts as on `control` when it is that window or any window inside it, as in a
// composite control whose inner editor holds the focus.
bool HasFocus(wxWindow* control)
{
    wxWindow* focus = wxWindow::FindFocus();
    return focus && (focus == control || control->IsDescendant(focus));
}

// Each test starts with the main prompt window open, unless the fixture has already marked the
// test skipped.
class MnemonicTableTest : public OpenboxPromptFixture {
protected:
    void SetUp() override
    {
        OpenboxPromptFixture::SetUp();
        if (IsSkipped())
            return;
        Open();
    }

    // `window` is on the screen with the focus.  With `letters` empty only the clashes
    // are looked at; otherwise the table names every letter the window has.
    void CheckWindow(wxTopLevelWindow& window, const std::vector<CLetter>& letters, bool complete = true)
    {
        // First, no two controls of the window may share a letter: the list of clashes must be
        // empty.
        EXPECT_EQ(MnemonicClashes(&window), std::vector<std::wstring>());
        if (!complete)
            return;
        // The letters found on the window and those in the table are compared as sets; each key is
        // upper-cased, so 'p' in the table counts as P.
        std::set<wchar_t> have, listed;
        for (wxWindow* control : MnemonicWindows(&window))
            if (const wchar_t letter = WindowMnemonic(control))
                have.insert(letter);
        for (const CLetter& letter : letters)
            listed.insert(static_cast<wchar_t>(std::toupper(letter.key)));
        EXPECT_EQ(have, listed);
        // Simulated keys go to the active window, so the presses wait up to 5 s until the window
        // is active.
        ASSERT_TRUE(RunLoopUntil([&] { return window.IsActive(); }, 5000)) << "the window never got the focus";
        for (const CLetter& letter : letters) {
            if (letter.press == EPress::Skip)
                continue;
            SCOPED_TRACE(std::string("Alt+") + letter.key);
            // FindWindow searches the window's children by id; a null result stops the test.
            wxWindow* control = window.FindWindow(letter.id);
            ASSERT_NE(control, nullptr);
            auto* box = dynamic_cast<wxCheckBox*>(control);
            // The check box state is read before the key is sent; for any other control the value
            // is never used.
            const wxCheckBoxState before = box ? box->Get3StateValue() : wxCHK_UNCHECKED;
            m_sim.Char(letter.key, wxMOD_ALT);
            // An Ends letter returns as soon as the modal loop stops, so any rows after it are
            // never pressed; that is why such a letter goes last.
            if (letter.press == EPress::Ends) {
                EXPECT_TRUE(RunLoopUntil([&] { return !static_cast<wxDialog&>(window).IsModal(); }, 3000));
                return;
            }
            EXPECT_TRUE(RunLoopUntil([&] { return HasFocus(control); }, 3000));
            // A short settle lets the events that follow the key run before the check box state is
            // read.
            Settle(50);
            if (box) {
                // A Focus letter on a check box must leave its state unchanged, and a Toggle
                // letter must change it.
                EXPECT_EQ(box->Get3StateValue() != before, letter.press == EPress::Toggle);
            }
            // After a Focus or Toggle letter, the window must still be shown and a dialog must
            // still be modal.
            EXPECT_TRUE(window.IsShown());
            if (auto* dlg = dynamic_cast<wxDialog*>(&window)) {
                EXPECT_TRUE(dlg->IsModal()) << "a letter ended the dialog";
            }
        }
    }

    // Shows the dialog `open` makes modal, checks it, then cancels it.
    template <typename T>
    void CheckModal(const std::function<void()>& open, const std::vector<CLetter>& letters, bool complete = true,
                    const std::function<void(T&)>& prepare = {}, const std::string& shot = std::string())
    {
        // DriveModal runs `open`, calls the lambda on the dialog once it is up, then ends it with
        // wxID_CANCEL, waiting at most 30 s; it must report success.
        EXPECT_TRUE(DriveModal<T>(open,
                                  [&](T& dlg) {
                                      // The dialog is raised first, then `prepare` runs, then a
                                      // 200 ms settle, so that letters reach a window whose layout
                                      // and focus are in place.
                                      dlg.Raise();
                                      if (prepare)
                                          prepare(dlg);
                                      Settle(200);
                                      // A picture is saved only when a shot name is given.
                                      if (!shot.empty())
                                          ShootForReview(&dlg, shot);
                                      CheckWindow(dlg, letters, complete);
                                  },
                                  wxID_CANCEL, 30000));
    }

    // The simulator sends real key events through the window system, so presses reach the window
    // that has the focus.
    wxUIActionSimulator m_sim;
};

// Each table entry is pressed in order, so the second Alt+S ticks the subfolders box back to where
// it began; both S entries merge into one letter when the sets are compared.
TEST_F(MnemonicTableTest, TheMainWindow)
{
    // The results list gets the focus first, so each letter must move the focus away from a known
    // control.
    Dlg()->Raise();
    Dlg()->GetResultsList()->SetFocus();
    // The menu titles (Actions, Edit, View, Help) count as well; they are not pressed.
    CheckWindow(*Dlg(), {{'p', CPromptDlg::IDC_PATH, EPress::Focus},
                         {'s', CPromptDlg::IDC_SUBDIRS, EPress::Toggle},
                         {'u', CPromptDlg::IDC_RESULTS, EPress::Focus},
                         {'s', CPromptDlg::IDC_SUBDIRS, EPress::Toggle}});
}

TEST_F(MnemonicTableTest, TheOptionsSheetPageByPage)
{
    // The sheet is built once and shown modally three times, once per page; the values come from a
    // default COptionsValues.
    COptSheet sheet("Options", Dlg());
    sheet.SetValues(COptionsValues{});
    // page(index) builds the prepare step for CheckModal: it selects that page of the book control
    // and gives the book control the focus before the letters are pressed.
    auto page = [&](int index) {
        return [index](COptSheet& s) {
            // SetSelection takes an unsigned index, so the page number is cast.
            s.GetBookCtrl()->SetSelection(static_cast<std::size_t>(index));
            s.GetBookCtrl()->SetFocus();
        };
    };
    auto open = [&] { sheet.ShowModal(); };
    // "Write &Output to File:" owns O (the stock OK took it before).
    CheckModal<COptSheet>(open,
                          {{'o', CGenPage::IDC_OUTPUT_FILE, EPress::Focus},
                           {'v', CGenPage::IDC_MAX_ITEMS, EPress::Focus},
                           {'w', CGenPage::IDC_SHOW_PROGRESS, EPress::Toggle},
                           // The colour buttons take no keyboard focus yet.
                           {'u', CGenPage::IDC_FOUND_COLOR, EPress::Skip},
                           {'f', CGenPage::IDC_FILE_COLOR, EPress::Skip},
                           {'p', CGenPage::IDC_APPEND, EPress::Toggle},
                           {'s', CGenPage::IDC_START_WITH, EPress::Focus},
                           {'k', CGenPage::IDC_MASK, EPress::Focus}},
                          true, page(0));
    // The table is empty and complete stays true, so `listed` is empty and CheckWindow requires
    // page 1 to carry no letter at all.
    CheckModal<COptSheet>(open, {}, true, page(1));
    // On the Drives page only the two tables are pressed; every button is skipped because each one
    // opens another window or changes the list.
    CheckModal<COptSheet>(open,
                          {{'v', CDrivesPage::IDC_DRIVES, EPress::Focus},
                           {'n', CDrivesPage::IDC_SHARES, EPress::Focus},
                           {'d', CDrivesPage::IDC_ADD_DRIVE, EPress::Skip},
                           {'e', CDrivesPage::IDC_EDIT_DRIVE, EPress::Skip},
                           {'r', CDrivesPage::IDC_REMOVE_DRIVE, EPress::Skip},
                           {'a', CDrivesPage::IDC_ADD_SHARE, EPress::Skip},
                           {'t', CDrivesPage::IDC_EDIT_SHARE, EPress::Skip},
                           {'m', CDrivesPage::IDC_REMOVE_SHARE, EPress::Skip},
                           {'f', CDrivesPage::IDC_RESTORE, EPress::Skip}},
                          true, page(2));
}

// Search, Replace and Get mappings are skipped because they act; the remaining letters either
// focus a field or tick one of five check boxes.
TEST_F(MnemonicTableTest, ChangePaths)
{
    CChgDlg dlg(Dlg());
    CheckModal<CChgDlg>([&] { dlg.DoModal(); },
                        {{'f', CChgDlg::IDC_FIND, EPress::Focus},
                         {'c', CChgDlg::IDC_REPLACE_TEXT, EPress::Focus},
                         {'k', CChgDlg::IDC_CHECK_PATHS, EPress::Toggle},
                         {'u', CChgDlg::IDC_UNC_FIRST, EPress::Toggle},
                         {'m', CChgDlg::IDC_TRACKING, EPress::Toggle},
                         {'p', CChgDlg::IDC_PROMPT, EPress::Toggle},
                         {'w', CChgDlg::IDC_SHOW_PROGRESS, EPress::Toggle},
                         {'s', CChgDlg::IDC_SEARCH, EPress::Skip},
                         {'r', CChgDlg::IDC_REPLACE, EPress::Skip},
                         {'g', CChgDlg::IDC_GET_MAPPINGS, EPress::Skip}},
                        true, {}, "chgdlg-letters");
}

TEST_F(MnemonicTableTest, ReplaceConfirmation)
{
    // The first argument is the text the dialog shows, and m_strFile is set before DoModal so the
    // file name is in place when the dialog opens.
    CReplDlg dlg(L"Target: C:\\new\\app.exe", Dlg());
    dlg.m_strFile = L"C:\\links\\a.lnk";
    // Every letter but K is skipped; Alt+K is pressed last and must end the modal loop, so
    // CheckWindow returns right after it.
    CheckModal<CReplDlg>([&] { dlg.DoModal(); },
                         {{'r', CReplDlg::IDC_REPLACE, EPress::Skip},
                          {'s', CReplDlg::IDC_REPL_REST_OF_FILE, EPress::Skip},
                          {'d', CReplDlg::IDC_REPL_REST_IN_DIR, EPress::Skip},
                          {'a', CReplDlg::IDC_REPL_ALL, EPress::Skip},
                          {'f', CReplDlg::IDC_SKIP_REST_OF_FILE, EPress::Skip},
                          {'t', CReplDlg::IDC_SKIP_REST_IN_DIR, EPress::Skip},
                          {'c', CReplDlg::IDC_CANCEL_REMAINING, EPress::Skip},
                          {'k', CReplDlg::IDC_SKIP, EPress::Ends}});
    // Alt+K must have left the dialog's answer at SkipThis.
    EXPECT_EQ(dlg.m_answer, EReplAnswer::SkipThis);
}

TEST_F(MnemonicTableTest, ShortcutPropertiesAndTheSmallDialogs)
{
    {
        SCOPED_TRACE("Shortcut Properties");
        CShtProp dlg(L"Shortcut to ", Dlg());
        // With an empty table and complete left true, Shortcut Properties must show no letter at
        // all and no clash.
        CheckModal<CShtProp>([&] { dlg.ShowModal(); }, {});
    }
    {
        SCOPED_TRACE("a drive of the Drives page");
        // The drives page needs a parent window; `host` is that parent, and wx destroys child
        // windows with their parent when `host` leaves this scope.
        wxDialog host(Dlg(), wxID_ANY, "host");
        auto* drives = new CDrivesPage(&host);
        // The entry dialog opens on an empty CDriveEntry.
        CDriveEntryDlg dlg(drives, false, -1, CDriveEntry{});
        CheckModal<CDriveEntryDlg>([&] { dlg.ShowModal(); },
                                   {{'d', CDriveEntryDlg::IDC_NAME, EPress::Focus},
                                    {'f', CDriveEntryDlg::IDC_FOLDER, EPress::Focus}},
                                   true, {}, "driveentry");
    }
    {
        SCOPED_TRACE("Include/Exclude");
        CIncExclDlg dlg(L"*.lnk", Dlg());
        // Passing complete as false means only clashes are checked here; the letters themselves
        // are not listed or pressed.
        CheckModal<CIncExclDlg>([&] { dlg.ShowModal(); }, {}, false, {}, "incexcl");
    }
    {
        SCOPED_TRACE("Change Icon");
        CIconDialog dlg(Dlg());
        CheckModal<CIconDialog>([&] { dlg.ShowModal(); }, {}, false, {}, "icondlg");
    }
}

// The windows whose letters only open other windows or act: each letter is there, and
// none is taken twice.
TEST_F(MnemonicTableTest, AboutCustomizeToolbarUndoAndProgress)
{
    {
        SCOPED_TRACE("About");
        CAboutBox dlg(Dlg());
        // The About box is passed an empty table with complete true, so any letter it carried
        // would fail the set comparison.
        CheckModal<CAboutBox>([&] { dlg.ShowModal(); }, {});
    }
    {
        SCOPED_TRACE("Customize Toolbar");
        // The dialog is opened through the main window's command, not by a direct call; the two
        // entries with id 0 are never looked up because skipped entries are not pressed.
        CheckModal<CCustomizeToolbarDlg>([&] { SendCommand(Dlg(), cmd::kCustomizeToolbar); },
                                         {{'v', 0, EPress::Skip},
                                          {'c', 0, EPress::Skip},
                                          {'a', wxID_ADD, EPress::Skip},
                                          {'r', wxID_REMOVE, EPress::Skip},
                                          {'l', wxID_CLOSE, EPress::Skip},
                                          {'e', wxID_RESET, EPress::Skip},
                                          {'h', wxID_HELP, EPress::Skip},
                                          {'u', wxID_UP, EPress::Skip},
                                          {'d', wxID_DOWN, EPress::Skip}});
    }
    {
        SCOPED_TRACE("Undo Last Run");
        // A default-made CUndoLastRun is enough here; only the single letter on the OK button is
        // listed, and it is not pressed.
        const CUndoLastRun undo;
        CUndoLastRunDlg dlg(undo, Dlg());
        CheckModal<CUndoLastRunDlg>([&] { dlg.ShowModal(); }, {{'r', wxID_OK, EPress::Skip}});
    }
    {
        SCOPED_TRACE("the progress window");
        // The progress window gets the address of `self`; `self` is set to the new window only
        // after construction.
        IProgressWindow* self = nullptr;
        int cancel = 0;
        // The window is made with new and shown without a modal loop, so CheckWindow is called
        // directly instead of through CheckModal.
        auto* progress = new CProgressDlg(&self, 200, &cancel, 2305, nullptr, Dlg());
        self = progress;
        progress->Show();
        progress->Raise();
        Settle(200);
        CheckWindow(*progress, {});
        // The window is destroyed only while `self` is still non-null.
        if (self)
            progress->DestroyWindow();
    }
}

}  // namespace
