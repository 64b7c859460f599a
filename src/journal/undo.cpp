#include "journal/undo.h"

#include <sys/stat.h>

#include <map>

#include "journal/journalstore.h"
#include "journal/sha256.h"
#include "platform/netfiles.h"
#include "platform/winfile.h"
#include "platform/winpath.h"

namespace {

// The file's hash now: empty when nothing stands at the path; a non-file gives a
// value no hash equals.
std::string CurrentHash(const std::string& hostPath)
{
    if (const std::wstring unc = NetPathFromJournalName(hostPath); !unc.empty()) {
        std::vector<std::uint8_t> data;
        const HRESULT hr = ReadWholeFile(unc, data);
        return hr == HR_FILE_NOT_FOUND ? std::string() : FAILED(hr) ? std::string("?") : Sha256Hex(data);
    }
    struct stat st;
    if (lstat(hostPath.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? std::string() : std::string("?");
    if (!S_ISREG(st.st_mode))
        return "?";
    std::vector<std::uint8_t> data;
    if (FAILED(ReadHostFile(hostPath, data)))
        return "?";
    return Sha256Hex(data);
}

// The Windows path that leads to exactly this host file today, or empty.
std::wstring WinPathOf(const std::string& hostPath, bool exists)
{
    if (const std::wstring unc = NetPathFromJournalName(hostPath); !unc.empty())
        return unc;  // a file on a server has no other name to check
    CPathNamespace& names = CPathNamespace::Get();
    const std::wstring winPath = names.FromHost(hostPath);
    std::string host;
    const bool resolved = exists ? names.Resolve(winPath, host) : names.ResolveForCreate(winPath, host);
    return resolved && host == hostPath ? winPath : std::wstring();
}

} // namespace

std::vector<CUndoFile> PlanUndo(const CJournalRun& run, bool force)
{
    std::vector<CUndoFile> plan;
    std::map<std::string, std::size_t> byPath;
    for (const CJournalEntry& entry : run.entries) {
        auto [it, inserted] = byPath.emplace(entry.hostPath, plan.size());
        if (inserted) {
            CUndoFile file;
            file.winPath = entry.winPath;
            file.hostPath = entry.hostPath;
            file.first = &entry;
            plan.push_back(file);
        }
        plan[it->second].last = &entry;
    }
    for (CUndoFile& file : plan) {
        const std::string now = CurrentHash(file.hostPath);
        const std::string& original = file.first->beforeHash;
        if (now == original) {
            file.action = EUndoAction::Nothing;
            continue;
        }
        // A change never marked in place may have been stopped before or after it
        // was made: either of its states is the run's own.
        const bool runsOwn = now == file.last->afterHash || (!file.last->done && now == file.last->beforeHash);
        if (!runsOwn && !force) {
            file.action = EUndoAction::Changed;
            continue;
        }
        file.forced = !runsOwn;
        file.action = original.empty() ? EUndoAction::Remove : EUndoAction::Restore;
        if (file.action == EUndoAction::Restore) {
            std::vector<std::uint8_t> bytes;
            if (!ReadJournalOriginal(run, *file.first, bytes) || Sha256Hex(bytes) != original) {
                file.action = EUndoAction::Unsafe;
                file.reason = L"the journal's copy of the original is missing or damaged";
                continue;
            }
        }
        if (WinPathOf(file.hostPath, !now.empty()).empty()) {
            file.action = EUndoAction::Unsafe;
            file.reason = L"its name now leads to another file";
        }
    }
    return plan;
}

std::wstring UndoLine(const CUndoFile& file, bool done)
{
    switch (file.action) {
    case EUndoAction::Restore:
        return (done ? L"Restored: " : L"Would restore: ") + file.winPath;
    case EUndoAction::Remove:
        return (done ? L"Removed (the run created it): " : L"Would remove (the run created it): ") + file.winPath;
    case EUndoAction::Nothing:
        return L"Already as before: " + file.winPath;
    case EUndoAction::Changed:
        return L"Skipped, changed since the run: " + file.winPath;
    case EUndoAction::Unsafe:
        break;
    }
    return L"Skipped, " + file.reason + L": " + file.winPath;
}

CUndoReport ApplyUndo(const CJournalRun& run, const std::vector<CUndoFile>& plan, bool dryRun)
{
    CUndoReport report;
    for (const CUndoFile& file : plan) {
        bool ok = true;
        if (file.action == EUndoAction::Nothing) {
            ++report.unchanged;
        } else if (file.action == EUndoAction::Changed || file.action == EUndoAction::Unsafe) {
            ++report.skipped;
        } else if (dryRun) {
            ++report.restored;
        } else if (file.action == EUndoAction::Remove) {
            const std::wstring winPath = WinPathOf(file.hostPath, true);
            ok = !winPath.empty() && DeleteWinFile(winPath);
        } else {
            std::vector<std::uint8_t> bytes;
            const std::wstring winPath = WinPathOf(file.hostPath, CurrentHash(file.hostPath) != "");
            ok = !winPath.empty() && ReadJournalOriginal(run, *file.first, bytes) &&
                 Sha256Hex(bytes) == file.first->beforeHash && SUCCEEDED(WriteFileAtomic(winPath, bytes));
        }
        if (!ok) {
            ++report.failed;
            report.lines.push_back(L"Could not restore: " + file.winPath);
            continue;
        }
        if (!dryRun && (file.action == EUndoAction::Restore || file.action == EUndoAction::Remove))
            ++report.restored;
        report.lines.push_back(UndoLine(file, !dryRun));
    }
    return report;
}

std::string LastJournalRun()
{
    const std::vector<std::string> ids = ListJournalRuns();
    return ids.empty() ? std::string() : ids.back();
}
