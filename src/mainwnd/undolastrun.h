#pragma once
// Undo Last Run, without its window: the newest journalled run, what taking it back
// would do with each of its files, doing it, and the lines that report it.
#include <functional>
#include <string>
#include <vector>

#include "journal/journalmanifest.h"
#include "journal/undo.h"

struct CUndoRow {
    std::wstring path;
    std::wstring outcome;
    bool skipped = false;
};

class CUndoLastRun {
public:
    // Reads the newest run and plans its undo; false when the journal holds none.
    bool Load();
    // The run's command and when it ran, in local time: "Replace: T:\links (2026-12-13
    // 18:45:00)".
    std::wstring Heading() const;
    std::vector<CUndoRow> Rows() const;
    int ToRestore() const;
    int ToSkip() const;

    // Plans again (a file may have changed while the question was open) and takes the
    // run back, itself as a journalled run.  Nothing changed since the run is forced.
    // `progress` hears how many files are done before each step and at the end; false
    // from it stops before the next step (the files done so far stay done).
    CUndoReport Apply(const std::function<bool(int done, int total)>& progress = {});
    // "Undid Replace: T:\links (2026-12-13 18:45:00): 3 restored, 0 already as before,
    // 1 skipped, 0 failed".
    std::wstring Summary(const CUndoReport& report) const;

    const CJournalRun& Run() const { return m_run; }

private:
    CJournalRun m_run;
    std::vector<CUndoFile> m_plan;
};

// A journal time ("2026-12-13T17:45:00Z", UTC) as local time, "2026-12-13 18:45:00";
// a text in another form comes back as it is.
std::wstring LocalRunTime(const std::string& utc);

// True when there is a run to take back (the menu item's enable rule, with idle).
bool HaveRunToUndo();
