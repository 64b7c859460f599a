// Every action leaves an outcome the user can see, and an error keeps the dialog open
// with what was typed: Add and Properties with a location that cannot be saved, then
// saved; Resolve, Delete and Empty Recent Files report in the status bar.
#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "app/messages.h"
#include "mainwnd/pathcombo_ui.h"
#include "modalanswer.h"
#include "openboxfixture.h"
#include "shortcut/shortcut.h"
#include "shortcut/shtpropvalues_ui.h"

using namespace guitest;

namespace {

class FeedbackTest : public OpenboxPromptFixture {
protected:
    std::wstring Status() const { return Dlg()->GetStatusBarCtrl()->GetStatusText().ToStdWstring(); }

    wxUIActionSimulator m_sim;
};

TEST_F(FeedbackTest, AddKeepsTheDialogOpenUntilTheShortcutCanBeSavedThenSaysWhereItWent)
{
    Open();
    m_tmp.MakeDir("links");
    const std::wstring target = WinPath() + L"app.exe";
    m_tmp.WriteFile("app.exe", std::string("MZ"));
    const std::wstring nowhere = WinPath() + L"no such folder\\new.lnk";
    const std::wstring good = WinPath("links") + L"new.lnk";
    int showings = 0;
    std::vector<std::wstring> typedWhenAsked;
    // The answerer runs this when CShtProp goes modal and acts only on its first showing (count
    // 0). That one showing gets two Return presses: the first with a location in a folder that
    // does not exist, which must be refused, and the second with a good location, which must save
    // and close the dialog.
    CModalAnswerer<CShtProp> answer([&](CShtProp& dlg, int count) {
        if (count == 0) {
            ++showings;
            dlg.Raise();
            Settle(300);
            // ChangeValue sets each box without sending a text-change event, so the dialog sees
            // only what its own Return handling reads.
            dlg.GetTargetBox()->ChangeValue(target);
            dlg.GetDescriptionBox()->ChangeValue(L"typed by hand");
            dlg.GetLocationBox()->ChangeValue(nowhere);
            // Focus goes to a text box so that the simulated Return reaches the dialog's own
            // keyboard handling, as a user's key press would.
            dlg.GetTargetBox()->SetFocus();
            Settle(100);
            m_sim.Char(WXK_RETURN);
            // The refusal leaves the dialog up with everything typed.
            EXPECT_TRUE(RunLoopUntil([&] { return !m_messages.empty(); }, 3000));
            Settle(200);
            EXPECT_TRUE(dlg.IsModal());
            // Read while the dialog is still modal after the refusal, and checked only after
            // SendCommand returns.
            typedWhenAsked = {dlg.GetLocationBox()->GetValue().ToStdWstring(),
                              dlg.GetDescriptionBox()->GetValue().ToStdWstring()};
            dlg.GetLocationBox()->ChangeValue(good);
            dlg.GetTargetBox()->SetFocus();
            Settle(100);
            m_sim.Char(WXK_RETURN);
            // This second wait is for the dialog to close after the good location is saved.
            RunLoopUntil([&] { return !dlg.IsModal(); }, 3000);
        }
    });
    // SendCommand returns only after the answerer's lambda has finished, so every check below sees
    // what it recorded.
    guitest::SendCommand(Dlg(), cmd::kAdd);
    EXPECT_EQ(showings, 1);
    // Exactly one message: only the refused save reports anything, and the successful save adds
    // none.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find(LoadMessage(2262)), std::wstring::npos);
    EXPECT_NE(m_messages[0].find(nowhere), std::wstring::npos) << "the message names the file";
    EXPECT_NE(m_messages[0].find(L"does not exist"), std::wstring::npos) << "and the reason";
    EXPECT_EQ(typedWhenAsked, (std::vector<std::wstring>{nowhere, L"typed by hand"}));
    // Reads the shortcut back from disk at the good location, to show that the target typed before
    // the refusal was the one saved.
    CShortcut saved(good, true);
    EXPECT_EQ(saved.m_strTarget, target);
    EXPECT_EQ(Status(), L"Shortcut added: " + good);
}

TEST_F(FeedbackTest, ResolveDeleteAndEmptyRecentFilesSayWhatTheyDid)
{
    m_tmp.MakeDir("links");
    // The shortcut is made before Open and points into a folder that does not exist, so Check
    // lists it and Resolve cannot find its target.
    CShortcut link(WinPath("links") + L"gone.lnk", false);
    link.m_strTarget = WinPath() + L"nowhere\\missing.exe";
    link.m_bDirty = 1;
    ASSERT_EQ(link.Save(), 1);
    Open();
    // ChangeValue fills the path box without a change event, and Check then lists the shortcuts in
    // that folder.
    Dlg()->GetPathBox()->ChangeValue(WinPath("links"));
    SendCommand(Dlg(), cmd::kCheck);
    CSearchListModel& model = Dlg()->GetResultsList()->GetModel();
    ASSERT_GT(model.GetCount(), 0);
    model.SetSel(0, true);

    SendCommand(Dlg(), cmd::kResolve);
    // The target's folder does not exist, so none of the one selected shortcut resolves.
    EXPECT_EQ(Status(), L"Resolve: 0 of 1 shortcut(s) resolved.");

    // From here on, every message box is recorded and answered Yes when it asks yes or no,
    // otherwise OK, so Delete's confirmation goes ahead.
    SetMessageBoxHook([this](const std::wstring& text, long style) {
        m_messages.push_back(text);
        return (style & wxYES_NO) ? wxYES : wxOK;
    });
    // Row 0 is selected again so that Delete works on the listed shortcut, whatever Resolve left
    // selected.
    model.SetSel(0, true);
    SendCommand(Dlg(), cmd::kDelete);
    // The trash lies under XDG_DATA_HOME, which the suite's main points into its private temporary
    // folder.
    EXPECT_EQ(Status(), L"Moved 1 shortcut(s) to the trash.");

    // This test user has no Recent Files folder: that is said, not nothing.
    SendCommand(Dlg(), cmd::kEmptyRecent);
    EXPECT_EQ(Status(), L"Empty Recent Files: this user has no Recent Files folder.");
    EXPECT_EQ(Dlg()->GetResultsLabel()->GetLabel(), LoadMessage(2117));
}

}  // namespace
