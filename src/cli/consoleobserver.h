#pragma once
// How the console runner follows a run beyond its report lines: the progress line on
// the terminal, the JSON lines, and --quiet's leaving out of files without findings.
// Each part is optional; the runner installs the observer only when one is asked for.
#include <string>

#include "run/runobserver.h"

class CConsoleResults;
class CJsonlReport;
class CProgressLine;

class CConsoleObserver : public IRunObserver {
public:
    CConsoleObserver(CConsoleResults& results, CJsonlReport* jsonl, CProgressLine* progress, bool quiet)
        : m_results(results), m_pJsonl(jsonl), m_pProgress(progress), m_bQuiet(quiet)
    {
    }

    void RunStarted(unsigned flags, const std::wstring& path) override;
    void FilesFound(long files, long folders) override;
    void FilesDone(long done, long total) override;
    void FolderUnsearched(const std::wstring& path, HRESULT reason, const std::wstring& reasonText,
                          bool startPath) override;
    void FileProcessed(const std::wstring& path, bool isUrl, const std::wstring& result,
                       const CFindingNotes& notes) override;
    void RunFinished(long files, long folders, bool stopped) override;

private:
    CConsoleResults& m_results;
    CJsonlReport* m_pJsonl;
    CProgressLine* m_pProgress;
    bool m_bQuiet;
};
