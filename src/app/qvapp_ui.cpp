#include "app/qvapp_ui.h"

#include "app/appresources_ui.h"
#include "app/messagepump_ui.h"
#include "app/helpbook_ui.h"
#include "app/messages.h"
#include "app/msgbox_ui.h"
#include "mainwnd/promptdlg_ui.h"
#include "mainwnd/smblogin_ui.h"
#include "platform/profile.h"
#include "platform/smb/smbsettings.h"
#include "platform/winpath.h"
#include "platform/wxprofile.h"

CLanguageModule::EResult LoadLanguageModule(CLanguageModule& module, const wxString& dir,
                                            const wxString& language)
{
    return module.Load(dir, ProgramFileVersion(), language,
                       [](const std::wstring& text) { QvMessageBox(text, wxOK); });
}

CQvApp::CQvApp(const std::wstring& cmdLine, const std::string& profileFile)
    : m_strCmdLine(cmdLine), m_strProfileFile(profileFile)
{
}

CQvApp::~CQvApp() { m_language.Unload(); }

bool CQvApp::OnInit()
{
    // wxApp's own command-line parsing would refuse the program's slash options.
    SetAppName(wxString(kAppName));
    SetVendorName(wxString(kVendorName));
    SetAppDisplayName(wxString(DefaultMessage(57344)));
    InitAppResources();

    // 1. The language catalog, with its version check.
    LoadLanguageModule(m_language, AppDataDir());
    if (m_fnStartError) {
        QvMessageBox(m_fnStartError(), wxOK | wxICON_ERROR);
        return false;
    }
    // 2. The component runtime has no counterpart here.
    // 3. The settings store: the per-user file (or the one given for tests), with the
    //    drive and share tables kept in it.
    m_pProfile = std::make_unique<CWxConfigProfile>(m_strProfileFile);
    SetProfile(m_pProfile.get());
    CPathNamespace::Get().LoadFrom(*m_pProfile);
    SetSmbSettings(LoadSmbSettings(*m_pProfile));

    InstallGuiMessagePump();
    // 6. The main window: its constructor loads the settings, its creation applies the
    //    command line; the program ends when it closes.
    auto* dlg = new CPromptDlg(m_strCmdLine);
    if (!dlg->Create()) {
        delete dlg;
        return false;
    }
    m_pMainDlg = dlg;
    SetTopWindow(dlg);
    // A file server that refuses asks for a log-in over the main window.
    InstallSmbLogin(dlg);
    dlg->Bind(wxEVT_DESTROY, [this, dlg](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == dlg) {
            m_pMainDlg = nullptr;
            CSmbSession::Get().SetPrompt(nullptr);
        }
        event.Skip();
    });
    dlg->Show();
    if (!m_strOpenFile.empty()) {
        const std::wstring file = m_strOpenFile;
        dlg->CallAfter([dlg, file] { dlg->OpenShortcutFile(file); });
    }
    return true;
}

int CQvApp::OnExit()
{
    HelpBook().Close();
    RemoveGuiMessagePump();
    SetProfile(nullptr);
    m_pProfile.reset();
    m_language.Unload();
    return wxApp::OnExit();
}

void CQvApp::WinHelp(int context, int command) { HelpBook().WinHelp(context, command); }
