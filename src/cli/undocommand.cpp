#include "cli/undocommand.h"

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
            err << "quorvel-cli: no run to undo: the journal holds only undo runs (newest " << undos.back()
                << "); name one to take it back: quorvel-cli --undo " << undos.back() << std::endl;
        else
            err << "quorvel-cli: no run to undo: the journal (" << JournalRoot() << ") holds none" << std::endl;
        return 2;
    }
    // A run that is itself an undo is taken back only when named: repeating --undo
    // must not bring back what the last one took away.
    if (!undos.empty())
        err << "quorvel-cli: the newest run, " << undos.back() << ", is an undo; taking back run " << name
            << " instead (to take the undo back: quorvel-cli --undo " << undos.back() << ")" << std::endl;
    CJournalRun run;
    if (!LoadJournalRun(name, run)) {
        err << "quorvel-cli: no such run: " << name << " (see --list-runs)" << std::endl;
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
    out << (dryRun ? "Undo of run " : "Undid run ") << run.id << ": " << report.restored
        << (dryRun ? " to restore, " : " restored, ") << report.unchanged << " already as before, " << report.skipped
        << " skipped, " << report.failed << " failed" << std::endl;
    bool changed = false;
    for (const CUndoFile& file : plan)
        changed = changed || file.action == EUndoAction::Changed;
    if (changed)
        err << "quorvel-cli: files changed since the run were skipped; to restore them too: quorvel-cli --undo "
            << run.id << " --force" << std::endl;
    if (report.failed > 0)
        return 2;
    return report.skipped > 0 ? 1 : 0;
}

int RunListRuns(std::ostream& out)
{
    for (const std::string& id : ListJournalRuns()) {
        CJournalRun run;
        if (!LoadJournalRun(id, run)) {
            out << DisplayJournalField(id) << "\t(unreadable)\n";
            continue;
        }
        const CJournalRunCounts counts = CountJournalRun(run);
        // Every field shown escaped: a command word or a name holding a newline and a
        // run-like text must not show as a run of its own.
        out << DisplayJournalField(run.id) << "\t" << DisplayJournalField(run.time) << "\t" << counts.files
            << " files\t" << counts.inPlace << " in place\t" << DisplayJournalField(run.command) << "\n";
    }
    out.flush();
    return 0;
}
