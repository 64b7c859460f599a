#pragma once
// Taking a journalled run back: what each of its files would need (the plan), and
// doing it.  A file is put back to what it held before the run's first change to it
// only while it still holds what the run left there (or, for a change that was never
// marked in place, either of that change's states); otherwise it is skipped unless
// forced.  Restores go through the file layer, so they are journalled as a run of
// their own and can be undone in turn.
#include <string>
#include <vector>

#include "journal/journalmanifest.h"

enum class EUndoAction {
    Restore,    // write the original bytes back
    Remove,     // the run created the file: remove it
    Nothing,    // the file already is as before the run
    Changed,    // changed since the run: skipped unless forced
    Unsafe,     // cannot be done safely (journal copy damaged, another file answers)
};

struct CUndoFile {
    std::wstring winPath;       // the path as the run named it
    std::string hostPath;
    const CJournalEntry* first = nullptr;  // the run's first and last change to it
    const CJournalEntry* last = nullptr;
    EUndoAction action = EUndoAction::Nothing;
    bool forced = false;        // changed since the run, restored because forced
    std::wstring reason;        // for Unsafe
};

// One entry per file of the run, in the order the run first changed them.
std::vector<CUndoFile> PlanUndo(const CJournalRun& run, bool force);

struct CUndoReport {
    int restored = 0;   // written back or removed
    int unchanged = 0;  // already as before
    int skipped = 0;    // changed since the run, or unsafe
    int failed = 0;     // the file layer refused the write
    std::vector<std::wstring> lines;
};

// One line for a planned file ("Restored: X", "Skipped, changed since the run: X" ...).
std::wstring UndoLine(const CUndoFile& file, bool done);

// Carries out the plan (nothing is written when `dryRun`).  The caller installs the
// journal the restores go to.
CUndoReport ApplyUndo(const CJournalRun& run, const std::vector<CUndoFile>& plan, bool dryRun);

// The run that `--undo` without a name takes back: the newest.  Empty: none.
std::string LastJournalRun();
