#include "cli/undocommand.h"

#include "app/langmodule_text.h"
#include "journal/journalstore.h"
#include "journal/runjournal.h"
#include "journal/undo.h"
#include "platform/wstrings.h"


int RunUndo(const std::string& id, bool force, bool dryRun, const std::string& invocation, std::ostream& out,
            std::ostream& err)
{
    std::vector<std::string> undos;
    const std::string name = id.empty() ? NewestRunToUndo(undos) : id;
    if (name.empty()) {
        if (!undos.empty())
            err << "quorvel-cli: "
                << TrFormat("no run to undo: the journal holds only undo runs (newest %1); name one to take it back: "
                            "quorvel-cli --undo %1",
                            undos.back())
                << std::endl;
        else
            err << "quorvel-cli: " << TrFormat("no run to undo: the journal (%1) holds none", JournalRoot()) << std::endl;
        return 2;
    }
    // A run that is itself an undo is taken back only when named: repeating --undo
    // must not bring back what the last one took away.
    if (!undos.empty())
        err << "quorvel-cli: "
            << TrFormat("the newest run, %1, is an undo; taking back run %2 instead (to take the undo back: "
                        "quorvel-cli --undo %1)",
                        undos.back(), name)
            << std::endl;
    CJournalRun run;
    if (!LoadJournalRun(name, run)) {
        err << "quorvel-cli: " << TrFormat("no such run: %1 (see --list-runs)", name) << std::endl;
        return 2;
    }
    const std::vector<CUndoFile> plan = PlanUndo(run, force);
    CUndoReport report;
    {
        CJournalledRun journal(invocation, !dryRun);
        if (journal.Journal())
            journal.Journal()->SetUndoes(run.id);
        report = ApplyUndo(run, plan, dryRun);
    }
    // A file name may hold a newline: nothing it holds may pose as a line of its own.
    for (const std::wstring& line : report.lines)
        out << DisplayJournalField(WideToUtf8Text(line), true) << "\n";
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
        err << "quorvel-cli: "
            << TrFormat("files changed since the run were skipped; to restore them too: quorvel-cli --undo %1 --force",
                        run.id)
            << std::endl;
    if (report.failed > 0)
        return 2;
    return report.skipped > 0 ? 1 : 0;
}

int RunListRuns(std::ostream& out)
{
    for (const std::string& id : ListJournalRuns()) {
        CJournalRun run;
        if (!LoadJournalRun(id, run)) {
            out << DisplayJournalField(id) << "\t" << TrText("(unreadable)") << "\n";
            continue;
        }
        const CJournalRunCounts counts = CountJournalRun(run);
        // Every field shown escaped: a command word or a name holding a newline and a
        // run-like text must not show as a run of its own.
        out << DisplayJournalField(run.id) << "\t" << DisplayJournalField(run.time) << "\t"
            << TrFormat("%1 files", std::to_string(counts.files)) << "\t"
            << TrFormat("%1 in place", std::to_string(counts.inPlace)) << "\t" << DisplayJournalField(run.command)
            << "\n";
    }
    out.flush();
    return 0;
}
