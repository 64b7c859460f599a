// The main window on a share of a private Samba server, reached without a mount and
// driven as a user drives it (keys and clicks through the X server, under openbox):
// Shortcut Properties saves a link on the share, Resolve rewrites one, Delete removes
// one for good after saying so; each is in the journal and Undo Last Run brings the
// server's file back.  The window learns the server's port from its settings
// ([Network] "SMB Port") and the credentials of the "user" share from the keyring.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/messages.h"
#include "mainwnd/pathcombo_ui.h"
#include "mainwnd/selectioncmds.h"
#include "mainwnd/smblogin_ui.h"
#include "mainwnd/undolastrun.h"
#include "mainwnd/undolastrun_ui.h"
#include "openbox.h"
#include "platform/smb/smbsession.h"
#include "platform/smb/smbsettings.h"
#include "platform/wstrings.h"
#include "promptfixture.h"
#include "sambaserver.h"
#include "scopedenv.h"
#include "shortcut/shortcut.h"
#include "shortcut/shtpropvalues_ui.h"

using namespace guitest;

namespace {

// The keyring as the window would find it: the "user" share's log-on kept from before.
class CKeptPasswords : public ISmbPasswordStore {
public:
    bool Lookup(const std::wstring&, CSmbCredentials& creds) override
    {
        ++looked;
        creds = kept;
        return !kept.Empty();
    }
    void Store(const std::wstring&, const CSmbCredentials&) override {}
    CSmbCredentials kept;
    int looked = 0;
};

class ShareWindowTest : public PromptFixture {
protected:
    static void SetUpTestSuite()
    {
        if (!CSambaServer::Unavailable().empty())
            return;
        s_server = std::make_unique<CSambaServer>();
        if (!s_server->Start(s_error, false))
            s_server.reset();
    }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        PromptFixture::SetUp();
        if (const std::string why = CSambaServer::Unavailable(); !why.empty())
            GTEST_SKIP() << why;
        ASSERT_TRUE(s_server) << s_error;
        if (const std::string why = m_wm.Start(); !why.empty())
            GTEST_SKIP() << why;
        // As the program starts: the settings give the port, a refusing server asks
        // over the main window, and the keyring is looked in first.
        m_profile.WriteInt(L"Network", L"SMB Port", s_server->Port());
        SetSmbSettings(LoadSmbSettings(m_profile));
        CSmbSession::Get().Reset();
        m_keyring.kept.user = s_server->User();
        m_keyring.kept.password = CSambaServer::kPassword;
        Open();
        InstallSmbLogin(Dlg());
        CSmbSession::Get().SetPasswordStore(&m_keyring);
        Dlg()->Move(20, 20);
        Dlg()->Raise();
        ASSERT_TRUE(RunLoopUntil([this] { return Dlg()->IsActive(); }, 5000)) << "the window never got the focus";
    }

    void TearDown() override
    {
        CSmbSession::Get().SetPrompt(nullptr);
        CSmbSession::Get().SetPasswordStore(nullptr);
        CSmbSession::Get().Reset();
        SetSmbSettings(CSmbSettings{});
        PromptFixture::TearDown();
        m_wm.Stop();
    }

    // "\\127.0.0.1\share\rel" with Windows separators.
    static std::wstring Unc(const std::string& share, const std::string& rel)
    {
        std::wstring path = s_server->Unc(share) + L"\\" + Utf8ToWide(rel);
        std::replace(path.begin(), path.end(), L'/', L'\\');
        return path;
    }
    static std::string OnServer(const std::string& share, const std::string& rel)
    {
        return s_server->ShareDir(share) + "/" + rel;
    }

    // A link made by the codec in the test's folder, put on the share as another
    // client would have left it; its bytes.
    std::vector<std::uint8_t> PutLink(const std::string& share, const std::string& rel, const std::wstring& target,
                                      const std::wstring& description = L"")
    {
        CShortcut link(WinPath() + L"made.lnk", false);
        link.m_strTarget = target;
        link.m_strDescription = description;
        link.m_bDirty = 1;
        EXPECT_EQ(link.Save(), 1);
        const std::vector<std::uint8_t> bytes = m_tmp.ReadFile("made.lnk");
        std::filesystem::create_directories(std::filesystem::path(OnServer(share, rel)).parent_path());
        WriteServerFile(share, rel, bytes);
        std::remove(m_tmp.HostPath("made.lnk").c_str());
        return bytes;
    }
    static void WriteServerFile(const std::string& share, const std::string& rel, const std::vector<std::uint8_t>& b)
    {
        FILE* f = std::fopen(OnServer(share, rel).c_str(), "wb");
        ASSERT_NE(f, nullptr) << rel;
        std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
    }
    static std::vector<std::uint8_t> ServerBytes(const std::string& share, const std::string& rel)
    {
        return ReadHostFile(OnServer(share, rel));
    }
    // A link's description as an independent read of the server's file gives it.
    std::wstring DescriptionOn(const std::string& share, const std::string& rel)
    {
        m_tmp.WriteFile("copy.lnk", ServerBytes(share, rel));
        return CShortcut(WinPath() + L"copy.lnk", true).m_strDescription;
    }

    // Types the folder into the path box and presses Enter: a Check of the folder
    // with every shortcut shown.
    void CheckFolder(const std::wstring& folder)
    {
        Dlg()->GetShowAllBox()->SetValue(true);
        Dlg()->GetSubdirsBox()->SetValue(true);
        Dlg()->GetPathBox()->ChangeValue(wxString(folder));
        Dlg()->GetPathBox()->SetFocus();
        Settle(100);
        m_sim.Char(WXK_RETURN);
        ASSERT_TRUE(RunLoopUntil([this] { return Dlg()->GetRun().IsIdle() && !Lines().empty(); }, 20000));
        Settle(200);
    }

    // Selects the file line of `file` in the list, with the focus on the list.
    void SelectFile(const std::wstring& file)
    {
        CSearchListModel& model = Dlg()->GetResultsList()->GetModel();
        model.ClearSelection();
        const std::vector<std::wstring> lines = Lines();
        const auto it = std::find(lines.begin(), lines.end(), LoadMessage(2100) + file);
        ASSERT_NE(it, lines.end()) << WideToUtf8(file) << " is not listed";
        model.SetSel(static_cast<int>(it - lines.begin()), true);
        Dlg()->GetResultsList()->SetFocus();
        Settle(100);
    }

    // Opens the Actions menu with Alt+A and picks the item with its letter.
    void ActionsMenu(char letter)
    {
        m_sim.Char('a', wxMOD_ALT);
        Settle(300);
        m_sim.Char(letter);
    }

    // Clicks a window's button with the mouse.
    void Click(wxWindow* button)
    {
        ASSERT_NE(button, nullptr);
        const wxRect r = button->GetScreenRect();
        m_sim.MouseMove(r.GetLeft() + r.width / 2, r.GetTop() + r.height / 2);
        Settle(50);
        m_sim.MouseClick();
    }

    // Runs `act` once a modal dialog of type T is up and has the keyboard; false
    // when none came within the time.
    template <typename T>
    bool WhenActive(const std::function<void(T&)>& act, const std::function<void()>& open, int timeoutMs = 15000)
    {
        bool acted = false;
        wxTimer watch;
        watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (acted)
                return;
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* dlg = dynamic_cast<T*>(window); dlg && dlg->IsModal() && dlg->IsActive()) {
                    acted = true;
                    Settle(150);
                    act(*dlg);
                    return;
                }
        });
        watch.Start(50);
        open();
        const bool came = RunLoopUntil([&] { return acted; }, timeoutMs);
        // The dialog closes as the act left it; a test never leaves one waiting.
        RunLoopUntil(
            [] {
                for (wxWindow* window : wxTopLevelWindows)
                    if (auto* dlg = dynamic_cast<T*>(window); dlg && dlg->IsModal())
                        return false;
                return true;
            },
            5000);
        watch.Stop();
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dlg = dynamic_cast<T*>(window); dlg && dlg->IsModal())
                dlg->EndModal(wxID_CANCEL);
        return came;
    }

    // Undo Last Run from the Actions menu: the dialog's rows, then Restore clicked.
    std::vector<std::wstring> UndoLastRun()
    {
        std::vector<std::wstring> rows;
        const bool shown = WhenActive<CUndoLastRunDlg>(
            [&](CUndoLastRunDlg& dlg) {
                for (long i = 0; i < dlg.m_list->GetItemCount(); ++i)
                    rows.push_back(
                        (dlg.m_list->GetItemText(i, 0) + L" | " + dlg.m_list->GetItemText(i, 1)).ToStdWstring());
                Click(dlg.FindWindow(wxID_OK));
            },
            [this] { ActionsMenu('u'); });
        EXPECT_TRUE(shown) << "Undo Last Run did not open";
        RunLoopUntil([this] { return Dlg()->GetRun().IsIdle(); }, 10000);
        Settle(200);
        return rows;
    }

    // Yes/No questions come up as wx's own message window and are answered with a
    // real Enter (Yes is the default); their texts are kept.
    void AnswerQuestionsWithEnter()
    {
        SetMessageBoxHook([this](const std::wstring& text, long style) {
            m_messages.push_back(text);
            if (!(style & wxYES_NO))
                return wxOK;
            wxGenericMessageDialog box(Dlg(), text, "Quorvel", style);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            wxTimer answer;
            answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
                if (box.IsModal() && box.IsActive()) {
                    answer.Stop();
                    m_sim.Char(WXK_RETURN);
                } else if (std::chrono::steady_clock::now() > deadline && box.IsModal()) {
                    ADD_FAILURE() << "the question never got the keyboard";
                    box.EndModal(wxID_NO);
                }
            });
            answer.Start(50);
            return box.ShowModal() == wxID_YES ? wxYES : wxNO;
        });
    }

    static inline std::unique_ptr<CSambaServer> s_server;
    static inline std::string s_error;
    CTempDir m_data;
    CScopedEnv m_journalHome{"XDG_DATA_HOME", m_data.Host()};
    CKeptPasswords m_keyring;
    COpenbox m_wm;
    wxUIActionSimulator m_sim;
};

TEST_F(ShareWindowTest, PropertiesSaveTheLinkOnTheShareAndUndoBringsItBack)
{
    m_tmp.WriteFile("app.exe", std::string("MZ"));
    const std::vector<std::uint8_t> original = PutLink("guest", "props/a.lnk", WinPath() + L"app.exe", L"Before");
    const std::wstring file = Unc("guest", "props/a.lnk");
    CheckFolder(Unc("guest", "props"));
    SelectFile(file);

    // F2, a new description typed over the old one, OK clicked.
    std::wstring shownLocation;
    ASSERT_TRUE(WhenActive<CShtProp>(
        [&](CShtProp& dialog) {
            shownLocation = dialog.GetLocationBox()->GetValue().ToStdWstring();
            dialog.GetDescriptionBox()->SetFocus();
            dialog.GetDescriptionBox()->SelectAll();
            Settle(100);
            m_sim.Text("On the share");
            RunLoopUntil([&] { return dialog.GetDescriptionBox()->GetValue() == "On the share"; }, 3000);
            Click(dialog.FindWindow(wxID_OK));
        },
        [this] { m_sim.Char(WXK_F2); }))
        << "F2 did not open Shortcut Properties";
    EXPECT_EQ(shownLocation, file);
    EXPECT_TRUE(m_messages.empty()) << WideToUtf8(m_messages.empty() ? std::wstring() : m_messages[0]);
    EXPECT_EQ(DescriptionOn("guest", "props/a.lnk"), L"On the share");
    EXPECT_EQ(Dlg()->LastOutcome(), L"Shortcut saved: " + file);

    // The journal holds the server's file under its own name.
    CUndoLastRun journal;
    ASSERT_TRUE(journal.Load());
    EXPECT_EQ(journal.Heading().rfind(L"Properties: " + file, 0), 0u) << WideToUtf8(journal.Heading());
    const std::vector<std::wstring> rows = UndoLastRun();
    EXPECT_EQ(rows, (std::vector<std::wstring>{file + L" | will be restored"}));
    EXPECT_EQ(ServerBytes("guest", "props/a.lnk"), original);
    const std::vector<std::wstring> lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], L"Restored: " + file);
}

TEST_F(ShareWindowTest, ResolveRewritesTheLinkOnTheShareAndUndoBringsItBack)
{
    // The target's folder was renamed after the link was made.
    m_tmp.WriteFile("tree/old/app.exe", std::string("MZ"));
    const std::vector<std::uint8_t> original = PutLink("guest", "fix/moved.lnk", WinPath() + L"tree\\old\\app.exe");
    ASSERT_EQ(std::rename(m_tmp.HostPath("tree/old").c_str(), m_tmp.HostPath("tree/new").c_str()), 0);
    const std::wstring file = Unc("guest", "fix/moved.lnk");
    CheckFolder(Unc("guest", "fix"));
    SelectFile(file);

    ActionsMenu('v');
    ASSERT_TRUE(RunLoopUntil([&] { return ServerBytes("guest", "fix/moved.lnk") != original; }, 10000))
        << "the link on the share was not rewritten";
    Settle(200);
    EXPECT_TRUE(m_messages.empty()) << WideToUtf8(m_messages.empty() ? std::wstring() : m_messages[0]);
    EXPECT_EQ(Dlg()->LastOutcome(), L"Resolve: 1 of 1 shortcut(s) resolved.");
    m_tmp.WriteFile("copy.lnk", ServerBytes("guest", "fix/moved.lnk"));
    EXPECT_EQ(CShortcut(WinPath() + L"copy.lnk", true).m_strTarget, WinPath() + L"tree\\new\\app.exe");

    EXPECT_EQ(UndoLastRun(), (std::vector<std::wstring>{file + L" | will be restored"}));
    EXPECT_EQ(ServerBytes("guest", "fix/moved.lnk"), original);
}

// On the "user" share, which admits only the log-on the keyring keeps.
TEST_F(ShareWindowTest, DeleteSaysTheFileGoesForGoodAndUndoBringsItBack)
{
    const std::vector<std::uint8_t> original = PutLink("user", "del/gone.lnk", WinPath() + L"missing.exe");
    const std::vector<std::uint8_t> kept = PutLink("user", "del/kept.lnk", WinPath() + L"missing.exe");
    const std::wstring file = Unc("user", "del/gone.lnk");
    CheckFolder(Unc("user", "del"));
    EXPECT_GE(m_keyring.looked, 1) << "the share's refusal did not reach the keyring";
    SelectFile(file);

    AnswerQuestionsWithEnter();
    m_sim.Char(WXK_DELETE);
    ASSERT_TRUE(RunLoopUntil([&] { return !std::filesystem::exists(OnServer("user", "del/gone.lnk")); }, 10000))
        << "the link was not deleted from the share";
    Settle(200);
    ASSERT_EQ(m_messages.size(), 1u) << WideToUtf8(m_messages.back());
    EXPECT_EQ(m_messages[0], DeleteConfirmText(1, true));
    EXPECT_NE(m_messages[0].find(L"deleted permanently"), std::wstring::npos);
    EXPECT_EQ(Dlg()->LastOutcome(),
              L"Deleted 1 shortcut(s) on file servers for good (Undo Last Run brings them back).");
    EXPECT_EQ(ServerBytes("user", "del/kept.lnk"), kept);
    // Nothing went to the desktop's trash: there is none for a server's file.
    EXPECT_FALSE(std::filesystem::exists(m_data.Host() + "/Trash/files/gone.lnk"));
    const std::vector<std::wstring> lines = Lines();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), LoadMessage(2100) + file), lines.end())
        << "the deleted link is still listed";

    EXPECT_EQ(UndoLastRun(), (std::vector<std::wstring>{file + L" | will be restored"}));
    ASSERT_TRUE(std::filesystem::exists(OnServer("user", "del/gone.lnk")));
    EXPECT_EQ(ServerBytes("user", "del/gone.lnk"), original);
}

} // namespace
