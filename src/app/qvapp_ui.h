#pragma once
// The application: chooses the texts the program shows (its own or the language
// catalog's), prepares the settings store, and runs the main window; when the window
// closes, the program ends.  The command-line shortcut mode, which needs no window,
// runs before this object exists (see quorvel_main.cpp).
#include <functional>
#include <memory>
#include <string>

#include <wx/app.h>

#include "app/langmodule_ui.h"

class CPromptDlg;
class IProfileStore;

class CQvApp : public wxApp {
public:
    // `cmdLine` is the program's command line (after its name); `profileFile` the
    // settings file to use, empty for the per-user default.
    CQvApp(const std::wstring& cmdLine, const std::string& profileFile);
    ~CQvApp() override;

    bool OnInit() override;
    int OnExit() override;

    // The help request: a topic-number request (command 1) opens that topic of the
    // help book; any other command shows its contents.
    void WinHelp(int context, int command);

    CLanguageModule& LanguageModule() { return m_language; }
    CPromptDlg* MainDialog() const { return m_pMainDlg; }

    // Set when the command line cannot run: the start shows this text and ends
    // without opening the main window.
    std::function<std::wstring()> m_fnStartError;
    // A shortcut file to show in the Shortcut Properties dialog once the window is up.
    std::wstring m_strOpenFile;

private:
    std::wstring m_strCmdLine;
    std::string m_strProfileFile;
    CLanguageModule m_language;
    std::unique_ptr<IProfileStore> m_pProfile;
    CPromptDlg* m_pMainDlg = nullptr;
};

// Loads the language catalog from `dir` (the program's folder) and checks its version
// against the program's, showing message 3018 when it differs.
CLanguageModule::EResult LoadLanguageModule(CLanguageModule& module, const wxString& dir,
                                            const wxString& language = wxString());
