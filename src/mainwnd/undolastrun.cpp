#include "mainwnd/undolastrun.h"
#include "app/langmodule_text.h"

#include "journal/journalstore.h"
#include "journal/runjournal.h"
#include "platform/wstrings.h"

bool CUndoLastRun::Load()
{
    const std::string id = LastJournalRun();
    if (id.empty() || !LoadJournalRun(id, m_run))
        return false;
    m_plan = PlanUndo(m_run, false);
    return true;
}

std::wstring CUndoLastRun::Heading() const
{
    return Utf8ToWide(m_run.command) + L" (" + Utf8ToWide(m_run.time) + L")";
}

std::vector<CUndoRow> CUndoLastRun::Rows() const
{
    std::vector<CUndoRow> rows;
    for (const CUndoFile& file : m_plan) {
        CUndoRow row;
        row.path = file.winPath;
        switch (file.action) {
        case EUndoAction::Restore: row.outcome = TrText(L"will be restored"); break;
        case EUndoAction::Remove: row.outcome = TrText(L"will be removed (the run created it)"); break;
        case EUndoAction::Nothing: row.outcome = TrText(L"already as before"); break;
        case EUndoAction::Changed:
            row.outcome = TrText(L"changed since the run: will be skipped");
            row.skipped = true;
            break;
        case EUndoAction::Unsafe:
            row.outcome = TrText(L"will be skipped: ") + file.reason;
            row.skipped = true;
            break;
        }
        rows.push_back(row);
    }
    return rows;
}

int CUndoLastRun::ToRestore() const
{
    int count = 0;
    for (const CUndoFile& file : m_plan)
        count += file.action == EUndoAction::Restore || file.action == EUndoAction::Remove;
    return count;
}

int CUndoLastRun::ToSkip() const
{
    int count = 0;
    for (const CUndoFile& file : m_plan)
        count += file.action == EUndoAction::Changed || file.action == EUndoAction::Unsafe;
    return count;
}

CUndoReport CUndoLastRun::Apply()
{
    m_plan = PlanUndo(m_run, false);
    const CJournalledRun journal("Undo Last Run: " + m_run.id);
    if (journal.Journal())
        journal.Journal()->SetUndoes(m_run.id);
    return ApplyUndo(m_run, m_plan, false);
}

std::wstring CUndoLastRun::Summary(const CUndoReport& report) const
{
    return Utf8ToWide(TrFormat("Undid run %1: %2 restored, %3 already as before, ", m_run.id,
                               std::to_string(report.restored), std::to_string(report.unchanged)) +
                      TrFormat("%1 skipped, %2 failed", std::to_string(report.skipped), std::to_string(report.failed)));
}

bool HaveRunToUndo() { return !LastJournalRun().empty(); }
