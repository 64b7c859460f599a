// The Shortcut Properties dialog and the icon chooser over real files: an edit read
// back by an independent reader (lnkinfo), OK without changes, a move, new shortcuts
// from Add, and the icons of a PE file chosen into a link.
#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/vlbox.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/appresources_ui.h"
#include "lnkinfo.h"
#include "modalanswer.h"
#include "promptfixture.h"
#include "shortcut/filedialogs_ui.h"
#include "shortcut/hotkeylist.h"
#include "shortcut/icondlg_ui.h"
#include "shortcut/shortcut.h"
#include "shortcut/shtpropvalues_ui.h"
#include "support/iconbytes.h"
#include "support/scopedenv.h"

using namespace guitest;

namespace {

// The window as the screen shows it, saved under the build folder's screenshots.
void Shoot(wxWindow* window, const char* name)
{
    // The window is placed, shown and raised, then given time and a repaint, so the screen grab
    // below finds it drawn at a known spot.
    window->Move(20, 20);
    window->Show();
    window->Raise();
    Settle(300);
    window->Update();
    // The whole screen is grabbed into a scratch PNG in the screenshot folder, cropped to the
    // window, and the scratch file removed afterwards.
    const wxString root = wxString(QV_SCREENSHOT_DIR) + "/root.png";
    wxFileName::Mkdir(QV_SCREENSHOT_DIR, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // Without the import tool, or when it exits non-zero, no picture is taken and the test carries
    // on; the shot is a by-product and is never checked.
    if (!wxFileName::FileExists("/usr/bin/import") ||
        wxExecute("/usr/bin/import -window root \"" + root + "\"", wxEXEC_SYNC | wxEXEC_NOEVENTS) != 0)
        return;
    // The PNG handler is registered only when absent, so repeated shots in one run don't add it
    // twice.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage screen(root, wxBITMAP_TYPE_PNG);
    // The window's rectangle is clipped to the grabbed image's size first, so a window partly off
    // screen still crops within the image's bounds.
    if (screen.IsOk())
        screen.GetSubImage(window->GetScreenRect().Intersect(wxRect(screen.GetSize())))
            .SaveFile(wxString(QV_SCREENSHOT_DIR) + "/" + name, wxBITMAP_TYPE_PNG);
    // The scratch grab is removed whether or not the crop was saved.
    wxRemoveFile(root);
}

// Each test gets a home folder with a Desktop inside the temp folder, so a new shortcut's proposed
// location lands where the test can read it; the environment comes back in teardown.
class ShtPropTest : public PromptFixture {
protected:
    void SetUp() override
    {
        PromptFixture::SetUp();
        InitAppResources();
        SetAppDataDir(QV_PROGRAM_DIR);
        // The user's desktop is a folder of the test.
        m_tmp.MakeDir("home/Desktop");
        // HOME is what Add's desktop proposal follows: the Add test expects its link under
        // home/Desktop.
        m_home = std::make_unique<CScopedEnv>("HOME", m_tmp.HostPath("home"));
        m_config = std::make_unique<CScopedEnv>("XDG_CONFIG_HOME", nullptr);
    }
    void TearDown() override
    {
        // The scoped environments are undone in reverse order of setup, and the file dialog hook
        // is cleared so a later test never gets this test's answers.
        m_config.reset();
        m_home.reset();
        SetFileDialogHook({});
        SetAppDataDir(wxString());
        PromptFixture::TearDown();
    }
    // Turns a relative path into a Windows path under the test folder, e.g. "moved/Nero.lnk"
    // becomes WinPath() + "moved\Nero.lnk"; characters are widened one by one, so `rel` is
    // expected to be ASCII.
    std::wstring Win(const std::string& rel) const
    {
        std::wstring w = WinPath() + std::wstring(rel.begin(), rel.end());
        std::replace(w.begin(), w.end(), L'/', L'\\');
        return w;
    }
    // Copies a sample from the corpus's "lnk" folder into the test folder under `rel`.
    void CopyCorpus(const std::string& name, const std::string& rel)
    {
        m_tmp.WriteFile(rel, ReadHostFile(CorpusDir("lnk") + "/" + name));
    }

    std::unique_ptr<CScopedEnv> m_home;
    std::unique_ptr<CScopedEnv> m_config;
};

TEST_F(ShtPropTest, AnEditKeepsEveryOtherFieldAndBlock)
{
    if (!HaveLnkinfo())
        GTEST_SKIP() << "lnkinfo (liblnk-utils) is not installed";
    if (CorpusDir().empty())
        GTEST_SKIP() << "the sample corpus (../shared/corpus) is absent";
    // A link from Windows with a description, arguments, working folder, relative
    // path, environment block, odd show command and hot key, and an icon file this
    // machine does not have.
    CopyCorpus("plaso__NeroInfoTool.lnk", "nero.lnk");
    const std::vector<std::string> before = Lnkinfo(m_tmp.HostPath("nero.lnk"));
    ASSERT_FALSE(before.empty());
    {
        // The shortcut and dialog live in this block so both are gone before the file is read
        // back.
        CShortcut shortcut(Win("nero.lnk"), true);
        ASSERT_FALSE(shortcut.m_strTarget.empty());
        CShtProp dialog(L"Shortcut to ", nullptr);
        dialog.SetShortcut(&shortcut);
        dialog.InitDialog();
        dialog.GetDescriptionBox()->ChangeValue("A new description");
        dialog.GetArgumentsBox()->ChangeValue("-new -args");
        dialog.GetStartInBox()->ChangeValue("C:\\Work");
        dialog.GetRunList()->SetSelection(2);  // Maximized
        dialog.GetAltBox()->SetValue(true);
        dialog.GetControlBox()->SetValue(true);
        dialog.GetShiftBox()->SetValue(false);
        dialog.GetKeyList()->SetSelection(HotkeyCodeItem(0x74));  // F5
        Shoot(&dialog, "shtprop_edit.png");
        // OnOK writes the edited shortcut back to nero.lnk.
        dialog.OnOK();
        EXPECT_TRUE(m_messages.empty());
    }
    const std::vector<std::string> after = Lnkinfo(m_tmp.HostPath("nero.lnk"));
    // The comparison is line by line, so the edit must neither add nor drop a line in lnkinfo's
    // report.
    ASSERT_EQ(after.size(), before.size());
    const std::set<std::string> changed = {"Description", "Command line arguments", "Working directory",
                                           "Hot Key value", "Show Window value"};
    // Blank lines must match exactly; a line is exempt only when it names a changed field at one
    // tab of indent. For example "\tDescription\t\t: ..." gives the name "Description" and is
    // skipped, while a line starting with two tabs, nested inside a block, is still compared.
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i].find_first_not_of('\t') == std::string::npos) {
            EXPECT_EQ(after[i], before[i]) << "line " << i;
            continue;
        }
        const std::string field = before[i].substr(before[i].find_first_not_of('\t'));
        // The field name runs up to the first tab or colon.
        const std::string name = field.substr(0, field.find_first_of("\t:"));
        if (changed.count(name) == 0 || before[i].rfind("\t", 0) != 0 || before[i].rfind("\t\t", 0) == 0) {
            EXPECT_EQ(after[i], before[i]) << "line " << i;
        }
    }
    // True when any line of the new report contains the text anywhere.
    auto has = [&](const std::string& text) {
        for (const std::string& line : after)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(has("A new description"));
    EXPECT_TRUE(has("-new -args"));
    EXPECT_TRUE(has("C:\\Work"));
    // This lnkinfo prints the header's file size under "Show Window value" and "Hot
    // Key value", so those two are read from the header itself: show command 3
    // (maximized) at 0x3C, hot key Ctrl+Alt+F5 at 0x40.
    const auto bytes = m_tmp.ReadFile("nero.lnk");
    // The header must reach past 0x44 so the three reads below stay in range.
    ASSERT_GT(bytes.size(), 0x44u);
    EXPECT_EQ(bytes[0x3C], 3);
    EXPECT_EQ(bytes[0x40], 0x74);
    // The hot key's second byte holds the modifiers from the shell link format: Control 0x02 plus
    // Alt 0x04 makes 0x06, with Shift's 0x01 cleared as the Shift box was.
    EXPECT_EQ(bytes[0x41], 0x06);
}

TEST_F(ShtPropTest, OkWithoutChangesKeepsTheFileAndANewLocationMovesIt)
{
    if (CorpusDir().empty())
        GTEST_SKIP() << "the sample corpus (../shared/corpus) is absent";
    CopyCorpus("plaso__NeroInfoTool.lnk", "nero.lnk");
    const auto original = m_tmp.ReadFile("nero.lnk");
    {
        CShortcut shortcut(Win("nero.lnk"), true);
        // Pressing OK on an unchanged shortcut must leave the file byte for byte as it was.
        CShtProp dialog(L"", nullptr);
        dialog.SetShortcut(&shortcut);
        dialog.InitDialog();
        dialog.OnOK();
    }
    EXPECT_EQ(m_tmp.ReadFile("nero.lnk"), original);
    m_tmp.MakeDir("moved");
    {
        CShortcut shortcut(Win("nero.lnk"), true);
        CShtProp dialog(L"", nullptr);
        dialog.SetShortcut(&shortcut);
        dialog.InitDialog();
        // Only the location changes, so the file must move whole: same bytes under the new name,
        // nothing left at the old one.
        dialog.GetLocationBox()->ChangeValue(wxString(Win("moved/Nero.lnk")));
        dialog.OnOK();
    }
    // The path namespace's cache is dropped before the folders are looked at again.
    CPathNamespace::Get().InvalidateCache();
    EXPECT_FALSE(m_tmp.Exists("nero.lnk"));
    EXPECT_EQ(m_tmp.ReadFile("moved/Nero.lnk"), original);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(ShtPropTest, AddMakesALinkOrAnInternetShortcutFromTheTarget)
{
    if (!HaveLnkinfo())
        GTEST_SKIP() << "lnkinfo (liblnk-utils) is not installed";
    m_tmp.WriteFile("tools/app.exe", std::string("MZ"));
    Open();
    std::vector<std::wstring> asked;
    // Every file dialog the program asks for is recorded as "folder|name"; only an Open dialog
    // gets an answer, the tools\app.exe target, and any other kind is refused.
    SetFileDialogHook([&](EFileDialogKind kind, const std::wstring& folder, const std::wstring& name,
                          std::wstring& chosen) {
        asked.push_back(folder + L"|" + name);
        if (kind != EFileDialogKind::Open)
            return false;
        chosen = Win("tools/app.exe");
        return true;
    });
    {
        CModalAnswer<CShtProp> answer([&](CShtProp& dialog) {
            // The target's "..." button proposes a location on the desktop.
            dialog.GetTargetBox()->ChangeValue("C:\\Old\\thing.exe");
            // The browse splits the typed target into the folder "C:\Old\" and the name
            // "thing.exe" to start from, which is the single entry checked below.
            dialog.BrowseTarget();
            dialog.OnOK();
        });
        SendCommand(Dlg(), cmd::kAdd);
        ASSERT_EQ(answer.Seen(), 1);
    }
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"C:\\Old\\|thing.exe"}));
    // The proposed link is named after the chosen target's file with ".lnk" added, on the desktop.
    const std::string link = m_tmp.HostPath("home/Desktop/app.exe.lnk");
    const std::vector<std::string> info = Lnkinfo(link);
    ASSERT_FALSE(info.empty()) << "no link made at " << link;
    bool localPath = false;
    // The link must carry the target as a local path ending in tools\app.exe.
    for (const std::string& line : info)
        localPath |= line.find("Local path") != std::string::npos && line.find("tools\\app.exe") != std::string::npos;
    EXPECT_TRUE(localPath);

    // A typed target holding "www" proposes nothing: the location is typed too.
    CModalAnswer<CShtProp> url([&](CShtProp& dialog) {
        dialog.GetTargetBox()->ChangeValue("www.example.org");
        dialog.GetLocationBox()->ChangeValue(wxString(Win("home/Desktop/site.url")));
        dialog.OnOK();
    });
    SendCommand(Dlg(), cmd::kAdd);
    const std::string site = ReadText(m_tmp.HostPath("home/Desktop/site.url"));
    EXPECT_NE(site.find("[InternetShortcut]"), std::string::npos) << site;
    EXPECT_NE(site.find("www.example.org"), std::string::npos) << site;
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(ShtPropTest, IconChooserListsEveryIconAndTheChoiceLandsInTheLink)
{
    using namespace iconbytes;
    // A PE file with three icons and the program's own icon library.
    m_tmp.WriteFile("icons/three.dll", Pe({Group{u"", 1, {DibEntry(Solid(32, 32, 0xFFFF0000))}},
                                           Group{u"", 2, {DibEntry(Solid(32, 32, 0xFF00FF00))}},
                                           Group{u"", 3, {DibEntry(Solid(32, 32, 0xFF0000FF))}}}));
    m_tmp.WriteFile("app.exe", std::string("MZ"));
    // m_bDirty is set so Save writes the new link; 1 means it was written.
    CShortcut made(Win("a.lnk"), false);
    made.m_strTarget = Win("app.exe");
    made.m_bDirty = 1;
    ASSERT_EQ(made.Save(), 1);

    CShortcut shortcut(Win("a.lnk"), true);
    CShtProp dialog(L"", nullptr);
    dialog.SetShortcut(&shortcut);
    dialog.InitDialog();
    int shippedIcons = 0;
    CModalAnswer<CIconDialog> chooser([&](CIconDialog& icons) {
        // It opens on the shipped library (no Windows system folder here).
        EXPECT_EQ(icons.m_strFileName, CIconDialog::ShippedIconFile());
        shippedIcons = icons.GetIconCount();
        icons.BrowseTo(Win("icons/three.dll"));
        EXPECT_EQ(icons.GetIconCount(), 3);
        // Browsing to a file lists its icons and selects the first.
        EXPECT_EQ(icons.GetIconList()->GetSelection(), 0);
        // Index 2 is the third icon, which the reread link must name.
        icons.GetIconList()->SetSelection(2);
        icons.GetIconList()->SetFocus();
        EXPECT_TRUE(icons.OnOK());
        // OnOK here only reports that a selection is valid; the dialog is ended explicitly so
        // ChooseIcon gets back control.
        icons.EndModal(wxID_OK);
    });
    dialog.ChooseIcon();
    EXPECT_GE(shippedIcons, 6);
    dialog.OnOK();
    EXPECT_TRUE(m_messages.empty());
    CShortcut reread(Win("a.lnk"), true);
    EXPECT_EQ(reread.m_strIconLocation, Win("icons/three.dll"));
    EXPECT_EQ(reread.m_nIconIndex, 2);
}

TEST_F(ShtPropTest, IconChooserReadsATypedFileAndAsksForASelection)
{
    m_tmp.WriteFile("plain.txt", std::string("no icons here"));
    // Without a parent and before any file is typed, the chooser lists the shipped icon library.
    CIconDialog icons(nullptr);
    icons.InitDialog();
    EXPECT_GE(icons.GetIconCount(), 6);
    Shoot(&icons, "icondlg.png");
    // Enter in the file name box lists that file instead of closing.
    icons.GetFileBox()->ChangeValue(wxString(Win("plain.txt")));
    icons.Show();
    icons.GetFileBox()->SetFocus();
    Settle(100);
    // The Enter checks run only when the file box really got the keyboard, since OnOK decides by
    // where the focus is.
    if (wxWindow::FindFocus() == icons.GetFileBox()) {
        // With the focus in the file box, OnOK lists the typed file instead of closing; a file
        // without icons gives an empty list and one message.
        EXPECT_FALSE(icons.OnOK());
        EXPECT_EQ(icons.GetIconCount(), 0);
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], L"The file '" + Win("plain.txt") + L"' contains no icons");
        icons.GetIconList()->SetFocus();
        Settle(50);
        // With the focus on the empty list, OK stays refused and asks for a selection.
        EXPECT_FALSE(icons.OnOK());
        EXPECT_EQ(m_messages.back(), L"Please select an icon");
    }
    icons.Hide();
}

} // namespace

// A shortcut file opened with the program (a file manager's "Open with") shows in the
// properties dialog; a file of that name that is no shortcut gets a message instead.
TEST_F(ShtPropTest, AShortcutFileOpenedWithTheProgramShowsItsProperties)
{
    if (CorpusDir().empty())
        GTEST_SKIP() << "the sample corpus (../shared/corpus) is absent";
    CopyCorpus("plaso__NeroInfoTool.lnk", "nero.lnk");
    m_tmp.WriteFile("notalink.lnk", std::string("plain text, no shell link"));
    const std::vector<std::uint8_t> before = ReadHostFile(m_tmp.HostPath("nero.lnk"));
    Open();
    std::wstring shownTarget, shownDescription;
    // Each properties dialog is read and then closed with Cancel, so nothing is written.
    guitest::CModalAnswer<CShtProp> answer(
        [&](CShtProp& dialog) {
            shownTarget = dialog.GetTargetBox()->GetValue().ToStdWstring();
            shownDescription = dialog.GetDescriptionBox()->GetValue().ToStdWstring();
        },
        wxID_CANCEL);
    Dlg()->OpenShortcutFile(Win("nero.lnk"));
    EXPECT_EQ(1, answer.Seen());
    EXPECT_FALSE(shownTarget.empty());
    // The dialog's description must equal what a separate read of the same file gives.
    EXPECT_EQ(CShortcut(Win("nero.lnk"), true).m_strDescription, shownDescription);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(before, ReadHostFile(m_tmp.HostPath("nero.lnk")));  // Cancel wrote nothing

    Dlg()->OpenShortcutFile(Win("notalink.lnk"));
    // The count stays at one: a file that is no shortcut opens no dialog, only a message naming
    // it.
    EXPECT_EQ(1, answer.Seen());
    ASSERT_EQ(1u, m_messages.size());
    EXPECT_NE(std::wstring::npos, m_messages[0].find(L"notalink.lnk"));
}
