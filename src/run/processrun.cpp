#include "run/processrun.h"

#include <chrono>

#include "app/messagepump.h"
#include "app/messages.h"
#include "app/pathnormalizer.h"
#include "enum/filelist.h"
#include "journal/runjournal.h"
#include "platform/environment.h"
#include "platform/netfiles.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "platform/writefence.h"
#include "platform/wstrings.h"
#include "results/clipfile.h"
#include "results/markup.h"
#include "results/resultslist.h"
#include "run/fileidset.h"
#include "run/runobserver.h"
#include "shortcut/findingnotes.h"
#include "shortcut/processflags.h"
#include "shortcut/searchreplace.h"
#include "shortcut/shortcut.h"
#include "shortcut/splittext.h"
#include "shortcut/tracking.h"

CProcessRun::CProcessRun(IRunHost& host, CSearchListModel& results) : m_host(host), m_results(results) {}

CProcessRun::~CProcessRun() = default;

void CProcessRun::OnCheck()
{
    if (!m_bIdle) {
        m_bIdle = 1;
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
                m_host.ShowMessage(LoadMessage(2209));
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

bool IsInternetShortcut(const std::wstring& path)
{
    return !path.empty() && (path.back() == L'l' || path.back() == L'L');
}

// The label above the results list is read by a person: it changes when its
// percentage does, and otherwise at most this often.  Formatting it for every file
// would cost more than checking a small shortcut does.
constexpr std::chrono::milliseconds kLabelInterval(40);

} // namespace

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
    const char* command = (flags & PF_REPLACE) ? "Replace: " : (flags & PF_MAKE_TRACKING) ? "Make tracking: " : "Make non-tracking: ";
    CJournalledRun journal(writing ? command + WideToUtf8(m_process.m_strPath) : std::string(), writing && !g_bDryRun);
    m_results.ResetContent();
    m_nLines = 0;
    m_bIdle = 0;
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
    // Servers that failed in an earlier run are tried again, once each.
    if (INetFiles* net = NetFiles())
        net->NewRun();
    // Only a run that writes clears away what killed saves left, and says so.
    list.m_bClearStaleTemps = writing && !g_bDryRun;
    list.Build(m_process.m_strPath, m_process.m_strMask, m_process.m_bSubdirs, countText);

    if (!m_bIdle) {
        std::unique_ptr<CClipFile> output;
        if (!m_process.m_strOutputFile.empty()) {
            try {
                output = std::make_unique<CClipFile>(
                    m_process.m_strOutputFile, m_process.m_bAppend, CClipFile::kRunOpenFlags,
                    [&list](const std::wstring& file) { return list.Lists(file); });
            } catch (const CFileException& error) {
                // The run goes on without the file, but the user asked for it and is
                // told so.
                output.reset();
                m_bOutputFailed = true;
                // The clipboard and the printer are no files: "path not found" would
                // only puzzle; say that the destination is not there.
                const bool destination = ClipDestinationOf(m_process.m_strOutputFile) != EClipDestination::File;
                m_host.ShowMessage(FormatMessageArgs(LoadMessage(3206), m_process.m_strOutputFile,
                                                     destination ? LoadMessage(3209) : error.Reason()));
            }
        }
        ResetConfirmState();
        ReportUnsearched(list, output.get());
        for (const std::wstring& temp : list.m_removedTemps) {
            std::wstring removed = L"Removed the temporary file of an interrupted save : " + (MARK_FILE + temp);
            Report(output.get(), removed);
        }

        // Links are written only inside the folders the run was given, though symbolic
        // links may lead the walk elsewhere; and a file the walk reached under several
        // names (links, hard links) is processed under the first only, so a
        // replacement is never made twice.
        std::vector<std::string> roots;
        for (const std::wstring& root : list.m_walkRoots) {
            std::string host;
            if (CPathNamespace::Get().Resolve(root, host))
                roots.push_back(host);
        }
        const CWriteFence fence(roots);
        CFileIdSet seen;
        const CFolderHoldScope folders;

        const std::vector<std::wstring> ignoreList = IgnoreListFor(m_process, m_strIgnoreList);
        const long count = list.m_nFiles;
        seen.Reserve(static_cast<std::size_t>(std::max(count, 0L)));
        if (count > 0) {
            if (m_pProgress)
                m_pProgress->SetText(2305, count);
            const std::wstring progressFormat = LoadMessage(2118);
            const std::wstring fileLineHead = LoadMessage(2100) + MARK_FILE;
            long labelPercent = -1;
            std::chrono::steady_clock::time_point labelTime;
            // One shell-link shortcut, its texts and one line buffer serve every file,
            // so that their memory is taken once per run, not once per file.
            CShortcut linkShortcut;
            std::wstring result, line;
            CFindingNotes notes;  // what each result line is about, for the observer
            CFindingNotes* const noted = observer ? &notes : nullptr;
            for (long i = 0; i < count; ++i) {
                PumpMessages();
                if (m_bIdle) {
                    m_bStopped = true;
                    break;
                }
                const long percent = i * 100 / count;
                const auto now = std::chrono::steady_clock::now();
                if (percent != labelPercent || now - labelTime >= kLabelInterval) {
                    m_host.SetResultsLabel(FormatMessageText(progressFormat, count - i, percent));
                    if (observer)
                        observer->FilesDone(i, count);
                    labelPercent = percent;
                    labelTime = now;
                }
                bool listedRegular = false;
                list.NextName(m_strCurrentFile, listedRegular);
                if (m_pProgress) {
                    m_pProgress->SetFileText(m_strCurrentFile);
                    m_pProgress->SetPos(i);
                }

                // The look that tells the file's identity opens it, for the load to
                // take over; whatever the load leaves is closed with this file.
                struct CLookEnd {
                    ~CLookEnd() { ForgetFileLook(); }
                } lookEnd;
                if (CFileId id; GetFileId(m_strCurrentFile, id, listedRegular) && !seen.Insert(id)) {
                    ++m_nProcessed;  // processed already, under another name
                    continue;
                }

                result.clear();
                notes.Clear();
                const bool isUrl = IsInternetShortcut(m_strCurrentFile);
                bool handled = false;
                if (!isUrl && (flags & (PF_MAKE_NONTRACKING | PF_MAKE_TRACKING))) {
                    const bool nonTracking = (flags & PF_MAKE_NONTRACKING) != 0;
                    int local = SetTracking(m_strCurrentFile, result, nonTracking, noted);
                    if (local == -1)
                        ++m_nNotSaved;
                    if (local == 1) {
                        if (m_process.m_bShowAll) {
                            if (noted)
                                noted->Add(result, 2233);
                            result = LoadMessage(2233);
                        }
                    } else if (local == 2) {
                        // Nothing was done: no line says it was.
                        if (m_process.m_bShowAll) {
                            if (noted)
                                noted->Add(result, nonTracking ? 3248 : 3247);
                            result = LoadMessage(nonTracking ? 3248 : 3247);
                        }
                    } else if (result.empty()) {
                        // Noted by the switch when it made one; else the link was so already.
                        if (noted && noted->Empty())
                            noted->Add(result, nonTracking ? 2232 : 2231);
                        result = LoadMessage(nonTracking ? 2232 : 2231);
                        ++m_nChanged;
                    }
                    handled = true;
                }
                bool stopAfterThis = false;
                if (!handled) {
                    if (!isUrl && m_bIdle) {
                        m_bStopped = true;
                        break;
                    }
                    std::unique_ptr<CShortcut> urlShortcut;
                    CShortcut* shortcut = &linkShortcut;
                    if (isUrl) {
                        urlShortcut = std::make_unique<CInternetShortcut>();
                        shortcut = urlShortcut.get();
                    } else {
                        linkShortcut.Clear();  // as a new one
                    }
                    shortcut->m_ignoreList = ignoreList;
                    shortcut->m_bPrompt = m_process.m_bPrompt;
                    shortcut->m_nSearchFields = m_process.m_nSearchFields;
                    shortcut->m_pNotes = noted;
                    shortcut->Process(m_strCurrentFile, flags, result, &m_host, findList, replaceList);
                    if (shortcut->m_bNotSaved)
                        ++m_nNotSaved;
                    if (shortcut->m_bChanged)
                        ++m_nChanged;
                    if (shortcut->m_nMissingNew > 0)
                        ++m_nMissingNew;
                    // The file the stop was answered in may have been changed before
                    // it: its lines are reported all the same.
                    stopAfterThis = g_bCancelRemaining != 0;
                }
                ++m_nProcessed;
                // A save gives the file a new identity (a new inode, or a new change
                // time when it is rewritten in place): its other names further on
                // must find it seen all the same.
                if (flags & (PF_REPLACE | PF_MAKE_NONTRACKING | PF_MAKE_TRACKING)) {
                    ForgetFileLook();
                    if (CFileId now; GetFileId(m_strCurrentFile, now))
                        seen.Insert(now);
                }

                if (result.empty() && m_process.m_bShowAll) {
                    const unsigned shown = (flags & (PF_REPLACE | PF_FIND)) ? 2102 : isUrl ? 2210 : 2211;
                    if (noted)
                        noted->Add(result, shown);
                    result = LoadMessage(shown);
                }
                if (observer)
                    observer->FileProcessed(m_strCurrentFile, isUrl, result, notes);
                if (!result.empty()) {
                    line.assign(fileLineHead).append(m_strCurrentFile);
                    Report(output.get(), line);
                    ++m_nReportedFiles;
                    ForEachResultLine(result, [&](std::size_t start, std::size_t length) {
                        line.assign(result, start, length);
                        Report(output.get(), line);
                    });
                }
                if (stopAfterThis) {
                    m_bIdle = 1;
                    m_bStopped = true;
                    break;
                }
            }
        }

        // A server that refused, could not be reached or went away is said once, as a
        // place that could not be searched, not once per link on it.
        if (INetFiles* net = NetFiles())
            for (const CNetNotice& notice : net->TakeNotices())
                ReportUnsearchedFolder(output.get(), notice.server, notice.status, false);
        if (observer)
            observer->RunFinished(list.m_nFiles, list.m_nDirs, m_bStopped);
        std::wstring summary = Summary(list, flags);
        Report(output.get(), summary);

        if (output) {
            const CFileException* failure = output->WriteFailure();
            if (failure) {
                m_bOutputFailed = true;
                m_host.ShowMessage(FormatMessageArgs(LoadMessage(3207), m_process.m_strOutputFile, failure->Reason()));
            }
            output.reset();
            if (!m_pCmdLine && !failure)
                m_host.ShowMessage(LoadMessage(2147));
        }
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
    m_bIdle = 1;
    m_host.SetResultsLabel(LoadMessage(2117));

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

// The last line of a run: what was found, and what became of it.  A stopped run
// says so, with the files processed (and changed, for a run that writes); a Replace
// whose new paths did not exist says how many shortcuts were left as they were; the
// "all valid" and "not found" claims stand only for a run that went through.
std::wstring CProcessRun::Summary(const CFileList& list, unsigned flags) const
{
    std::wstring summary = MARK_FILE + FormatMessageText(LoadMessage(2114), list.m_nFiles, list.m_nDirs);
    const bool writing = (flags & (PF_REPLACE | PF_MAKE_TRACKING | PF_MAKE_NONTRACKING)) != 0;
    if (m_bStopped) {
        summary += FormatMessageArgs(LoadMessage(writing ? 3245 : 3244), std::to_wstring(m_nProcessed),
                                     std::to_wstring(std::max(list.m_nFiles, 0)), std::to_wstring(m_nChanged));
    } else if (m_nLines == 0) {
        summary += LoadMessage(flags == PF_CHECK ? 2212 : 2213);
    } else if (m_nMissingNew > 0) {
        summary += FormatMessageArgs(LoadMessage(3246), std::to_wstring(m_nChanged), std::to_wstring(m_nMissingNew));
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
    std::wstring heading = LoadMessage(3205) + MARK_FILE + path;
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
    if (!EqualsNoCase(m_process.m_strPath, LoadMessage(3032))) {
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
        const CCmdLineOptions& rec = *m_pCmdLine;
        if (rec.m_bCheck)
            m_host.PostCommand(ERunCommand::Check);
        else if ((rec.m_bSearch && !rec.m_bReplace) || rec.m_bReplace || rec.m_bMakeTracking ||
                 rec.m_bMakeNonTracking)
            m_host.PostCommand(ERunCommand::FindReplace);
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
    const CCmdLineOptions& rec = *m_pCmdLine;
    if (rec.m_bCheck)
        m_host.PostCommand(ERunCommand::Check);
    else if ((rec.m_bSearch && !rec.m_bReplace) || rec.m_bReplace || rec.m_bMakeTracking ||
             rec.m_bMakeNonTracking)
        m_host.PostCommand(ERunCommand::FindReplace);
}
