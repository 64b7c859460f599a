// quorvel-cli: the program's command line with the console as host.
#include <unistd.h>

#include <cwctype>
#include <iostream>
#include <memory>

#include "app/shortcutmode.h"
#include "cli/cliargs.h"
#include "cli/consolehost.h"
#include "cli/infocommand.h"
#include "run/processrun.h"
#include "platform/profile.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "platform/wxprofile.h"
#include "shortcut/searchreplace.h"

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    CCliArgs args = ParseCliArgs(argc, argv);
    if (!args.error.empty()) {
        std::cerr << "quorvel-cli: " << args.error << "\n(see quorvel-cli --help)" << std::endl;
        return 2;
    }
    if (args.help || argc < 2) {
        std::cout << kCliHelp;
        return 0;
    }

    CWxConfigProfile profile(args.profile);
    SetProfile(&profile);
    CPathNamespace& names = CPathNamespace::Get();
    names.LoadFrom(profile);
    for (const auto& [name, dir] : args.maps) {
        if (name.size() == 2 && name[1] == L':')
            names.MapDrive(static_cast<wchar_t>(std::towupper(name[0])), dir);
        else
            names.MapShare(name, dir);
    }

    int status = 0;
    bool notSaved = false;
    if (args.info) {
        status = RunInfo(args.files, args.json, std::cout);
    } else if (RunShortcutMode(args.commandLine, &notSaved)) {
        if (notSaved) {
            std::cerr << "quorvel-cli: the shortcut could not be saved: it is read-only, not writable "
                         "for this user, or no shortcut file" << std::endl;
            status = 2;
        }
    } else {
        g_bDryRun = args.dryRun;
        CSearchListModel results;
        results.m_bTree = 0;
        CConsoleHost host(results, std::cout, std::cerr);
        host.m_bYes = args.yes;
        host.m_bInteractive = isatty(STDIN_FILENO) != 0;
        results.SetView(&host);

        CProcessRun run(host, results);
        run.m_process.LoadProfile();
        run.m_strIgnoreList = profile.GetString(L"Options", L"Ignore List", L"");
        run.ApplyCommandLine(args.commandLine);
        if (!run.m_strScriptFile.empty() && !run.m_pScript) {
            std::cerr << "quorvel-cli: the script file \"" << WideToUtf8Text(run.m_strScriptFile)
                      << "\" could not be read or holds no action" << std::endl;
            return 2;
        }
        run.FinishCommandLine();
        if (!host.HasCommand()) {
            std::cerr << "quorvel-cli: nothing to run: give /c, /s, /r, /t, /n or /f (see --help)" << std::endl;
            return 2;
        }
        bool reported = false;
        while (host.HasCommand()) {
            ERunCommand command = host.NextCommand();
            if (command == ERunCommand::Close)
                break;
            if (command == ERunCommand::Check)
                run.OnCheck();
            else
                run.OnFindReplace();
            reported = reported || run.m_nReportedFiles > 0;
            notSaved = notSaved || run.m_nNotSaved > 0;
        }
        results.SetView(nullptr);
        if (host.m_bRefusedToAsk || notSaved)
            status = 2;
        else
            status = reported ? 1 : 0;
    }
    SetProfile(nullptr);
    return status;
}
