#include "cli/undocommand.h"

#include "journal/journalstore.h"
#include "journal/runjournal.h"
#include "journal/undo.h"
#include "platform/wstrings.h"


int RunUndo(const std::string& id, bool force, bool dryRun, const std::string& invocation, std::ostream& out,
            std::ostream& err)
{
    const std::string name = id.empty() ? LastJournalRun() : id;
    if (name.empty()) {
        err << "quorvel-cli: no run to undo: the journal (" << JournalRoot() << ") holds none" << std::endl;
        return 2;
    }
    CJournalRun run;
    if (!LoadJournalRun(name, run)) {
        err << "quorvel-cli: no such run: " << name << " (see --list-runs)" << std::endl;
        return 2;
    }
    const std::vector<CUndoFile> plan = PlanUndo(run, force);
    CUndoReport report;
    {
        CJournalledRun journal(invocation, !dryRun);
        report = ApplyUndo(run, plan, dryRun);
    }
    for (const std::wstring& line : report.lines)
        out << WideToUtf8Text(line) << "\n";
    out << (dryRun ? "Undo of run " : "Undid run ") << run.id << ": " << report.restored
        << (dryRun ? " to restore, " : " restored, ") << report.unchanged << " already as before, " << report.skipped
        << " skipped, " << report.failed << " failed" << std::endl;
    bool changed = false;
    for (const CUndoFile& file : plan)
        changed = changed || file.action == EUndoAction::Changed;
    if (changed)
        err << "quorvel-cli: files changed since the run were skipped; --force restores them too" << std::endl;
    if (report.failed > 0)
        return 2;
    return report.skipped > 0 ? 1 : 0;
}

int RunListRuns(std::ostream& out)
{
    for (const std::string& id : ListJournalRuns()) {
        CJournalRun run;
        if (!LoadJournalRun(id, run)) {
            out << id << "\t(unreadable)\n";
            continue;
        }
        const CJournalRunCounts counts = CountJournalRun(run);
        out << run.id << "\t" << run.time << "\t" << counts.files << " files\t" << counts.inPlace << " in place\t"
            << run.command << "\n";
    }
    out.flush();
    return 0;
}
