// The log-in dialog a file server asks for: typed into as a user types, Log On only
// with a user name, the values handed back, and the dialog brought up by a real
// refusal of the private Samba server with the log-in it gives then used.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <memory>

#include "mainwnd/smblogin_ui.h"
#include "modalanswer.h"
#include "platform/findfile.h"
#include "platform/netfiles.h"
#include "platform/smb/smbsettings.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "promptfixture.h"
#include "sambaserver.h"
#include "screenshot.h"

using namespace guitest;

namespace {

// Types into a control as the keyboard does.
void TypeInto(wxTextCtrl* ctrl, const char* text)
{
    ctrl->SetFocus();
    Settle(50);
    wxUIActionSimulator sim;
    sim.Text(text);
    RunLoopUntil([&] { return ctrl->GetValue() == text; }, 3000);
}

TEST(SmbLoginDlg, LogOnNeedsAUserAndGivesBackWhatWasTyped)
{
    CSmbLoginValues values;
    values.server = L"files";
    CSmbLoginValues typed;
    bool enabledEmpty = true;
    CModalAnswer<CSmbLoginDlg> answer(
        [&](CSmbLoginDlg& dlg) {
            Settle(150);
            dlg.UpdateWindowUI(wxUPDATE_UI_RECURSE);
            enabledEmpty = dlg.FindWindow(wxID_OK)->IsEnabled();
            TypeInto(dlg.m_user, "CORP\\ann");
            TypeInto(dlg.m_password, "pa ss");
            dlg.m_remember->SetValue(true);
            dlg.UpdateWindowUI(wxUPDATE_UI_RECURSE);
            Settle(100);  // the box drawn ticked before the shot
            EXPECT_TRUE(dlg.FindWindow(wxID_OK)->IsEnabled());
            const char* theme = std::getenv("GTK_THEME");
            const bool dark = theme && std::string(theme).find("dark") != std::string::npos;
            SaveWindowShot(&dlg, dark ? "smblogin-dark.png" : "smblogin-light.png");
            typed = dlg.Values();
            ClickButton(&dlg, wxID_OK);
        },
        wxID_CANCEL);
    CSmbLoginDlg dlg(values, nullptr);
    EXPECT_EQ(dlg.ShowModal(), wxID_OK);
    EXPECT_FALSE(enabledEmpty);
    EXPECT_EQ(typed.user, L"CORP\\ann");
    EXPECT_EQ(typed.password, L"pa ss");
    const CSmbCredentials creds = typed.Credentials();
    EXPECT_EQ(creds.user, "ann");
    EXPECT_EQ(creds.domain, "CORP");
    EXPECT_EQ(creds.password, "pa ss");
    EXPECT_TRUE(typed.remember);
}

// Remembers in memory what the window would keep in the keyring.
class CMemoryPasswords : public ISmbPasswordStore {
public:
    bool Lookup(const std::wstring&, CSmbCredentials&) override { return false; }
    void Store(const std::wstring& server, const CSmbCredentials& creds) override
    {
        stored.emplace_back(server, creds);
    }
    std::vector<std::pair<std::wstring, CSmbCredentials>> stored;
};

TEST(SmbLoginDlg, ARefusingServerAsksAgainAfterAWrongPasswordThenUsesTheRightOne)
{
    if (const std::string why = CSambaServer::Unavailable(); !why.empty())
        GTEST_SKIP() << why;
    if (CorpusDir("lnk").empty())
        GTEST_SKIP() << "the sample corpus (../shared/corpus) is absent";
    CSambaServer server;
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    CPathNamespace::Get().Clear();
    CSmbSettings settings;
    settings.port = server.Port();
    SetSmbSettings(settings);
    CSmbSession::Get().Reset();
    CMemoryPasswords passwords;
    CSmbSession::Get().SetPasswordStore(&passwords);
    InstallSmbLogin(nullptr);
    CSmbSession::Get().SetPasswordStore(&passwords);

    std::vector<std::wstring> headings;
    CModalAnswerer<CSmbLoginDlg> answerer([&](CSmbLoginDlg& dlg, int count) {
        headings.push_back(dlg.Values().Heading());
        // Asked again, the dialog keeps the user name and wants the password only.
        if (count == 0)
            TypeInto(dlg.m_user, server.User().c_str());
        else
            EXPECT_EQ(dlg.m_user->GetValue().ToStdString(), server.User());
        TypeInto(dlg.m_password, count == 0 ? "wrong" : CSambaServer::kPassword);
        dlg.m_remember->SetValue(count > 0);
        ClickButton(&dlg, wxID_OK);
    });
    std::vector<CFindData> entries;
    HRESULT listed = E_FAIL;
    // The lookup runs from the event loop, as a run does.
    wxTheApp->CallAfter([&] { listed = NetFiles()->List(server.Unc("user") + L"\\lnk", entries); });
    ASSERT_TRUE(RunLoopUntil([&] { return listed != E_FAIL; }, 20000));
    EXPECT_EQ(listed, S_OK);
    EXPECT_FALSE(entries.empty());
    ASSERT_EQ(headings.size(), 2u);
    EXPECT_EQ(headings[0].find(L"incorrect"), std::wstring::npos);
    EXPECT_NE(headings[1].find(L"The user name or password is incorrect."), std::wstring::npos);
    ASSERT_EQ(passwords.stored.size(), 1u);
    EXPECT_EQ(passwords.stored[0].second.password, CSambaServer::kPassword);
    CSmbSession::Get().SetPrompt(nullptr);
    CSmbSession::Get().SetPasswordStore(nullptr);
    CSmbSession::Get().Reset();
}

}  // namespace
