#pragma once
// The work a run does for one file, apart from the walk that lists it and the report
// that shows it: the tracking switch, or the check and the search and replace of one
// shortcut, with the lines it has to say kept in a CFileOutcome.  A serial run does
// it on its own thread; a parallel Check gives each worker a CFileWork of its own.
#include <string>
#include <vector>

#include "platform/winfile.h"
#include "shortcut/findingnotes.h"
#include "shortcut/shortcut.h"

// One file of a run: what the walk gave, and what the work found.
struct CFileOutcome {
    std::wstring m_strPath;
    bool m_bListedRegular = false;  // the listing showed a regular file under that name
    bool m_bHasId = false;          // m_id holds the file's identity
    CFileId m_id;
    bool m_bIsUrl = false;
    std::wstring m_strResult;  // the result text (lines begun by "\n"; empty: nothing to say)
    CFindingNotes m_notes;     // what each line is about (kept when the run has an observer)
    bool m_bNotSaved = false;  // a change that could not be written
    bool m_bChanged = false;   // a change written (in a dry run: that would be)
    bool m_bMissingNew = false;  // a replacement left out: its new path does not exist
    bool m_bStopAfter = false;   // the user answered "cancel remaining" in this file

    // Empties the results, keeping the buffers (outcomes are reused file after file).
    void ClearResults();
};

// What a run's settings say for every file.
struct CFileWorkSettings {
    unsigned m_nFlags = 0;  // PF_*
    const std::vector<std::wstring>* m_pFindList = nullptr;
    const std::vector<std::wstring>* m_pReplaceList = nullptr;
    std::vector<std::wstring> m_ignoreList;  // upper-cased
    int m_bPrompt = 1;
    int m_nSearchFields = 15;
    int m_bShowAll = 0;
    bool m_bKeepNotes = false;
    // Answers replace confirmations; null where nobody may be asked (a worker that
    // only reads).
    IReplaceConfirmer* m_pConfirmer = nullptr;
};

class CFileWork {
public:
    explicit CFileWork(const CFileWorkSettings& settings) : m_settings(settings) {}
    CFileWork(const CFileWork&) = delete;
    CFileWork& operator=(const CFileWork&) = delete;

    // Works the file `outcome.m_strPath` names and fills in the rest of `outcome`.
    void Process(CFileOutcome& outcome);

private:
    void SwitchTracking(CFileOutcome& outcome);
    void ProcessShortcut(CFileOutcome& outcome);

    const CFileWorkSettings& m_settings;
    // One shell-link shortcut serves every file, so that its memory is taken once per
    // run, not once per file.
    CShortcut m_link;
};

// Whether a run with these flags only reads (a Check or a Search): its files may be
// worked ahead, in parallel, and reported in order.
bool RunOnlyReads(unsigned flags);
