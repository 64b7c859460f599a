#include "cli/undocommand.h"

#include "app/langmodule_text.h"
#include "journal/journalstore.h"
#include "journal/runjournal.h"
#include "journal/undo.h"
#include "platform/wstrings.h"


int RunUndo(const std::string& id, bool force, bool dryRun, const std::string& invocation, std::ostream& out,
            std::ostream& err)
{
    const std::string name = id.empty() ? LastJournalRun() : id;
    if (name.empty()) {
        err << "quorvel-cli: " << TrFormat("no run to undo: the journal (%1) holds none", JournalRoot()) << std::endl;
        return 2;
    }
    CJournalRun run;
    if (!LoadJournalRun(name, run)) {
        err << "quorvel-cli: " << TrFormat("no such run: %1 (see --list-runs)", name) << std::endl;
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
    const std::string counts[] = {run.id, std::to_string(report.restored), std::to_string(report.unchanged)};
    out << TrFormat(dryRun ? N_("Undo of run %1: %2 to restore, %3 already as before, ")
                           : N_("Undid run %1: %2 restored, %3 already as before, "),
                    counts[0], counts[1], counts[2])
        << TrFormat("%1 skipped, %2 failed", std::to_string(report.skipped), std::to_string(report.failed))
        << std::endl;
    bool changed = false;
    for (const CUndoFile& file : plan)
        changed = changed || file.action == EUndoAction::Changed;
    if (changed)
        err << "quorvel-cli: " << TrText("files changed since the run were skipped; --force restores them too") << std::endl;
    if (report.failed > 0)
        return 2;
    return report.skipped > 0 ? 1 : 0;
}

int RunListRuns(std::ostream& out)
{
    for (const std::string& id : ListJournalRuns()) {
        CJournalRun run;
        if (!LoadJournalRun(id, run)) {
            out << id << "\t" << TrText("(unreadable)") << "\n";
            continue;
        }
        const CJournalRunCounts counts = CountJournalRun(run);
        out << run.id << "\t" << run.time << "\t" << TrFormat("%1 files", std::to_string(counts.files)) << "\t"
            << TrFormat("%1 in place", std::to_string(counts.inPlace)) << "\t"
            << run.command << "\n";
    }
    out.flush();
    return 0;
}
