/*
 * Forwards a run's events to whichever of the JSON lines report and the progress line were given,
 * and drives the console results' per-file mute for --quiet. The mute is cleared when a run starts
 * or finishes and when a folder could not be searched; after each processed file it is set
 * according to whether that file had a finding, and it stays until the next of these events.
 */
#include "cli/consoleobserver.h"

#include "cli/consoleresults.h"
#include "cli/jsonlkinds.h"
#include "cli/jsonlreport.h"
#include "cli/progressline.h"
#include "shortcut/findingnotes.h"

void CConsoleObserver::RunStarted(unsigned flags, const std::wstring& path)
{
    m_results.SetFileMuted(false);
    if (m_pJsonl)
        m_pJsonl->RunStarted(flags, path);
}

void CConsoleObserver::FilesFound(long files, long folders)
{
    if (m_pProgress)
        m_pProgress->Walking(files, folders);
}

void CConsoleObserver::FilesDone(long done, long total)
{
    if (m_pProgress)
        m_pProgress->Processing(done, total);
}

void CConsoleObserver::FolderUnsearched(const std::wstring& path, HRESULT reason, const std::wstring& reasonText,
                                        bool startPath)
{
    // A place that could not be searched is a finding, whatever the last file was.
    m_results.SetFileMuted(false);
    if (m_pJsonl)
        m_pJsonl->Folder(path, reason, reasonText, startPath);
}

void CConsoleObserver::FileProcessed(const std::wstring& path, bool isUrl, const std::wstring& result,
                                     const CFindingNotes& notes)
{
    // Neither consumer needs the noted lines, so they are not built.
    if (!m_pJsonl && !m_bQuiet)
        return;
    const std::vector<CNotedLine> lines = notes.Lines(result);
    if (m_pJsonl)
        m_pJsonl->File(path, isUrl, lines);
    if (m_bQuiet) {
        // Only the lines "show all" adds for a file without findings are left out.
        bool finding = false;
        // One line whose note is a problem kind is enough; a file whose lines all have other kinds
        // is muted.
        for (const CNotedLine& line : lines)
            finding = finding || FindingKindOf(line.m_pNote, isUrl).m_bProblem;
        m_results.SetFileMuted(!finding);
    }
}

void CConsoleObserver::RunFinished(long files, long folders, bool stopped)
{
    m_results.SetFileMuted(false);
    if (m_pProgress)
        m_pProgress->Hide();
    if (m_pJsonl)
        m_pJsonl->RunFinished(files, folders, stopped);
}
