#include "run/processrun.h"

#include <algorithm>
#include <chrono>

#include "app/langmodule_text.h"
#include "app/messagepump.h"
#include "app/messageids.h"
#include "app/messages.h"
#include "app/pathnormalizer.h"
#include "enum/filelist.h"
#include "journal/runjournal.h"
#include "platform/environment.h"
#include "platform/netfiles.h"
#include "platform/urlfile.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "platform/writefence.h"
#include "platform/wstrings.h"
#include "results/clipfile.h"
#include "results/markup.h"
#include "results/resultslist.h"
#include "run/fileidset.h"
#include "run/filework.h"
#include "run/jobplan.h"
#include "run/readahead.h"
#include "run/runcontext.h"
#include "run/runobserver.h"
#include "shortcut/processflags.h"
#include "shortcut/searchreplace.h"
#include "shortcut/splittext.h"

CProcessRun::CProcessRun(IRunHost& host, CSearchListModel& results) : m_host(host), m_results(results) {}

CProcessRun::~CProcessRun() = default;

void CProcessRun::OnCheck()
{
    if (!IsIdle()) {
        RequestStop();
        return;
    }
    if (m_pScript || m_pCmdLine || m_host.ReadControls(m_process))
        ProcessFiles(PF_CHECK, nullptr, nullptr);
}

void CProcessRun::OnFindReplace()
{
    CChangePathsValues values;
    values.m_strSearch = m_process.m_strSearch;
    values.m_strReplace = m_process.m_strReplace;
    values.m_bCheckBeforeReplace = m_process.m_bCheckBeforeReplace;
    values.m_bUncLeft = m_process.m_bUncLeft;
    values.m_bPrompt = m_process.m_bPrompt;
    values.m_bShowProgress = m_process.m_bShowProgress;
    values.m_nTracking = 2;

    EChangePathsResult outcome;
    if (m_pCmdLine) {
        const CCmdLineOptions& rec = *m_pCmdLine;
        if (rec.m_bSearch && !rec.m_bReplace) {
            outcome = EChangePathsResult::Search;
        } else if (rec.m_bReplace || rec.m_bMakeTracking || rec.m_bMakeNonTracking) {
            outcome = EChangePathsResult::Replace;
            if (rec.m_bMakeNonTracking)
                values.m_nTracking = 1;
            else if (rec.m_bMakeTracking)
                values.m_nTracking = 0;
        } else {
            // A command line that names no action: nothing to do.
            return;
        }
    } else {
        outcome = m_host.ShowChangePaths(values);
        if (outcome == EChangePathsResult::Cancel)
            return;
    }

    m_process.m_strSearch = values.m_strSearch;
    m_process.m_strReplace = values.m_strReplace;
    m_process.m_bCheckBeforeReplace = values.m_bCheckBeforeReplace;
    m_process.m_bUncLeft = values.m_bUncLeft;
    m_process.m_bPrompt = values.m_bPrompt;
    m_process.m_bShowProgress = values.m_bShowProgress;

    if (!m_pScript && !m_pCmdLine && !m_host.ReadControls(m_process))
        return;

    const std::wstring separator = m_pCmdLine ? L"|" : L"\r\n";
    std::vector<std::wstring> findList, replaceList;
    SplitText(m_process.m_strSearch, findList, separator, true);
    SplitText(m_process.m_strReplace, replaceList, separator, false);

    unsigned flags = PF_FIND;
    if (!m_process.m_bCheckBeforeReplace)
        flags |= PF_NO_PATH_CHECK;
    if (outcome == EChangePathsResult::Replace) {
        if (values.m_nTracking == 2) {
            if (findList.size() != replaceList.size()) {
                m_host.ShowMessage(LoadMessage(msg::kSamePathCount));
                return;
            }
            flags |= PF_REPLACE;
        } else if (values.m_nTracking == 1) {
            flags |= PF_MAKE_NONTRACKING;
        } else {
            flags |= PF_MAKE_TRACKING;
        }
    }
    ProcessFiles(flags, &findList, &replaceList);
}

namespace {

// The ignore list a shortcut is given: the action's "Ignore Drives" when set, else
// the options' list, upper-cased.
std::vector<std::wstring> IgnoreListFor(const CProcessInfo& process, const std::wstring& optionsList)
{
    std::vector<std::wstring> list;
    if (!process.m_strIgnoreDrives.empty())
        SplitText(process.m_strIgnoreDrives, list, L"|", true);
    else if (!optionsList.empty())
        SplitText(optionsList, list, L"\r\n", true);
    return list;
}

// The label above the results list is read by a person: it changes when its
// percentage does, and otherwise at most this often.  Formatting it for every file
// would cost more than checking a small shortcut does.
constexpr std::chrono::milliseconds kLabelInterval(40);

// Posts the run a command-line record or a script action asks for: a Check, or a
// Find or Replace (which also makes links tracking or non-tracking).
void PostCommandOf(IRunHost& host, const CCmdLineOptions& rec)
{
    if (rec.m_bCheck)
        host.PostCommand(ERunCommand::Check);
    else if ((rec.m_bSearch && !rec.m_bReplace) || rec.m_bReplace || rec.m_bMakeTracking ||
             rec.m_bMakeNonTracking)
        host.PostCommand(ERunCommand::FindReplace);
}

} // namespace

// The state of one pass over the files a walk listed.
struct CProcessRun::CFilesPass {
    CFilesPass(CFileList& files, CClipFile* out, unsigned runFlags, IRunObserver* follower)
        : list(files), output(out), flags(runFlags), observer(follower)
    {
    }
    CFileList& list;
    CClipFile* output;
    unsigned flags;
    IRunObserver* observer;
    CFileWorkSettings settings;
    CFileIdSet seen;
    long count = 0;
    // The label above the list is read by a person: see kLabelInterval.
    std::wstring progressFormat;
    std::wstring fileLineHead;
    long labelPercent = -1;
    std::chrono::steady_clock::time_point labelTime;
    std::wstring line;  // one buffer for every reported line
};

void CProcessRun::ProcessFiles(unsigned flags, const std::vector<std::wstring>* findList,
                               const std::vector<std::wstring>* replaceList)
{
    ++m_nRuns;
    m_nReportedFiles = 0;
    m_nNotSaved = 0;
    m_bOutputFailed = false;
    m_nUnsearchedStarts = 0;
    m_nUnsearchedFolders = 0;
    m_nProcessed = 0;
    m_nChanged = 0;
    m_nMissingNew = 0;
    m_bStopped = false;
    // Many targets share few folders: over a run, folder listings may answer for a
    // few milliseconds without asking the file system again.
    struct CTrustWindow {
        CTrustWindow() { CPathNamespace::Get().SetTrustWindow(std::chrono::milliseconds(5)); }
        ~CTrustWindow() { CPathNamespace::Get().SetTrustWindow(std::chrono::microseconds(0)); }
    } trust;
    CEnvironmentCache environment;
    // A run that writes keeps what it replaces, so that it can be taken back.
    const unsigned writing = flags & (PF_REPLACE | PF_MAKE_TRACKING | PF_MAKE_NONTRACKING);
    const std::string command = (flags & PF_REPLACE)         ? TrText("Replace: ")
                                : (flags & PF_MAKE_TRACKING) ? TrText("Make tracking: ")
                                                             : TrText("Make non-tracking: ");
    CJournalledRun journal(writing ? command + WideToUtf8(m_process.m_strPath) : std::string(), writing && !g_bDryRun);
    m_results.ResetContent();
    m_nLines = 0;
    MarkRunning();
    IRunObserver* const observer = m_host.Observer();
    if (observer)
        observer->RunStarted(flags, m_process.m_strPath);

    if (m_process.m_bShowProgress)
        m_pProgress = m_host.CreateProgress();
    // The progress window goes with the run, however the run ends.
    struct CProgressEnd {
        CProcessRun& run;
        ~CProgressEnd()
        {
            if (run.m_pProgress) {
                run.m_host.DestroyProgress(run.m_pProgress);
                run.m_pProgress = nullptr;
            }
        }
    } progressEnd{*this};

    CFileList list;
    list.m_pbCancel = &m_bIdle;
    list.m_nSortKey = 0;
    list.m_bAscending = 1;
    // While a large tree is walked the count of files found shows that the run is
    // working: in the progress window, or else in the label above the list.
    list.m_textInterval = kLabelInterval;
    auto countText = [this, &list, observer](const std::wstring& text) {
        if (observer)
            observer->FilesFound(list.m_nFiles, list.m_nDirs);
        if (m_pProgress)
            m_pProgress->SetMessageLine(text);
        else
            m_host.SetResultsLabel(text);
    };
    // Servers that failed in an earlier run are tried again, once each; the
    // connections the run's workers opened end with it, however it ends.
    struct CNetRun {
        INetFiles* net = NetFiles();
        CNetRun()
        {
            if (net)
                net->NewRun();
        }
        ~CNetRun()
        {
            if (net)
                net->EndRun();
        }
    } netRun;
    // Only a run that writes clears away what killed saves left, and says so.
    list.m_bClearStaleTemps = writing && !g_bDryRun;
    list.Build(m_process.m_strPath, m_process.m_strMask, m_process.m_bSubdirs, countText);

    if (!StopRequested()) {
        RunOverFiles(list, flags, findList, replaceList);
    } else {
        // Stopped while the files were gathered: nothing was processed, and the list
        // says so rather than ending without a word.
        m_bStopped = true;
        std::wstring summary = Summary(list, flags);
        Report(nullptr, summary);
    }

    if (m_pProgress) {
        m_host.DestroyProgress(m_pProgress);
        m_pProgress = nullptr;
    }
    MarkIdle();
    m_host.SetResultsLabel(LoadMessage(msg::kResultsLabel));

    if (m_pScript) {
        ScriptStep();
        if (m_pScript)
            return;
    }
    if (m_pCmdLine) {
        if (m_pCmdLine->m_bQuit)
            m_host.PostCommand(ERunCommand::Close);
        m_pCmdLine.reset();
    }
}

std::unique_ptr<CClipFile> CProcessRun::OpenOutput(const CFileList& list)
{
    if (m_process.m_strOutputFile.empty())
        return nullptr;
    try {
        return std::make_unique<CClipFile>(m_process.m_strOutputFile, m_process.m_bAppend, CClipFile::kRunOpenFlags,
                                           [&list](const std::wstring& file) { return list.Lists(file); });
    } catch (const CFileException& error) {
        // The run goes on without the file, but the user asked for it and is told so.
        m_bOutputFailed = true;
        // The clipboard and the printer are no files: "path not found" would only
        // puzzle; say that the destination is not there.
        const bool destination = ClipDestinationOf(m_process.m_strOutputFile) != EClipDestination::File;
        m_host.ShowMessage(FormatMessageArgs(LoadMessage(msg::kOutputNotOpened), m_process.m_strOutputFile,
                                             destination ? LoadMessage(msg::kNoPrinterOrClipboard) : error.Reason()));
        return nullptr;
    }
}

// The files the walk listed: the preamble of what the walk passed over, every file,
// the summary.
void CProcessRun::RunOverFiles(CFileList& list, unsigned flags, const std::vector<std::wstring>* findList,
                               const std::vector<std::wstring>* replaceList)
{
    std::unique_ptr<CClipFile> output = OpenOutput(list);
    ResetConfirmState();
    ReportUnsearched(list, output.get());
    for (const std::wstring& temp : list.m_removedTemps) {
        std::wstring removed = TrText(L"Removed the temporary file of an interrupted save : ") + (MARK_FILE + temp);
        Report(output.get(), removed);
    }

    // Links are written only inside the folders the run was given, though symbolic
    // links may lead the walk elsewhere; and a file the walk reached under several
    // names (links, hard links) is processed under the first only, so a replacement
    // is never made twice.
    std::vector<std::string> roots;
    for (const std::wstring& root : list.m_walkRoots) {
        std::string host;
        if (CPathNamespace::Get().Resolve(root, host))
            roots.push_back(host);
    }
    const CWriteFence fence(roots);
    const CFolderHoldScope folders;

    CFilesPass pass(list, output.get(), flags, m_host.Observer());
    pass.settings.m_nFlags = flags;
    pass.settings.m_pFindList = findList;
    pass.settings.m_pReplaceList = replaceList;
    pass.settings.m_ignoreList = IgnoreListFor(m_process, m_strIgnoreList);
    pass.settings.m_bPrompt = m_process.m_bPrompt;
    pass.settings.m_nSearchFields = m_process.m_nSearchFields;
    pass.settings.m_bShowAll = m_process.m_bShowAll;
    pass.settings.m_bKeepNotes = pass.observer != nullptr;
    pass.count = list.m_nFiles;
    pass.seen.Reserve(static_cast<std::size_t>(std::max(pass.count, 0L)));
    if (pass.count > 0) {
        if (m_pProgress)
            m_pProgress->SetText(2305, pass.count);
        pass.progressFormat = LoadMessage(msg::kFilesToProcess);
        pass.fileLineHead = LoadMessage(msg::kProcessingFile) + MARK_FILE;
        // A run that writes or may ask the user works file after file; one that only
        // reads may work its files ahead on several threads.
        const CJobChoice jobs = RunOnlyReads(flags) ? ChooseJobs(m_nJobs, list.m_walkRoots, UsableProcessors())
                                                    : CJobChoice();
        if (jobs.m_bParallel && pass.count > 1)
            ProcessInParallel(pass, jobs.m_plan);
        else
            ProcessSerially(pass);
    }

    // A server that refused, could not be reached or went away is said once, as a
    // place that could not be searched, not once per link on it; by name, since
    // workers meet the servers in no fixed order.
    if (INetFiles* net = NetFiles()) {
        std::vector<CNetNotice> notices = net->TakeNotices();
        std::stable_sort(notices.begin(), notices.end(), [](const CNetNotice& a, const CNetNotice& b) {
            return UpperCase(a.server) < UpperCase(b.server);
        });
        for (const CNetNotice& notice : notices)
            ReportUnsearchedFolder(output.get(), notice.server, notice.status, false);
    }
    if (pass.observer)
        pass.observer->RunFinished(list.m_nFiles, list.m_nDirs, m_bStopped);
    std::wstring summary = Summary(list, flags);
    Report(output.get(), summary);

    if (output) {
        const CFileException* failure = output->WriteFailure();
        if (failure) {
            m_bOutputFailed = true;
            m_host.ShowMessage(
                FormatMessageArgs(LoadMessage(msg::kOutputNotWritten), m_process.m_strOutputFile, failure->Reason()));
        }
        output.reset();
        if (!m_pCmdLine && !failure)
            m_host.ShowMessage(LoadMessage(msg::kOutputFileProduced));
    }
}

// Before file `i`: the host's messages (a stop among them), then the progress; false
// when the run was stopped.
bool CProcessRun::BeforeFile(CFilesPass& pass, long i)
{
    PumpMessages();
    if (StopRequested()) {
        m_bStopped = true;
        return false;
    }
    ShowProgress(pass, i);
    return true;
}

// The label above the list and the progress window, before file `i` is reported.
void CProcessRun::ShowProgress(CFilesPass& pass, long i)
{
    const long percent = i * 100 / pass.count;
    const auto now = std::chrono::steady_clock::now();
    if (percent != pass.labelPercent || now - pass.labelTime >= kLabelInterval) {
        m_host.SetResultsLabel(FormatMessageText(pass.progressFormat, pass.count - i, percent));
        if (pass.observer)
            pass.observer->FilesDone(i, pass.count);
        pass.labelPercent = percent;
        pass.labelTime = now;
    }
}

void CProcessRun::ShowFile(long i)
{
    if (m_pProgress) {
        m_pProgress->SetFileText(m_strCurrentFile);
        m_pProgress->SetPos(i);
    }
}

void CProcessRun::ProcessSerially(CFilesPass& pass)
{
    const bool writing = !RunOnlyReads(pass.flags);
    const bool tracking = (pass.flags & (PF_MAKE_TRACKING | PF_MAKE_NONTRACKING)) != 0;
    CFileWorkSettings& settings = pass.settings;
    settings.m_pConfirmer = &m_host;
    CFileWork work(settings);
    CFileOutcome outcome;
    for (long i = 0; i < pass.count; ++i) {
        if (!BeforeFile(pass, i))
            break;
        pass.list.NextName(m_strCurrentFile, outcome.m_bListedRegular);
        ShowFile(i);

        // The look that tells the file's identity opens it, for the load to take
        // over; whatever the load leaves is closed with this file.
        struct CLookEnd {
            ~CLookEnd() { ForgetFileLook(); }
        } lookEnd;
        if (CFileId id; GetFileId(m_strCurrentFile, id, outcome.m_bListedRegular) && !pass.seen.Insert(id)) {
            ++m_nProcessed;  // processed already, under another name
            continue;
        }
        // A stop that came while the progress was shown ends the run before this
        // link (the tracking switch and an Internet shortcut finish theirs first).
        if (!tracking && !IsInternetShortcutPath(m_strCurrentFile) && StopRequested()) {
            m_bStopped = true;
            break;
        }
        outcome.ClearResults();
        outcome.m_strPath = m_strCurrentFile;
        work.Process(outcome);
        ++m_nProcessed;
        // A save gives the file a new identity (a new inode, or a new change time
        // when it is rewritten in place): its other names further on must find it
        // seen all the same.
        if (writing) {
            ForgetFileLook();
            if (CFileId now; GetFileId(m_strCurrentFile, now))
                pass.seen.Insert(now);
        }
        ReportFile(pass, outcome);
        if (outcome.m_bStopAfter) {
            RequestStop();
            m_bStopped = true;
            break;
        }
    }
}

// Workers open, read and check the files ahead; this thread reports them in the
// walk's order, as a serial run would, and is the only one that pumps messages and
// talks to the host.  A stop ends the reports at once: nothing is reported for a file
// after it, whatever the workers had finished.
void CProcessRun::ProcessInParallel(CFilesPass& pass, const CReadAhead::CPlan& plan)
{
    const CRunContext context;
    const CFileWorkSettings& settings = pass.settings;  // no confirmer: reading only
    CReadAhead::MakeWorker makeWorker = [&settings]() -> CReadAhead::Worker {
        auto work = std::make_shared<CFileWork>(settings);
        return [work](CFileOutcome& outcome) {
            outcome.m_bHasId = GetFileId(outcome.m_strPath, outcome.m_id, outcome.m_bListedRegular);
            work->Process(outcome);
        };
    };
    CFileList& list = pass.list;
    CReadAhead::Feed feed = [&list](CFileOutcome& outcome) {
        list.NextName(outcome.m_strPath, outcome.m_bListedRegular);
        return !outcome.m_strPath.empty();
    };
    CReadAhead readAhead(plan, context, makeWorker, feed);
    // Short enough that a stop is seen within a few tens of milliseconds.
    constexpr std::chrono::milliseconds kWait(20);
    for (long i = 0; i < pass.count; ++i) {
        if (!BeforeFile(pass, i))
            break;
        CFileOutcome* outcome = readAhead.Next(kWait);
        while (!outcome && !readAhead.Done()) {
            PumpMessages();
            if (StopRequested())
                break;
            outcome = readAhead.Next(kWait);
        }
        if (!outcome) {
            m_bStopped = StopRequested();
            break;
        }
        m_strCurrentFile = outcome->m_strPath;
        ShowFile(i);
        if (outcome->m_bHasId && !pass.seen.Insert(outcome->m_id)) {
            ++m_nProcessed;  // processed already, under another name
            continue;
        }
        // As a serial run: a stop that came while the progress was shown ends the
        // run before this link, though its work is done.
        if (!outcome->m_bIsUrl && StopRequested()) {
            m_bStopped = true;
            break;
        }
        ++m_nProcessed;
        ReportFile(pass, *outcome);
    }
    readAhead.Stop();
}

// Counts what one file's work did and reports its lines.
void CProcessRun::ReportFile(CFilesPass& pass, const CFileOutcome& outcome)
{
    if (outcome.m_bNotSaved)
        ++m_nNotSaved;
    if (outcome.m_bChanged)
        ++m_nChanged;
    if (outcome.m_bMissingNew)
        ++m_nMissingNew;
    if (pass.observer)
        pass.observer->FileProcessed(outcome.m_strPath, outcome.m_bIsUrl, outcome.m_strResult, outcome.m_notes);
    const std::wstring& result = outcome.m_strResult;
    if (result.empty())
        return;
    std::wstring& line = pass.line;
    line.assign(pass.fileLineHead).append(outcome.m_strPath);
    Report(pass.output, line);
    ++m_nReportedFiles;
    ForEachResultLine(result, [&](std::size_t start, std::size_t length) {
        line.assign(result, start, length);
        Report(pass.output, line);
    });
}

// The last line of a run: what was found, and what became of it.  A stopped run
// says so, with the files processed (and changed, for a run that writes); a Replace
// whose new paths did not exist says how many shortcuts were left as they were; the
// "all valid" and "not found" claims stand only for a run that went through.
std::wstring CProcessRun::Summary(const CFileList& list, unsigned flags) const
{
    std::wstring summary = MARK_FILE + FormatMessageText(LoadMessage(msg::kFoundFilesInDirs), list.m_nFiles, list.m_nDirs);
    const bool writing = (flags & (PF_REPLACE | PF_MAKE_TRACKING | PF_MAKE_NONTRACKING)) != 0;
    if (m_bStopped) {
        summary += FormatMessageArgs(LoadMessage(writing ? msg::kStoppedAfterChanges : msg::kStopped), std::to_wstring(m_nProcessed),
                                     std::to_wstring(std::max(list.m_nFiles, 0)), std::to_wstring(m_nChanged));
    } else if (m_nLines == 0) {
        summary += LoadMessage(flags == PF_CHECK ? msg::kAllValid : msg::kTextNotFound);
    } else if (m_nMissingNew > 0) {
        summary += FormatMessageArgs(LoadMessage(msg::kChangedSomeMissing), std::to_wstring(m_nChanged),
                                     std::to_wstring(m_nMissingNew));
    }
    return summary;
}

// A folder the walk could not list gets a heading of its own and the system's reason
// under it, so that finding nothing there never reads as "all valid".
void CProcessRun::ReportUnsearched(const CFileList& list, CClipFile* output)
{
    for (const CUnsearchedFolder& folder : list.m_unsearched)
        ReportUnsearchedFolder(output, folder.m_strPath, folder.m_hrReason, folder.m_bStartPath);
    for (const std::wstring& note : list.m_notes) {
        ++m_nUnsearchedFolders;
        std::wstring line = MARK_FILE + note;
        Report(output, line);
    }
}

void CProcessRun::ReportUnsearchedFolder(CClipFile* output, const std::wstring& path, HRESULT reasonCode,
                                         bool startPath)
{
    ++(startPath ? m_nUnsearchedStarts : m_nUnsearchedFolders);
    std::wstring heading = LoadMessage(msg::kCouldNotSearch) + MARK_FILE + path;
    std::wstring reason = SystemMessageLine(reasonCode);
    if (IRunObserver* observer = m_host.Observer())
        observer->FolderUnsearched(path, reasonCode, reason, startPath);
    Report(output, heading);
    Report(output, reason);
}

void CProcessRun::Report(CClipFile* output, std::wstring& line)
{
    m_results.ReportLine(output, line);
    ++m_nLines;
}

// Copies the next script entry into the options and shows it in the controls.
void CProcessRun::StartScriptEntry()
{
    const CProcessInfo& entry = *m_pScript->m_entries[m_pScript->m_nCurrent];
    ++m_pScript->m_nCurrent;
    m_process = entry;
    if (!EqualsNoCase(m_process.m_strPath, LoadMessage(msg::kLocalHardDrives))) {
        NormalizePath(m_process.m_strPath);
        m_host.AddRecentPath(m_process.m_strPath);
    }
    m_host.WriteControls(m_process);
}

void CProcessRun::ScriptStep()
{
    CProcessArray& script = *m_pScript;
    if (script.m_nCurrent < static_cast<int>(script.m_entries.size()) &&
        script.m_entries[script.m_nCurrent]) {
        const CProcessInfo& entry = *script.m_entries[script.m_nCurrent];
        StartScriptEntry();
        PumpMessages();
        if (!m_pCmdLine)
            m_pCmdLine = std::make_unique<CCmdLineOptions>();
        SetActionFromEntry(*m_pCmdLine, entry);
        PostCommandOf(m_host, *m_pCmdLine);
        return;
    }
    m_process = script.m_saved;
    m_host.SetPathText(m_process.m_strPath);
    m_pScript.reset();
}

bool CProcessRun::ApplyCommandLine(const std::wstring& cmdLine)
{
    m_strUnknownOption.clear();
    m_strCmdLineRefusal.clear();
    if (cmdLine.empty())
        return true;
    auto record = std::make_unique<CCmdLineOptions>(cmdLine);
    m_strCmdLineRefusal = record->Refusal();
    if (!m_strCmdLineRefusal.empty()) {
        m_strUnknownOption = record->m_strUnknown;
        return false;
    }
    m_pCmdLine = std::move(record);
    ApplyCmdLineRecord(*m_pCmdLine, m_process, m_strScriptFile, m_pScript);
    return true;
}

void CProcessRun::FinishCommandLine()
{
    if (!m_pCmdLine)
        return;
    m_bQuitWhenDone = m_pCmdLine->m_bQuit;
    if (m_pScript) {
        if (!m_pScript->m_entries.empty() && m_pScript->m_entries[0]) {
            const CProcessInfo& entry = *m_pScript->m_entries[0];
            StartScriptEntry();
            SetActionFromEntry(*m_pCmdLine, entry);
        } else {
            m_process = m_pScript->m_saved;
            m_pScript.reset();
            if (m_bQuitWhenDone)
                m_host.PostCommand(ERunCommand::Close);
        }
    } else {
        m_host.AddRecentPath(m_process.m_strPath);
        m_host.WriteControls(m_process);
    }

    PumpMessages();
    PostCommandOf(m_host, *m_pCmdLine);
}
