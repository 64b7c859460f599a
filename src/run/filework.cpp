/*
 * Does the work for one listed file and records the results in its CFileOutcome. Process sends a
 * non-URL file to the tracking switch when the run makes links tracking or non-tracking. Every
 * other file, including an Internet shortcut under such flags, goes to ProcessShortcut. When the
 * run shows all files and the file produced no text, Process writes a default line. Settings are
 * read through a reference, so they must outlive the CFileWork.
 */
#include "run/filework.h"

#include <memory>

#include "app/messageids.h"
#include "app/messages.h"
#include "platform/urlfile.h"
#include "shortcut/processflags.h"
#include "shortcut/tracking.h"

// The path and m_bListedRegular are left alone, because the caller sets them for each file.
void CFileOutcome::ClearResults()
{
    m_bHasId = false;
    m_id = CFileId();
    m_bIsUrl = false;
    m_strResult.clear();
    m_notes.Clear();
    m_bNotSaved = false;
    m_bChanged = false;
    m_bMissingNew = false;
    m_bStopAfter = false;
}

bool RunOnlyReads(unsigned flags)
{
    return (flags & (PF_REPLACE | PF_MAKE_TRACKING | PF_MAKE_NONTRACKING)) == 0;
}

void CFileWork::Process(CFileOutcome& outcome)
{
    const unsigned flags = m_settings.m_nFlags;
    outcome.m_bIsUrl = IsInternetShortcutPath(outcome.m_strPath);
    if (!outcome.m_bIsUrl && (flags & (PF_MAKE_NONTRACKING | PF_MAKE_TRACKING)))
        SwitchTracking(outcome);
    else
        ProcessShortcut(outcome);

    std::wstring& result = outcome.m_strResult;
    if (result.empty() && m_settings.m_bShowAll) {
        // Example: a Check over an Internet shortcut that produced no text gets message 2210,
        // while any Find or Replace run gets 2102.
        const unsigned shown = (flags & (PF_REPLACE | PF_FIND)) ? 2102 : outcome.m_bIsUrl ? 2210 : 2211;
        if (m_settings.m_bKeepNotes)
            outcome.m_notes.Add(result, shown);
        result = LoadMessage(shown);
    }
}

void CFileWork::SwitchTracking(CFileOutcome& outcome)
{
    const bool nonTracking = (m_settings.m_nFlags & PF_MAKE_NONTRACKING) != 0;
    CFindingNotes* const noted = m_settings.m_bKeepNotes ? &outcome.m_notes : nullptr;
    std::wstring& result = outcome.m_strResult;
    // SetTracking may already have written text to result and notes.
    const ETracking switched = SetTracking(outcome.m_strPath, result, nonTracking, noted);
    if (switched == ETracking::NotWritten)
        outcome.m_bNotSaved = true;
    // A local link or one that was already switched gets a line only when the run shows all files.
    if (switched == ETracking::LocalLink) {
        if (m_settings.m_bShowAll) {
            if (noted)
                noted->Add(result, msg::kLocalShortcutIgnored);
            result = LoadMessage(msg::kLocalShortcutIgnored);
        }
    } else if (switched == ETracking::AlreadySo) {
        // Nothing was done: no line says it was.
        if (m_settings.m_bShowAll) {
            if (noted)
                noted->Add(result, nonTracking ? msg::kAlreadyNonTracking : msg::kAlreadyTracking);
            result = LoadMessage(nonTracking ? msg::kAlreadyNonTracking : msg::kAlreadyTracking);
        }
    } else if (result.empty()) {
        // Noted by the switch when it made one; else the link was so already.
        if (noted && noted->Empty())
            noted->Add(result, nonTracking ? msg::kMadeNonTracking : msg::kMadeTracking);
        // The file counts as changed only when the switch left no text of its own.
        result = LoadMessage(nonTracking ? msg::kMadeNonTracking : msg::kMadeTracking);
        outcome.m_bChanged = true;
    }
}

void CFileWork::ProcessShortcut(CFileOutcome& outcome)
{
    std::unique_ptr<CShortcut> urlShortcut;
    // An Internet shortcut gets a fresh object owned for this call. A shell link reuses m_link,
    // cleared first so that nothing carries over from the previous file.
    CShortcut* shortcut = &m_link;
    if (outcome.m_bIsUrl) {
        urlShortcut = std::make_unique<CInternetShortcut>();
        shortcut = urlShortcut.get();
    } else {
        m_link.Clear();  // as a new one
    }
    // These fields are set again for every file because the same m_link object serves the whole
    // run.
    shortcut->m_ignoreList = m_settings.m_ignoreList;
    shortcut->m_bPrompt = m_settings.m_bPrompt;
    shortcut->m_nSearchFields = m_settings.m_nSearchFields;
    shortcut->m_pNotes = m_settings.m_bKeepNotes ? &outcome.m_notes : nullptr;
    shortcut->Process(outcome.m_strPath, m_settings.m_nFlags, outcome.m_strResult, m_settings.m_pConfirmer,
                      m_settings.m_pFindList, m_settings.m_pReplaceList);
    // Counters and int flags become plain bools, which ReportFile adds up.
    outcome.m_bNotSaved = shortcut->m_bNotSaved != 0;
    outcome.m_bChanged = shortcut->m_bChanged != 0;
    outcome.m_bMissingNew = shortcut->m_nMissingNew > 0;
    // The file the stop was answered in may have been changed before it: its lines
    // are reported all the same.
    outcome.m_bStopAfter = g_bCancelRemaining != 0;
}
