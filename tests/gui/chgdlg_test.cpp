// The Change paths dialog: its controls and data exchange, the empty-find message,
// Get Mappings over a sample mount table, and Find or Replace started from the
// window's menu and toolbar.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "app/messages.h"
#include "controls/fstoolbar_ui.h"
#include "mainwnd/pathcombo_ui.h"
#include "modalanswer.h"
#include "promptfixture.h"
#include "screenshot.h"
#include "shortcut/chgdlg_ui.h"
#include "shortcut/shortcut.h"

namespace {

using guitest::ClickButton;
using guitest::CModalAnswerer;
using guitest::PromptFixture;
using guitest::RunLoopUntil;
using guitest::Settle;

// Drive letters mapped to host folders, plus two mounts; only /mnt/pub is a cifs mount with a
// network source, so only P: pairs with a UNC path.
CMappingSource SampleMounts()
{
    CMappingSource s;
    s.drives = {{L'Z', "/"}, {L'P', "/mnt/pub"}, {L'H', "/home/ann"}};
    CMountEntry root, pub;
    root.root = pub.root = "/";
    root.mountPoint = "/";
    root.fsType = "ext4";
    root.source = "/dev/sda1";
    pub.mountPoint = "/mnt/pub";
    pub.fsType = "cifs";
    pub.source = "//srv/pub";
    s.mounts = {root, pub};
    return s;
}

class ChgDlgTest : public PromptFixture {};

TEST_F(ChgDlgTest, ValuesGoInAndComeBackAsTheControlsSay)
{
    // The values are set before Create, so the controls take them on creation.
    CChgDlg dlg(nullptr);
    // Lines are separated by "\r\n" in the values; the edit shows them as two separate lines.
    dlg.m_values.m_strSearch = L"C:\\OLD\r\nE:\\X";
    dlg.m_values.m_strReplace = L"D:\\NEW\r\nF:\\Y";
    dlg.m_values.m_bCheckBeforeReplace = 0;
    // m_nTracking is left as constructed, and the tracking box shows the undetermined state.
    dlg.m_values.m_bUncLeft = 1;
    dlg.m_values.m_bPrompt = 1;
    dlg.m_values.m_bShowProgress = 0;
    ASSERT_TRUE(dlg.Create());
    dlg.Move(40, 40);
    dlg.Show();
    Settle(100);
    EXPECT_EQ(dlg.m_edtFind->GetNumberOfLines(), 2);
    EXPECT_EQ(dlg.m_edtFind->GetLineText(1), "E:\\X");
    EXPECT_EQ(dlg.m_edtReplace->GetLineText(0), "D:\\NEW");
    EXPECT_FALSE(dlg.m_chkCheckPaths->GetValue());
    EXPECT_TRUE(dlg.m_chkUncFirst->GetValue());
    EXPECT_EQ(dlg.m_chkTracking->Get3StateValue(), wxCHK_UNDETERMINED);
    EXPECT_TRUE(dlg.m_chkPrompt->GetValue());
    EXPECT_FALSE(dlg.m_chkShowProgress->GetValue());
    // Each control id with its label; ids 1, 2, 3 and 6 are the buttons.
    for (const auto& [id, label] : std::vector<std::pair<int, wxString>>{
             {1103, "Chec&k paths before replacing"}, {1102, "Put &UNC paths first"},
             {1104, "&Make network shortcuts non-tracking"}, {1106, "&Prompt before replacing"},
             {1107, "Sho&w Progress window"}, {1, "&Search"}, {6, "&Replace"}, {2, "Cancel"}, {3, "&Get Mappings"}})
        EXPECT_EQ(dlg.FindWindow(id)->GetLabel(), label) << id;
    EXPECT_EQ(dlg.GetDefaultItem(), dlg.FindWindow(CChgDlg::IDC_SEARCH));
    EXPECT_FALSE(guitest::SaveWindowShot(&dlg, "chgdlg.png").empty());

    // ChangeValue sets the text without sending a text-change event.
    dlg.m_edtReplace->ChangeValue("G:\\Z");
    dlg.m_chkTracking->Set3StateValue(wxCHK_CHECKED);
    dlg.m_chkShowProgress->SetValue(true);
    // Reading the controls back turns the edit's line breaks into "\r\n" again, and a checked
    // tracking box gives 1.
    ASSERT_TRUE(dlg.DoDataExchange(true));
    EXPECT_EQ(dlg.m_values.m_strSearch, L"C:\\OLD\r\nE:\\X");
    EXPECT_EQ(dlg.m_values.m_strReplace, L"G:\\Z");
    EXPECT_EQ(dlg.m_values.m_nTracking, 1);
    EXPECT_EQ(dlg.m_values.m_bShowProgress, 1);
    EXPECT_EQ(dlg.m_values.m_bCheckBeforeReplace, 0);
}

TEST_F(ChgDlgTest, AnEmptyFindTextKeepsTheDialogOpenWithItsMessage)
{
    CChgDlg dlg(nullptr);
    bool openAfterRefusal = false;
    // The callback runs each time the dialog is up, with count giving the earlier calls: two
    // refused clicks with an empty find text, then a click with one line in each box.
    CModalAnswerer<CChgDlg> answerer([&](CChgDlg& d, int count) {
        if (count == 0) {
            ClickButton(&d, CChgDlg::IDC_REPLACE);
        } else if (count == 1) {
            openAfterRefusal = d.IsModal();
            ClickButton(&d, CChgDlg::IDC_SEARCH);
        } else {
            // As many strings to change to as to find: the dialog takes them.
            d.m_edtFind->ChangeValue("X");
            d.m_edtReplace->ChangeValue("Y");
            ClickButton(&d, CChgDlg::IDC_REPLACE);
        }
    });
    // DoModal returns the id of the button that closed the dialog.
    EXPECT_EQ(dlg.DoModal(), CChgDlg::IDC_REPLACE);
    EXPECT_TRUE(openAfterRefusal);
    // Each refusal shows the same message once, collected by the fixture in m_messages.
    EXPECT_EQ(m_messages, (std::vector<std::wstring>(2, L"Please enter at least one string to process.")));
    EXPECT_EQ(dlg.m_values.m_strSearch, L"X");
}

TEST_F(ChgDlgTest, GetMappingsFillsTheBoxesByUncFirst)
{
    CChgDlg dlg(nullptr);
    // The mapping source is replaced, so Get Mappings reads the sample table instead of the
    // machine's real mounts.
    dlg.m_mappingSource = SampleMounts;
    dlg.m_values.m_strSearch = L"C:\\OLD";
    ASSERT_TRUE(dlg.Create());
    // Each click appends the mappings again, after the text already there, so two clicks give the
    // UNC line twice.
    ClickButton(&dlg, CChgDlg::IDC_GET_MAPPINGS);
    ClickButton(&dlg, CChgDlg::IDC_GET_MAPPINGS);
    EXPECT_EQ(dlg.m_edtFind->GetValue(), "C:\\OLD\n\\\\SRV\\PUB\\\n\\\\SRV\\PUB\\\n");
    EXPECT_EQ(dlg.m_edtReplace->GetValue(), "P:\\\nP:\\\n");

    dlg.m_edtFind->ChangeValue("");
    dlg.m_edtReplace->ChangeValue("");
    // With UNC-first off the pairs swap: the drive goes to the find box and the UNC path to the
    // replace box.
    dlg.m_chkUncFirst->SetValue(false);
    ClickButton(&dlg, CChgDlg::IDC_GET_MAPPINGS);
    EXPECT_EQ(dlg.m_edtFind->GetValue(), "P:\\\n");
    EXPECT_EQ(dlg.m_edtReplace->GetValue(), "\\\\SRV\\PUB\\\n");
}

// links/a.lnk points into old/; the window's path is links.
class FindReplaceFromWindowTest : public PromptFixture {
protected:
    // The shortcut is marked dirty so that Save writes it; Save returns 1 on success.
    void SetUp() override
    {
        PromptFixture::SetUp();
        m_tmp.WriteFile("old/app.exe", std::string("x"));
        m_tmp.WriteFile("new/app.exe", std::string("x"));
        m_tmp.MakeDir("links");
        CShortcut link(WinPath("links") + L"a.lnk", false);
        link.m_strTarget = Old();
        link.m_bDirty = 1;
        ASSERT_EQ(link.Save(), 1);
        Open();
        // Show All makes the pass report each link, including the ones it leaves alone.
        Dlg()->GetPathBox()->ChangeValue(wxString(WinPath("links")));
        Dlg()->GetShowAllBox()->SetValue(true);
    }
    std::wstring Old() const { return WinPath("old") + L"app.exe"; }

    bool MenuItemEnabled()
    {
        // UpdateMenus runs the update-UI handlers, so the enabled state read next is current.
        Dlg()->GetMenuBar()->UpdateMenus();
        wxMenuItem* item = Dlg()->GetMenuBar()->FindItem(WxCommandId(cmd::kFindReplace));
        return item && item->IsEnabled();
    }
    bool ToolEnabled()
    {
        Dlg()->GetToolBarCtrl()->UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
        return Dlg()->GetToolBarCtrl()->GetToolEnabled(WxCommandId(cmd::kFindReplace));
    }
    // This stands for a click on the Find/Replace tool.
    void ClickTool() { Dlg()->GetToolBarCtrl()->OnLeftClick(WxCommandId(cmd::kFindReplace), false); }

    bool HasLine(const std::wstring& line)
    {
        const auto lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(FindReplaceFromWindowTest, SearchFromTheMenuRunsAndKeepsTheValues)
{
    ASSERT_TRUE(MenuItemEnabled());
    CModalAnswerer<CChgDlg> answerer([&](CChgDlg& d, int) {
        d.m_edtFind->ChangeValue(wxString(WinPath("old")));
        d.m_chkPrompt->SetValue(false);
        ClickButton(&d, CChgDlg::IDC_SEARCH);
    });
    guitest::SendCommand(Dlg(), cmd::kFindReplace);
    EXPECT_TRUE(HasLine(L"Found target: " + Old())) << Lines().size();
    // The values typed in the dialog stay in the window's process settings after the run.
    EXPECT_EQ(Dlg()->GetProcess().m_strSearch, WinPath("old"));
    EXPECT_EQ(Dlg()->GetProcess().m_bPrompt, 0);
    EXPECT_EQ(Dlg()->GetProcess().m_strPath, WinPath("links"));
}

TEST_F(FindReplaceFromWindowTest, ReplaceFromTheToolbar)
{
    ASSERT_TRUE(ToolEnabled());
    // WinPath ends in a separator; it is dropped so the folder name itself is replaced.
    std::wstring newDir = WinPath("new");
    newDir.pop_back();
    std::wstring oldDir = WinPath("old");
    oldDir.pop_back();
    int step = 0;
    wxString kept;
    CModalAnswerer<CChgDlg> answerer([&](CChgDlg& d, int) {
        // step counts the showings: the first is refused for mismatched line counts, the second
        // succeeds.
        if (step++ == 0) {
            // Two find lines, one replacement: refused, and the dialog stays open with
            // what was typed.
            d.m_edtFind->ChangeValue(wxString(oldDir));
            d.m_chkPrompt->SetValue(false);
            d.m_edtFind->AppendText("\nQ:\\X");
            d.m_edtReplace->ChangeValue(wxString(newDir));
        } else {
            kept = d.m_edtFind->GetValue();
            d.m_edtFind->ChangeValue(wxString(oldDir));
        }
        ClickButton(&d, CChgDlg::IDC_REPLACE);
    });
    ClickTool();
    // Exactly one message, 2209, for two find lines against one replacement.
    EXPECT_EQ(m_messages, std::vector<std::wstring>{LoadMessage(2209)});
    EXPECT_EQ(step, 2);
    EXPECT_EQ(kept, wxString(oldDir) + "\nQ:\\X");
    EXPECT_TRUE(HasLine(L"Changed target: " + WinPath("new") + L"app.exe"));
    // A fresh CShortcut for the file shows that the new target was saved.
    CShortcut link(WinPath("links") + L"a.lnk", true);
    EXPECT_EQ(link.m_strTarget, WinPath("new") + L"app.exe");
}

TEST_F(FindReplaceFromWindowTest, TheTrackingBoxTurnsReplaceIntoATrackingPassAndCancelChangesNothing)
{
    // The first showing runs Replace with the tracking box checked; the second cancels.
    CModalAnswerer<CChgDlg> answerer([&](CChgDlg& d, int count) {
        if (count == 0) {
            d.m_edtFind->ChangeValue("anything");
            d.m_chkTracking->Set3StateValue(wxCHK_CHECKED);
            ClickButton(&d, CChgDlg::IDC_REPLACE);
        } else {
            d.m_edtFind->ChangeValue("changed");
            ClickButton(&d, CChgDlg::IDC_CANCEL);
        }
    });
    guitest::SendCommand(Dlg(), cmd::kFindReplace);
    // A local link is left alone by a tracking pass; Show All reports it.
    EXPECT_TRUE(HasLine(LoadMessage(2233))) << Lines().size();
    const std::vector<std::wstring> before = Lines();
    // Cancel starts no pass: the kept values and the output lines stay as they were.
    guitest::SendCommand(Dlg(), cmd::kFindReplace);
    EXPECT_EQ(Dlg()->GetProcess().m_strSearch, L"anything");
    EXPECT_EQ(Lines(), before);
    EXPECT_EQ(answerer.m_nCount, 2);
}

} // namespace
