#include "journal/undo.h"
#include "app/langmodule_text.h"

#include <sys/stat.h>

#include <map>

#include "journal/journalstore.h"
#include "journal/sha256.h"
#include "platform/netfiles.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "platform/writefence.h"

namespace {

// The folder an undo reaches a file from: the start folder the run wrote it beneath,
// or, for a run that kept none, the file's own folder.  Nothing below it may be a
// symbolic link, nor the file itself, so a folder or file swapped for a link since
// the run leads nowhere.
std::string RootOf(const CUndoFile& file)
{
    if (!file.first->root.empty())
        return file.first->root;
    const std::size_t slash = file.hostPath.rfind('/');
    return slash == std::string::npos ? std::string() : file.hostPath.substr(0, slash == 0 ? 1 : slash);
}

// Stands while one file is looked at or put back.
struct CUndoFence : CWriteFence {
    explicit CUndoFence(const CUndoFile& file) : CWriteFence({RootOf(file)}, EMode::Exact) {}
};

// The file's hash now, reached only the run's way: empty when nothing stands at the
// path; a non-file gives a value no hash equals.  `way` fails when the way there is
// not the run's (a symbolic link on it or in the file's place).
std::string CurrentHash(const std::string& hostPath, HRESULT& way)
{
    way = S_OK;
    // A file on a server is reached only through the server: no host folder of ours
    // stands on its way.
    if (const std::wstring unc = NetPathFromJournalName(hostPath); !unc.empty()) {
        std::vector<std::uint8_t> data;
        const HRESULT hr = ReadWholeFile(unc, data);
        return hr == HR_FILE_NOT_FOUND ? std::string() : FAILED(hr) ? std::string("?") : Sha256Hex(data);
    }
    CFencedFolder folder;
    struct stat st;
    bool exists = false;
    way = CWriteFence::OpenFileFolder(hostPath, folder, st, exists);
    if (way == HR_PATH_NOT_FOUND) {
        way = S_OK;  // its folder is gone, and the file with it
        return {};
    }
    if (FAILED(way))
        return "?";
    if (!exists)
        return {};
    std::vector<std::uint8_t> data;
    if (!S_ISREG(st.st_mode) || FAILED(ReadFileAt(folder.Fd(), folder.Name(), data)))
        return "?";
    return Sha256Hex(data);
}

// The Windows path that leads to exactly this host file today, or empty.
std::wstring WinPathOf(const std::string& hostPath, bool exists)
{
    if (const std::wstring unc = NetPathFromJournalName(hostPath); !unc.empty())
        return unc;  // a file on a server has no other name to check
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
        const CUndoFence fence(file);
        HRESULT way = S_OK;
        const std::string now = CurrentHash(file.hostPath, way);
        if (FAILED(way)) {
            file.action = EUndoAction::Unsafe;
            file.reason = TrText(L"a symbolic link or another folder now stands on its way");
            continue;
        }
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
                file.reason = TrText(L"the journal's copy of the original is missing or damaged");
                continue;
            }
        }
        if (WinPathOf(file.hostPath, !now.empty()).empty()) {
            file.action = EUndoAction::Unsafe;
            file.reason = TrText(L"its name now leads to another file");
        }
    }
    return plan;
}

std::wstring UndoLine(const CUndoFile& file, bool done)
{
    switch (file.action) {
    case EUndoAction::Restore:
        return (done ? TrText(L"Restored: ") : TrText(L"Would restore: ")) + file.winPath;
    case EUndoAction::Remove:
        return (done ? TrText(L"Removed (the run created it): ") : TrText(L"Would remove (the run created it): ")) +
               file.winPath;
    case EUndoAction::Nothing:
        return TrText(L"Already as before: ") + file.winPath;
    case EUndoAction::Changed:
        return TrText(L"Skipped, changed since the run: ") + file.winPath;
    case EUndoAction::Unsafe:
        break;
    }
    return TrText(L"Skipped, ") + file.reason + L": " + file.winPath;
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
            const CUndoFence fence(file);
            const std::wstring winPath = WinPathOf(file.hostPath, true);
            ok = !winPath.empty() && DeleteWinFile(winPath);
        } else {
            const CUndoFence fence(file);
            std::vector<std::uint8_t> bytes;
            HRESULT way = S_OK;
            const std::wstring winPath = WinPathOf(file.hostPath, !CurrentHash(file.hostPath, way).empty());
            ok = SUCCEEDED(way) && !winPath.empty() && ReadJournalOriginal(run, *file.first, bytes) &&
                 Sha256Hex(bytes) == file.first->beforeHash && SUCCEEDED(WriteFileAtomic(winPath, bytes));
        }
        if (!ok) {
            ++report.failed;
            report.lines.push_back(TrText(L"Could not restore: ") + file.winPath);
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
