// The program's entry point.  The command-line shortcut mode ("quorvel link target
// [arguments]") edits one shortcut and ends before any window system is started, so it
// works without a display; otherwise the application runs its main window.
#include <wx/app.h>
#include <wx/init.h>

#include <clocale>
#include <string>
#include <vector>

#include "app/cmdlinetext.h"
#include "app/qvapp.h"
#include "app/shortcutmode.h"
#include "platform/profile.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "platform/wxprofile.h"

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    std::vector<std::wstring> words;
    for (int i = 1; i < argc; ++i)
        words.push_back(Utf8ToWide(argv[i]));
    const std::wstring profileFile = TakeProfileOption(words);
    const std::wstring cmdLine = JoinCommandLine(words);

    {
        // The settings file holds the drive and share tables the paths resolve through.
        CWxConfigProfile profile(WideToUtf8(profileFile));
        SetProfile(&profile);
        CPathNamespace::Get().LoadFrom(profile);
        const bool done = RunShortcutMode(cmdLine);
        SetProfile(nullptr);
        if (done)
            return 0;
    }

    // wx sees only the program's name: the words are the program's own.
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    wxApp::SetInstance(new CQvApp(cmdLine, WideToUtf8(profileFile)));
    return wxEntry(wxArgc, wxArgv);
}
