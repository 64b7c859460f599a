// quorvel-cli: the program's command line with the console as host.
#include <unistd.h>

#include <gnu/libc-version.h>
#include <wx/version.h>

#include <cwctype>
#include <iostream>
#include <memory>

#include "app/messages.h"
#include "app/langmodule_text.h"
#include "app/profilefile.h"
#include "app/shortcutmode.h"
#include "cli/cliargs.h"
#include "cli/clilanguage.h"
#include "cli/consolehost.h"
#include "cli/consoleobserver.h"
#include "cli/consoleresults.h"
#include "cli/infocommand.h"
#include "cli/jsonlreport.h"
#include "cli/progressline.h"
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

namespace {

// What --version says: the program and what it was built with (and, where the two can
// differ, what it runs with).
void PrintVersion(std::ostream& out)
{
    out << "quorvel-cli (Quorvel) " << QV_VERSION << "\n"
        << TrText("Built with:") << "\n"
        << "  wxWidgets " << wxMAJOR_VERSION << '.' << wxMINOR_VERSION << '.' << wxRELEASE_NUMBER
        << " " << TrText("(base library)") << "\n"
        << "  GNU C Library " << __GLIBC__ << '.' << __GLIBC_MINOR__ << " "
        << TrFormat("(in use: %1)", gnu_get_libc_version()) << "\n"
#if defined(__clang__)
        << "  Clang " << __clang_version__ << "\n"
#elif defined(__GNUC__)
        << "  GCC " << __GNUC__ << '.' << __GNUC_MINOR__ << '.' << __GNUC_PATCHLEVEL__ << "\n"
#endif
#if defined(_GLIBCXX_RELEASE)
        << "  GNU C++ Library " << _GLIBCXX_RELEASE << " (" << __GLIBCXX__ << ")\n"
#endif
        ;
}

// Drives and shares: the profile's tables, then this run's --map options.
void MapNames(const CCliArgs& args, IProfileStore& profile)
{
    CPathNamespace& names = CPathNamespace::Get();
    names.LoadFrom(profile);
    for (const auto& [name, dir] : args.maps) {
        if (name.size() == 2 && name[1] == L':')
            names.MapDrive(static_cast<wchar_t>(std::towupper(name[0])), dir);
        else
            names.MapShare(name, dir);
    }
}

// File servers reached without a mount: the settings, then this run's options.  False,
// the message written, when the credentials file cannot be used.
bool SetUpServers(const CCliArgs& args, IProfileStore& profile)
{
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
            return false;
        }
        CSmbSession::Get().SetDefaultCredentials(creds);
    }
    return true;
}

// The run's commands (/c, /s, /r, ...) through the console host.  The exit status; a
// command line the run refuses gives 2 with `refused` set, and then no summary follows.
int RunCommands(const CCliArgs& args, IProfileStore& profile, CJsonlReport* jsonl, bool& refused)
{
    CConsoleResults results(std::cout);
    CConsoleHost host(results, std::cout, std::cerr);
    host.m_bYes = args.yes;
    host.m_bInteractive = isatty(STDIN_FILENO) != 0;
    // The progress line is for a person watching a terminal: never in a pipe or a log.
    std::unique_ptr<CProgressLine> progress;
    if (!args.quiet && isatty(STDERR_FILENO))
        progress = std::make_unique<CProgressLine>(STDERR_FILENO);
    std::unique_ptr<CConsoleObserver> observer;
    if (jsonl || progress || args.quiet)
        observer = std::make_unique<CConsoleObserver>(results, jsonl, progress.get(), args.quiet);
    host.m_pObserver = observer.get();
    host.m_pProgress = progress.get();
    results.SetPrinting(!jsonl);
    if (progress && isatty(STDOUT_FILENO))
        results.SetProgressLine(progress.get());

    CProcessRun run(host, results);
    run.m_nJobs = args.jobs;
    run.m_process.LoadProfile();
    run.m_strIgnoreList = profile.GetString(L"Options", L"Ignore List", L"");
    refused = true;
    if (!run.ApplyCommandLine(args.commandLine)) {
        std::cerr << "quorvel-cli: " << WideToUtf8(run.m_strCmdLineRefusal)
                  << "\n" << TrText("(see quorvel-cli --help)") << std::endl;
        return 2;
    }
    if (!run.m_strScriptFile.empty() && !run.m_pScript) {
        std::cerr << "quorvel-cli: "
                  << TrFormat("the script file \"%1\" could not be read or holds no action", WideToUtf8Text(run.m_strScriptFile))
                  << std::endl;
        return 2;
    }
    run.FinishCommandLine();
    if (!host.HasCommand()) {
        std::cerr << "quorvel-cli: " << TrText("nothing to run: give /c, /s, /r, /t, /n or /f (see --help)") << std::endl;
        return 2;
    }
    refused = false;
    bool reported = false;
    bool notSaved = false;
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
        return 2;
    return reported ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    LoadCliLanguage(ProgramDir(), QV_FILE_VERSION, std::cerr);
    CCliArgs args = ParseCliArgs(argc, argv);
    if (!args.error.empty()) {
        std::cerr << "quorvel-cli: " << args.error << "\n" << TrText("(see quorvel-cli --help)") << std::endl;
        return 2;
    }
    if (args.version) {
        PrintVersion(std::cout);
        return 0;
    }
    if (args.help || argc < 2) {
        std::cout << TrText(kCliHelp);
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
    MapNames(args, profile);
    if (!SetUpServers(args, profile)) {
        SetProfile(nullptr);
        return 2;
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
    // With JSON lines, standard output carries nothing else.
    std::unique_ptr<CJsonlReport> jsonl;
    if (args.jsonl && !args.info)
        jsonl = std::make_unique<CJsonlReport>(std::cout, args.dryRun);
    int status = 0;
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
            (jsonl ? std::cerr : std::cout) << WideToUtf8Text(shortcutMode.m_strMessage) << std::endl;
        if (shortcutMode.m_bNotSaved) {
            std::cerr << "quorvel-cli: " << TrText("the shortcut could not be saved: ")
                      << WideToUtf8Text(shortcutMode.m_strNotSavedReason) << std::endl;
            status = 2;
        }
    } else {
        bool refused = false;
        status = RunCommands(args, profile, jsonl.get(), refused);
        if (refused) {
            SetProfile(nullptr);
            return status;
        }
    }
    if (jsonl) {
        const CRunJournal* written = journal.Journal();
        jsonl->Summary(written ? written->RunId() : std::string(), status);
    }
    SetProfile(nullptr);
    return status;
}
