#pragma once
// Where the journalled runs live ($XDG_DATA_HOME/Quorvel/journal/<run>/, by default
// ~/.local/share/...), which runs there are, reading one, and pruning old ones.
#include <cstdint>
#include <string>
#include <vector>

#include "journal/journalmanifest.h"

// The journal folder (it need not exist); empty when neither XDG_DATA_HOME nor HOME
// names an absolute folder.
std::string JournalRoot();

// Ids of the runs in the journal, oldest first (ids sort by the time they began).
std::vector<std::string> ListJournalRuns();

// The run a take-back without a name means: the newest run that is no undo itself,
// so that repeating it never brings a run's changes back.  `newerUndos` receives the
// ids of the undo runs passed over, oldest first.  Empty: no such run.
std::string NewestRunToUndo(std::vector<std::string>& newerUndos);

// Reads run `id`; false when there is no such run or its manifest cannot be read.
bool LoadJournalRun(const std::string& id, CJournalRun& run);

// Files a run changed (each counted once) and those whose last change is in place.
struct CJournalRunCounts {
    std::size_t files = 0;
    std::size_t inPlace = 0;
};
CJournalRunCounts CountJournalRun(const CJournalRun& run);

// The original bytes kept for an entry; false when they cannot be read.
bool ReadJournalOriginal(const CJournalRun& run, const CJournalEntry& entry, std::vector<std::uint8_t>& data);

// A name that can be a run id: digits, '-' and '.', not only dots.
bool IsJournalRunId(const std::string& id);

// How many runs are kept (profile value "Journal Runs" in section Options; default
// 20, 0 keeps none, a huge or negative value is limited).
constexpr int kDefaultJournalRuns = 20;
constexpr int kJournalRunsLimit = 10000;
int JournalRunsToKeep();

// Removes all but the newest `keep` runs, except those of other processes still
// running (their run may still be writing).  Returns how many were removed.
int PruneJournalRuns(int keep);
