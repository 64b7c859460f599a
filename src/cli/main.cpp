// quorvel-cli: the program's command line with the console as host.
#include <unistd.h>

#include <cwctype>
#include <iostream>
#include <memory>

#include "app/messages.h"
#include "app/profilefile.h"
#include "app/shortcutmode.h"
#include "cli/cliargs.h"
#include "cli/consolehost.h"
#include "cli/consoleresults.h"
#include "cli/infocommand.h"
#include "cli/undocommand.h"
#include "journal/runjournal.h"
#include "run/processrun.h"
#include "platform/profile.h"
#include "platform/smb/smbsession.h"
#include "platform/smb/smbsettings.h"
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

    std::string profileFile;
    if (!args.profile.empty()) {
        std::string error;
        profileFile = ProfileFileFromOption(args.profile, error);
        if (profileFile.empty()) {
            std::cerr << "quorvel-cli: " << error << std::endl;
            return 2;
        }
    }

    CWxConfigProfile profile(profileFile);
    SetProfile(&profile);
    CPathNamespace& names = CPathNamespace::Get();
    names.LoadFrom(profile);
    for (const auto& [name, dir] : args.maps) {
        if (name.size() == 2 && name[1] == L':')
            names.MapDrive(static_cast<wchar_t>(std::towupper(name[0])), dir);
        else
            names.MapShare(name, dir);
    }

    // File servers reached without a mount: the settings, then this run's options.
    CSmbSettings smb = LoadSmbSettings(profile);
    if (args.smbPort > 0)
        smb.port = args.smbPort;
    if (args.smbTimeoutMs > 0)
        smb.timeoutMs = args.smbTimeoutMs;
    SetSmbSettings(smb);
    if (!args.credentials.empty()) {
        CSmbCredentials creds;
        std::string error;
        if (FAILED(ReadSmbCredentialsFile(args.credentials, creds, error))) {
            std::cerr << "quorvel-cli: " << error << std::endl;
            SetProfile(nullptr);
            return 2;
        }
        CSmbSession::Get().SetDefaultCredentials(creds);
    }

    if (args.listRuns) {
        const int listed = RunListRuns(std::cout);
        SetProfile(nullptr);
        return listed;
    }
    if (args.undo) {
        const int undone = RunUndo(args.undoRun, args.force, args.dryRun, args.invocation, std::cout, std::cerr);
        SetProfile(nullptr);
        return undone;
    }

    // Nothing may write in a dry run, whatever runs.
    g_bDryRun = args.dryRun;
    // Everything this command line writes is one run in the journal, so one undo
    // takes back a whole script.
    CJournalledRun journal(args.invocation, !args.dryRun && !args.info);
    int status = 0;
    bool notSaved = false;
    CShortcutModeResult shortcutMode;
    if (!args.info)
        shortcutMode = RunShortcutMode(args.commandLine, args.dryRun);
    if (args.info) {
        status = RunInfo(args.files, args.json, std::cout);
    } else if (shortcutMode.m_eState == EShortcutMode::Refused) {
        std::cerr << "quorvel-cli: " << WideToUtf8Text(shortcutMode.m_strMessage) << std::endl;
        status = 2;
    } else if (shortcutMode) {
        if (!shortcutMode.m_strMessage.empty())
            std::cout << WideToUtf8Text(shortcutMode.m_strMessage) << std::endl;
        if (shortcutMode.m_bNotSaved) {
            std::cerr << "quorvel-cli: the shortcut could not be saved: it is read-only, not writable "
                         "for this user, or no shortcut file" << std::endl;
            status = 2;
        }
    } else {
        CConsoleResults results(std::cout);
        CConsoleHost host(results, std::cout, std::cerr);
        host.m_bYes = args.yes;
        host.m_bInteractive = isatty(STDIN_FILENO) != 0;

        CProcessRun run(host, results);
        run.m_process.LoadProfile();
        run.m_strIgnoreList = profile.GetString(L"Options", L"Ignore List", L"");
        if (!run.ApplyCommandLine(args.commandLine)) {
            std::cerr << "quorvel-cli: " << WideToUtf8(FormatMessageArgs(LoadMessage(3201), run.m_strUnknownOption))
                      << "\n(see quorvel-cli --help)" << std::endl;
            SetProfile(nullptr);
            return 2;
        }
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
        bool outputFailed = false;
        bool unsearchedStart = false;
        while (host.HasCommand()) {
            ERunCommand command = host.NextCommand();
            if (command == ERunCommand::Close)
                break;
            if (command == ERunCommand::Check)
                run.OnCheck();
            else
                run.OnFindReplace();
            reported = reported || run.m_nReportedFiles > 0 || run.m_nUnsearchedFolders > 0;
            notSaved = notSaved || run.m_nNotSaved > 0;
            outputFailed = outputFailed || run.m_bOutputFailed;
            unsearchedStart = unsearchedStart || run.m_nUnsearchedStarts > 0;
        }
        // The start path itself could not be searched: nothing was checked.
        if (host.m_bRefusedToAsk || notSaved || outputFailed || unsearchedStart)
            status = 2;
        else
            status = reported ? 1 : 0;
    }
    SetProfile(nullptr);
    return status;
}
