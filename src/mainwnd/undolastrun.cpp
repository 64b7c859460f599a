/*
 * Prepares and carries out the undo of the last journalled run. Load reads that run and plans it,
 * and Heading, Rows and the counts describe the plan for a window. Apply plans again and applies
 * the plan in steps under a journal run of its own, and Summary words the report. The other
 * methods use what Load read.
 */
#include "mainwnd/undolastrun.h"
#include "app/langmodule_text.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "journal/journalstore.h"
#include "journal/runjournal.h"
#include "platform/wstrings.h"

std::wstring LocalRunTime(const std::string& utc)
{
    std::tm when{};
    char zone = 0;
    // Accepts only text of the form year-month-dayTHH:MM:SSZ; any other text, and any failure
    // below, is returned as it came.
    if (std::sscanf(utc.c_str(), "%d-%d-%dT%d:%d:%d%c", &when.tm_year, &when.tm_mon, &when.tm_mday, &when.tm_hour,
                    &when.tm_min, &when.tm_sec, &zone) != 7 ||
        zone != 'Z')
        return Utf8ToWide(utc);
    // tm counts years from 1900 and months from 0.
    when.tm_year -= 1900;
    when.tm_mon -= 1;
    // timegm reads the fields as UTC; localtime_r then gives the local time.
    const std::time_t seconds = timegm(&when);
    std::tm local{};
    char text[64];
    if (seconds == static_cast<std::time_t>(-1) || !localtime_r(&seconds, &local) ||
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
        return Utf8ToWide(utc);
    return Utf8ToWide(text);
}

bool CUndoLastRun::Load()
{
    const std::string id = LastJournalRun();
    // False when no run is recorded or it cannot be read; m_plan is then left as it was.
    if (id.empty() || !LoadJournalRun(id, m_run))
        return false;
    m_plan = PlanUndo(m_run, false);
    return true;
}

std::wstring CUndoLastRun::Heading() const
{
    return Utf8ToWide(m_run.command) + L" (" + LocalRunTime(m_run.time) + L")";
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
        // Rows for files already as before are not marked skipped, and ToRestore and ToSkip count
        // them in neither.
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

CUndoReport CUndoLastRun::Apply(const std::function<bool(int done, int total)>& progress)
{
    // Planned again from the run instead of reusing Load's plan.
    m_plan = PlanUndo(m_run, false);
    const CJournalledRun journal("Undo Last Run: " + WideToUtf8(Heading()));
    if (journal.Journal())
        journal.Journal()->SetUndoes(m_run.id);
    // In steps, so that a window can show how far it got between them.
    constexpr std::size_t kStep = 25;
    CUndoReport report;
    const int total = static_cast<int>(m_plan.size());
    // With 60 files: steps of 25, 25 and 10, with progress told 0, 25 and 50 of 60 before each,
    // then 60 of 60. A false from progress stops before the next step. Steps done stay done, the
    // report counts only them, and the final call is still made.
    for (std::size_t at = 0; at < m_plan.size(); at += kStep) {
        if (progress && !progress(static_cast<int>(at), total))
            break;
        const std::vector<CUndoFile> step(m_plan.begin() + static_cast<std::ptrdiff_t>(at),
                                          m_plan.begin() + static_cast<std::ptrdiff_t>(std::min(at + kStep, m_plan.size())));
        CUndoReport part = ApplyUndo(m_run, step, false);
        report.restored += part.restored;
        report.unchanged += part.unchanged;
        report.skipped += part.skipped;
        report.failed += part.failed;
        report.lines.insert(report.lines.end(), part.lines.begin(), part.lines.end());
    }
    if (progress)
        progress(total, total);
    return report;
}

std::wstring CUndoLastRun::Summary(const CUndoReport& report) const
{
    return Utf8ToWide(TrFormat("Undid %1: %2 restored, %3 already as before, ", WideToUtf8(Heading()),
                               std::to_string(report.restored), std::to_string(report.unchanged)) +
                      TrFormat("%1 skipped, %2 failed", std::to_string(report.skipped), std::to_string(report.failed)));
}

// Only checks that a run id is recorded; Load can still fail to read it.
bool HaveRunToUndo() { return !LastJournalRun().empty(); }
