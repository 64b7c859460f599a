// The dialogs that show paths grow with their window and keep the size the user gave
// them: Shortcut Properties, Change paths, the options sheet (its Drives table too),
// Undo Last Run and the Replace Confirmation.  Each is also saved as a picture under
// QV_SHOTS (when set) for a look in light, dark and doubled-scale themes.
#include <gtest/gtest.h>

#include <wx/bookctrl.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "journal/runjournal.h"
#include "mainwnd/undolastrun_ui.h"
#include "modalanswer.h"
#include "options/drivetable_ui.h"
#include "options/genpage_ui.h"
#include "options/optsheet_ui.h"
#include "platform/winfile.h"
#include "platform/wstrings.h"
#include "promptfixture.h"
#include "results/markup.h"
#include "results/repldlg_ui.h"
#include "scopedenv.h"
#include "shortcut/chgdlg_ui.h"
#include "shortcut/shtpropvalues_ui.h"

using namespace guitest;

namespace {

// Each test works on the prompt window opened by the fixture; m_long is a path wide enough to
// overflow the default width of a path field.
class DialogSizeTest : public PromptFixture {
protected:
    // Opens the dialog twice: the first time it is made 240 x 120 pixels larger, and
    // `grown` (the control that shows paths) must grow with it; the second time it
    // comes back at that size.
    template <typename T>
    void CheckGrowsAndKeeps(const std::function<void()>& open, const std::function<wxWindow*(T&)>& grown,
                            const std::string& shot, const std::function<void(T&)>& fill = {})
    {
        // `enlarged` is filled inside the first opening and compared after the second.
        wxSize enlarged;
        ASSERT_TRUE(DriveModal<T>(open,
                                  [&](T& dlg) {
                                      if (fill)
                                          fill(dlg);
                                      Settle(200);
                                      wxWindow* control = grown(dlg);
                                      const wxSize before = control->GetSize();
                                      // The dialog gains 240 pixels of width and 120 of height.
                                      dlg.SetSize(dlg.GetSize() + wxSize(240, 120));
                                      // The path control must take at least 100 of the 240 new
                                      // pixels; for example, a field 300 wide must reach 400 or
                                      // more within 3 s.
                                      EXPECT_TRUE(RunLoopUntil(
                                          [&] { return control->GetSize().x >= before.x + 100; }, 3000))
                                          << shot << ": " << before.x << " -> " << control->GetSize().x;
                                      // The client size is recorded after the growth, and a
                                      // picture is saved for review.
                                      enlarged = dlg.GetClientSize();
                                      ShootForReview(&dlg, shot);
                                  },
                                  wxID_CANCEL));
        wxSize again;
        // The second opening only reads the client size, and it must equal the enlarged size from
        // the first opening.
        ASSERT_TRUE(DriveModal<T>(open, [&](T& dlg) { again = dlg.GetClientSize(); }, wxID_CANCEL));
        EXPECT_EQ(again, enlarged) << shot;
    }

    const std::wstring m_long = L"C:\\users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\"
                                L"A Vendor With A Long Name\\An Application Suite 2024\\Tools\\A Tool.lnk";
};

TEST_F(DialogSizeTest, ShortcutProperties)
{
    Open();
    CheckGrowsAndKeeps<CShtProp>(
        [this] {
            CShtProp dlg(L"Shortcut to ", Dlg());
            dlg.ShowModal();
        },
        [](CShtProp& dlg) -> wxWindow* { return dlg.GetLocationBox(); }, "shtprop",
        [this](CShtProp& dlg) {
            // ChangeValue fills the two fields without sending text events.
            dlg.GetLocationBox()->ChangeValue(m_long);
            dlg.GetTargetBox()->ChangeValue(L"C:\\Program Files\\A Vendor With A Long Name\\Suite\\tool.exe");
        });
}

TEST_F(DialogSizeTest, ChangePaths)
{
    Open();
    CheckGrowsAndKeeps<CChgDlg>(
        [this] {
            CChgDlg dlg(Dlg());
            dlg.DoModal();
        },
        [](CChgDlg& dlg) -> wxWindow* { return dlg.m_edtFind; }, "chgdlg",
        [this](CChgDlg& dlg) {
            // Both fields hold several lines, and each line includes the long path.
            dlg.m_edtFind->ChangeValue(m_long + L"\n" + m_long);
            dlg.m_edtReplace->ChangeValue(L"D:\\new\n" + m_long);
        });
}

TEST_F(DialogSizeTest, OptionsAndItsDrivesTable)
{
    Open();
    // Drive T is mapped to a long host folder so the Drives table has a wide folder entry; it is
    // unmapped at the end.
    CPathNamespace::Get().MapDrive(L'T', m_tmp.Host() + "/a/folder/with/a/rather/long/name/for/the/drives/table");
    auto open = [this] {
        COptSheet sheet("Options", Dlg());
        sheet.SetValues(COptionsValues{});
        sheet.ShowModal();
    };
    // On the General page, the output file field is the control that must grow.
    CheckGrowsAndKeeps<COptSheet>(
        open, [](COptSheet& dlg) -> wxWindow* { return dlg.FindWindow(CGenPage::IDC_OUTPUT_FILE); }, "options-general",
        [](COptSheet& dlg) { dlg.GetBookCtrl()->SetSelection(0); });
    // The folder column of the Drives table takes the width the sheet gains.
    ASSERT_TRUE(DriveModal<COptSheet>(open,
                                      [](COptSheet& dlg) {
                                          // Page 2 is the Drives page; column 1 of its table must
                                          // take at least 150 of the 200 pixels the sheet gains.
                                          dlg.GetBookCtrl()->SetSelection(2);
                                          Settle(200);
                                          auto* list = dynamic_cast<wxListCtrl*>(dlg.FindWindow(CDrivesPage::IDC_DRIVES));
                                          ASSERT_NE(list, nullptr);
                                          const int before = list->GetColumnWidth(1);
                                          dlg.SetSize(dlg.GetSize() + wxSize(200, 0));
                                          EXPECT_TRUE(RunLoopUntil(
                                              [&] { return list->GetColumnWidth(1) >= before + 150; }, 3000))
                                              << before << " -> " << list->GetColumnWidth(1);
                                          ShootForReview(&dlg, "options-drives");
                                      },
                                      wxID_CANCEL));
    CPathNamespace::Get().UnmapDrive(L'T');
}

TEST_F(DialogSizeTest, UndoLastRun)
{
    CTempDir data;
    // XDG_DATA_HOME points at a temporary folder while `env` lives, so the journal is written
    // there.
    CScopedEnv env("XDG_DATA_HOME", data.Host());
    m_tmp.MakeDir("a/long/folder/name/that/does/not/fit/in/the/column/of/the/undo/window");
    const std::string rel = "a/long/folder/name/that/does/not/fit/in/the/column/of/the/undo/window/";
    // Both files start with "one"; the journalled run below rewrites them as "two", which gives
    // the undo window two entries with a long folder.
    for (const char* name : {"first.lnk", "second.lnk"})
        m_tmp.WriteFile(rel + name, std::string("one"));
    {
        // The run's scope closes before the main window opens, so the journal is complete when the
        // undo window reads it.
        CJournalledRun run("Replace: " + WideToUtf8(WinPath()));
        for (const char* name : {"first.lnk", "second.lnk"}) {
            const std::wstring file = CPathNamespace::Get().FromHost(m_tmp.HostPath(rel + name));
            ASSERT_EQ(WriteFileAtomic(file, std::vector<std::uint8_t>{'t', 'w', 'o'}), S_OK);
        }
    }
    Open();
    // The undo window is opened through the main window's command, and its list is the control
    // that must grow.
    CheckGrowsAndKeeps<CUndoLastRunDlg>([this] { SendCommand(Dlg(), cmd::kUndoLastRun); },
                                        [](CUndoLastRunDlg& dlg) -> wxWindow* { return dlg.m_list; }, "undolastrun");
}

TEST_F(DialogSizeTest, ReplaceConfirmationKeepsItsHeightAndOpensOverTheWindow)
{
    Open();
    // The main window is placed at 300,200 and sized 700 x 500, so the check against its rectangle
    // has a fixed target.
    Dlg()->SetSize(300, 200, 700, 500);
    Settle(200);
    wxSize first;
    // The dialog is opened three times, a new one each time; the first opening sets the client
    // size the other two must match.
    for (int opening = 0; opening < 3; ++opening) {
        // The found part of the long path is wrapped in the found markers.
        CReplDlg dlg(std::wstring(L"Changed target: ") + MARK_FOUND_BEGIN + m_long + MARK_FOUND_END, Dlg());
        dlg.m_strFile = m_long;
        ASSERT_TRUE(DriveModal<CReplDlg>([&] { dlg.DoModal(); },
                                         [&](CReplDlg& d) {
                                             Settle(200);
                                             if (opening == 0) {
                                                 first = d.GetClientSize();
                                                 ShootForReview(&d, "repldlg");
                                             }
                                             EXPECT_EQ(d.GetClientSize(), first) << "opening " << opening;
                                             // At every opening, the dialog's screen rectangle
                                             // must overlap the main window's rectangle.
                                             EXPECT_TRUE(d.GetScreenRect().Intersects(Dlg()->GetScreenRect()));
                                         },
                                         wxID_CANCEL));
    }
}

}  // namespace
