#pragma once
// The processing run: a Check or a Find/Replace over every shortcut under the path
// of the options, reported line by line, ended by a summary; then the next script
// action or the end of a command-line run.  This is the part of the main dialog
// that does not need a window: the dialog (or the console runner) owns one
// CProcessRun and is its host.
#include <memory>
#include <string>
#include <vector>

#include "app/cmdlineoptions.h"
#include "app/processinfo.h"
#include "run/readahead.h"
#include "platform/hresult.h"
#include "run/runhost.h"

class CClipFile;
class CFileList;
class CSearchListModel;

class CProcessRun {
public:
    CProcessRun(IRunHost& host, CSearchListModel& results);
    ~CProcessRun();

    // Command 40004: a stop request while running, else a Check.
    void OnCheck();
    // Command 40005: Search, Replace or a tracking pass.
    void OnFindReplace();
    // The run itself.
    void ProcessFiles(unsigned flags, const std::vector<std::wstring>* findList,
                      const std::vector<std::wstring>* replaceList);

    // Start-up with a command line: builds and applies the record (before the
    // window's controls are filled) ...  A command line the record refuses (an
    // unknown option, a path given twice, a run over a word that names nothing) is
    // not applied at all (false; m_strCmdLineRefusal says why, m_strUnknownOption
    // holds an unknown option's word): nothing of it may run.
    bool ApplyCommandLine(const std::wstring& cmdLine);
    // ... and, once the window exists, starts what it asks for.
    void FinishCommandLine();

    // m_bIdle is the idle state and the stop request at once (the walk and the
    // progress window hold its address): a run sets it to 0 when it starts and back to
    // 1 when it ends, and setting it to 1 meanwhile asks the run to stop.  These say
    // which of the two a caller means.
    bool IsIdle() const { return m_bIdle != 0; }
    bool StopRequested() const { return m_bIdle != 0; }
    void RequestStop() { m_bIdle = 1; }
    void MarkRunning() { m_bIdle = 0; }
    void MarkIdle() { m_bIdle = 1; }

    int m_bIdle = 1;
    CProcessInfo m_process;
    std::wstring m_strIgnoreList;  // the options' ignore list, one entry per line
    std::wstring m_strCurrentFile;
    std::wstring m_strScriptFile;
    std::wstring m_strUnknownOption;
    std::wstring m_strCmdLineRefusal;
    std::unique_ptr<CCmdLineOptions> m_pCmdLine;
    std::unique_ptr<CProcessArray> m_pScript;
    int m_bQuitWhenDone = 0;
    IProgressWindow* m_pProgress = nullptr;

    // Counters of the last run, for callers that report an exit status.
    long m_nReportedFiles = 0;  // file lines reported (shortcuts with something to say)
    long m_nRuns = 0;
    long m_nNotSaved = 0;  // shortcuts with a change that could not be written
    bool m_bOutputFailed = false;  // the output file could not be opened or written
    long m_nUnsearchedStarts = 0;   // start paths that could not be searched
    long m_nUnsearchedFolders = 0;  // folders below them that could not be searched
    long m_nProcessed = 0;   // files the run went through
    long m_nChanged = 0;     // shortcuts it changed (in a dry run: would have changed)
    long m_nMissingNew = 0;  // shortcuts left unchanged because a new path does not exist
    bool m_bStopped = false; // the run was stopped before its last file
    // Threads that work a run which only reads: the console runner's --jobs; -1 the
    // profile's setting (jobplan.h).
    int m_nJobs = -1;

private:
    struct CFilesPass;
    std::unique_ptr<CClipFile> OpenOutput(const CFileList& list);
    void RunOverFiles(CFileList& list, unsigned flags, const std::vector<std::wstring>* findList,
                      const std::vector<std::wstring>* replaceList);
    void ProcessSerially(CFilesPass& pass);
    void ProcessInParallel(CFilesPass& pass, const CReadAhead::CPlan& plan);
    bool BeforeFile(CFilesPass& pass, long i);
    void ShowProgress(CFilesPass& pass, long i);
    void ShowFile(long i);
    void ReportFile(CFilesPass& pass, const CFileOutcome& outcome);
    void ReportUnsearched(const CFileList& list, CClipFile* output);
    void ReportUnsearchedFolder(CClipFile* output, const std::wstring& path, HRESULT reasonCode, bool startPath);
    std::wstring Summary(const CFileList& list, unsigned flags) const;
    // Reports one line to the results (and the output file) and counts it: a list
    // that keeps no lines (the console's) cannot be asked how many there were.
    void Report(CClipFile* output, std::wstring& line);
    void StartScriptEntry();
    void ScriptStep();

    IRunHost& m_host;
    CSearchListModel& m_results;
    long m_nLines = 0;  // lines reported by the current run
};
