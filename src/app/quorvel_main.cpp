// The program's entry point.  The command-line shortcut mode ("quorvel link target
// [arguments]") edits one shortcut and ends before any window system is started, so it
// works without a display; otherwise the application runs its main window.
#include <wx/app.h>
#include <wx/init.h>

#include <clocale>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "app/cmdlineoptions.h"
#include "app/cmdlinetext.h"
#include "app/messageids.h"
#include "app/messages.h"
#include "app/profilefile.h"
#include "app/qvapp_ui.h"
#include "app/shortcutmode.h"
#include "platform/profile.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "platform/wxprofile.h"

namespace {

// Tells a start-up refusal on standard error and, when a display is there, in a
// message box; the program then ends without running anything.
// `message` makes the text; the window calls it again once its language is chosen.
int RefuseStart(char** argv, const std::wstring& cmdLine, const std::string& profileFile,
                const std::function<std::wstring()>& message)
{
    std::cerr << "quorvel: " << WideToUtf8(message()) << std::endl;
    // Without a display the window system cannot even start; standard error is all
    // there is.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(x11 && *x11) && !(wayland && *wayland))
        return 2;
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    auto* app = new CQvApp(cmdLine, profileFile);
    app->m_fnStartError = message;
    wxApp::SetInstance(app);
    wxEntry(wxArgc, wxArgv);
    return 2;
}

std::function<std::wstring()> UnknownOption(const std::wstring& word)
{
    return [word] { return FormatMessageArgs(LoadMessage(msg::kUnknownOption), word); };
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    std::vector<std::wstring> words;
    for (int i = 1; i < argc; ++i)
        words.push_back(Utf8ToWide(argv[i]));
    std::wstring profileName, unknown;
    const bool optionsKnown = TakeRunnerOptions(words, profileName, unknown);
    const std::wstring cmdLine = JoinCommandLine(words);
    if (!optionsKnown)
        return RefuseStart(argv, cmdLine, {}, UnknownOption(unknown));
    std::string profileFile;
    if (!profileName.empty()) {
        std::string error;
        profileFile = ProfileFileFromOption(WideToUtf8(profileName), error);
        if (profileFile.empty())
            return RefuseStart(argv, cmdLine, {}, [error] { return Utf8ToWide(error); });
    }

    std::wstring openFile;
    {
        // The settings file holds the drive and share tables the paths resolve through.
        CWxConfigProfile profile(profileFile);
        SetProfile(&profile);
        CPathNamespace::Get().LoadFrom(profile);
        const CShortcutModeResult shortcutMode = RunShortcutMode(cmdLine);
        openFile = ShortcutFileToOpen(cmdLine);
        SetProfile(nullptr);
        if (shortcutMode.m_eState == EShortcutMode::Refused) {
            const std::wstring text = shortcutMode.m_strMessage;
            return RefuseStart(argv, cmdLine, profileFile, [text] { return text; });
        }
        // Without a window of its own the mode's only word is this one: a change
        // that was not written is never passed over in silence.
        if (shortcutMode.m_bNotSaved) {
            const std::wstring link = shortcutMode.m_strLink;
            return RefuseStart(argv, cmdLine, profileFile,
                               [link] { return FormatMessageArgs(LoadMessage(msg::kShortcutNotSavedLeftAlone), link); });
        }
        if (shortcutMode)
            return 0;
    }
    // One shortcut file alone (opened from a file manager): the main window shows it in
    // the Shortcut Properties dialog; nothing else of the command line runs.
    if (!openFile.empty()) {
        int wxArgc = 1;
        char* wxArgv[] = {argv[0], nullptr};
        auto* app = new CQvApp(std::wstring(), profileFile);
        app->m_strOpenFile = openFile;
        wxApp::SetInstance(app);
        return wxEntry(wxArgc, wxArgv);
    }
    // An unknown option, a path given twice, a run over a word that names nothing:
    // nothing of the command line may run.  The record is made again when the
    // window's language is chosen, so that the message comes in it.
    if (!CCmdLineOptions(cmdLine).Refusal().empty())
        return RefuseStart(argv, cmdLine, profileFile, [cmdLine] { return CCmdLineOptions(cmdLine).Refusal(); });

    // wx sees only the program's name: the words are the program's own.
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    wxApp::SetInstance(new CQvApp(cmdLine, profileFile));
    return wxEntry(wxArgc, wxArgv);
}
