#pragma once
// `quorvel-cli --undo [RUN]` and `--list-runs`: the journal seen from the console.
#include <ostream>
#include <string>

// Takes back run `id` (empty: the newest).  `invocation` names the undo in its own
// journal.  Returns the exit status: 0 all restored (or already as before), 1 files
// skipped, 2 no such run or a file that could not be written.
int RunUndo(const std::string& id, bool force, bool dryRun, const std::string& invocation, std::ostream& out,
            std::ostream& err);

// One line per run, oldest first: id, time, files, files in place, command.
int RunListRuns(std::ostream& out);
