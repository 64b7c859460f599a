/*
 * Carries out the selection commands on the results list model. The selected rows' files decide
 * whether the commands are on. Delete moves files through an ITrash, then strips their entries and
 * any folders it emptied. Resolve rewrites shell links inside one journal run, and the list then
 * shows what each file holds. Entries are found by their file lines, which start with the
 * processing-file text and marker. The rows under such a line, up to the next marker line, are its
 * detail lines.
 */
#include "mainwnd/selectioncmds.h"

#include <algorithm>
#include <cwchar>

#include "app/langmodule_text.h"
#include "app/messageids.h"
#include "app/messages.h"
#include "platform/netfiles.h"
#include "journal/runjournal.h"
#include "platform/urlfile.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "results/markup.h"
#include "results/resultslist.h"
#include "shortcut/shortcut.h"

namespace {

// The text that starts a file line: message 2100 and the file-line marker.
std::wstring FileLinePrefix() { return LoadMessage(msg::kProcessingFile) + MARK_FILE; }

// Any line with the file marker (the summary line too) ends the entry above it.
bool IsFileRow(const CSearchListModel& list, int row) { return IsFileLine(list.GetText(row)); }

// The path of an entry's file line; the summary line names no file.
std::wstring PathOfLine(const CSearchListModel& list, int row, const std::wstring& prefix)
{
    // Empty for any line without the prefix, such as the summary line, whose marker alone still
    // makes it a file row.
    const std::wstring text = list.GetText(row);
    return text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : std::wstring();
}

} // namespace

bool SelectionHasFiles(const CSearchListModel& list)
{
    // No selection means no files, without collecting any; otherwise the count GetSelectedFiles
    // returns decides.
    if (list.GetSelCount() == 0)
        return false;
    std::vector<std::wstring> files;
    return list.GetSelectedFiles(files) > 0;
}

std::unique_ptr<CShortcut> LoadShortcutFile(const std::wstring& path)
{
    // The kind is chosen by the path alone, not by the file's content.
    if (IsInternetShortcutPath(path))
        return std::make_unique<CInternetShortcut>(path, true);
    return std::make_unique<CShortcut>(path, true);
}

CDeleteOutcome TrashFiles(const std::vector<std::wstring>& files, ITrash& trash)
{
    CDeleteOutcome outcome;
    // Each file gets its own error text, so a reason never carries over to the next file;
    // `deleted` keeps the input order.
    for (const std::wstring& file : files) {
        std::wstring error;
        if (trash.MoveToTrash(file, error))
            outcome.deleted.push_back(file);
        else
            outcome.failed.push_back({file, error});
    }
    return outcome;
}

void RemoveDeletedEntries(CSearchListModel& list, const std::vector<std::wstring>& deleted)
{
    if (list.GetCount() == 0 || deleted.empty())
        return;
    const std::wstring prefix = FileLinePrefix();
    const std::vector<int> selected = list.GetSelItems();
    // With nothing selected the walk starts at row 0.
    int current = selected.empty() ? 0 : selected.front();
    // Up to the entry the row belongs to, as the selection's files were found (a
    // selected summary line belongs to the last entry).
    while (current > 0 && list.GetText(current).compare(0, prefix.size(), prefix) != 0)
        --current;
    // Empty when row 0 is not a file line, so the first deleted file is then looked for from the
    // next file line down.
    std::wstring path = PathOfLine(list, current, prefix);

    // The walk only goes down: each deleted file is looked for from where the last one was
    // removed, so `deleted` has to follow list order, and one not met before the end stops the
    // removal of the rest.
    for (const std::wstring& file : deleted) {
        for (;;) {
            if (path == file) {
                bool nextEntry = false;
                // Deleting at `current` pulls the next row up, so the file line and detail lines
                // go one by one until a marker line reaches `current`. For rows A, a1, B, b1,
                // summary and deleted {A}: A and a1 go, B lands at row 0 and its path is matched
                // against the next file.
                while (current + 1 < list.GetCount()) {
                    list.DeleteString(current);
                    if (IsFileRow(list, current)) {
                        path = PathOfLine(list, current, prefix);
                        nextEntry = true;
                        break;
                    }
                }
                if (!nextEntry)
                    return;  // the last row (the summary line) stays
                break;
            }
            // Not this entry: skip its detail lines to the next marker line; past the end there is
            // nothing left to match.
            int next = current + 1;
            while (next < list.GetCount() && !IsFileRow(list, next))
                ++next;
            if (next >= list.GetCount())
                return;
            current = next;
            path = PathOfLine(list, current, prefix);
        }
    }
}

void RemoveEmptyFolders(const std::vector<std::wstring>& files)
{
    // Only a run of files in the same folder is collapsed into one try; a folder met again after
    // another one is tried again.
    std::wstring previous;
    bool first = true;
    for (const std::wstring& file : files) {
        const std::size_t slash = file.rfind(L'\\');
        // A path with no backslash has no folder to remove and is skipped below.
        const std::wstring dir = slash == std::wstring::npos ? std::wstring() : file.substr(0, slash);
        if (!first && dir == previous)
            continue;
        first = false;
        previous = dir;
        // A drive or share root is never removed, even when it is empty: here it is
        // a folder of the host standing for a whole drive.
        if (dir.empty() || CPathNamespace::Get().IsRootPath(winpath::AddBackslash(dir)))
            continue;
        // Its result is ignored, so a folder that cannot go never affects the delete.
        RemoveWinDirectory(dir);
    }
}

bool AnyOnFileServer(const std::vector<std::wstring>& files)
{
    // True at the first file NetFilesFor gives a value for.
    for (const std::wstring& file : files)
        if (NetFilesFor(file))
            return true;
    return false;
}

std::wstring DeleteConfirmText(std::size_t count, bool permanent)
{
    const std::wstring format = LoadMessage(permanent ? msg::kConfirmDeleteForGood : msg::kConfirmTrash);
    // Room for the format plus 32 characters for the count's digits. swprintf gives a negative
    // number when the text does not fit or the format fails, and the text is then empty rather
    // than cut off.
    std::wstring text(format.size() + 32, L'\0');
    const int n = std::swprintf(text.data(), text.size(), format.c_str(), static_cast<int>(count));
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

std::wstring DeleteOutcomeText(const std::vector<std::wstring>& deleted)
{
    // Counted the same way AnyOnFileServer tests. With 5 deleted, 2 on servers, the servers'
    // sentence names 2 and the trash sentence after it names 3; with none on servers only the
    // trash sentence is given.
    const auto onServers = static_cast<std::size_t>(std::count_if(
        deleted.begin(), deleted.end(), [](const std::wstring& file) { return NetFilesFor(file) != nullptr; }));
    const std::size_t trashed = deleted.size() - onServers;
    if (onServers == 0)
        return TrFormat("Moved %1 shortcut(s) to the trash.", std::to_wstring(trashed));
    std::wstring text = TrFormat("Deleted %1 shortcut(s) on file servers for good (Undo Last Run brings them back).",
                                 std::to_wstring(onServers));
    if (trashed > 0)
        text += L" " + TrFormat("Moved %1 shortcut(s) to the trash.", std::to_wstring(trashed));
    return text;
}

std::wstring TrashFailureText(const std::vector<CTrashFailure>& failed)
{
    // Each failure adds a line, with the colon and reason only when the trash gave a reason.
    std::wstring text = LoadMessage(msg::kTrashFailures);
    for (const CTrashFailure& failure : failed) {
        text += L"\n" + failure.file;
        if (!failure.error.empty())
            text += L": " + failure.error;
    }
    return text;
}

std::vector<CResolveOutcome> ResolveShortcuts(const std::vector<std::wstring>& files)
{
    std::vector<CResolveOutcome> outcomes;
    // Taken from the first of all files, Internet shortcuts included: three files give a title of
    // the first name and 2 more.
    const std::string first = files.empty() ? std::string() : WideToUtf8(files.front());
    // The journal object lives until the function returns, so it spans every Resolve write of the
    // loop.
    const CJournalledRun journal(files.size() > 1 ? TrFormat("Resolve: %1 and %2 more", first, std::to_string(files.size() - 1))
                                                  : TrFormat("Resolve: %1", first));
    for (const std::wstring& file : files) {
        // Skipped files get no outcome, so there can be fewer outcomes than files.
        if (IsInternetShortcutPath(file))
            continue;
        CResolveOutcome outcome;
        outcome.file = file;
        std::wstring oldTarget;
        {
            const CShortcut before(file, true);
            oldTarget = before.m_strTarget;
        }
        CShortcut shortcut;
        std::wstring result;  // the outcome says what was changed
        outcome.resolved = shortcut.Resolve(file, result);
        // A failed resolve leaves `target` empty and `changed` false.
        if (outcome.resolved) {
            outcome.target = shortcut.m_strTarget;
            outcome.changed = outcome.target != oldTarget;
        }
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

std::vector<std::wstring> ResolveFailures(const std::vector<CResolveOutcome>& outcomes)
{
    std::vector<std::wstring> failed;
    for (const CResolveOutcome& outcome : outcomes)
        if (!outcome.resolved)
            failed.push_back(outcome.file);
    return failed;
}

void ShowResolveOutcomes(CSearchListModel& list, const std::vector<CResolveOutcome>& outcomes)
{
    const std::wstring prefix = FileLinePrefix();
    // Drops one leading line break from the message text so the line starts with its words.
    auto withoutBreak = [](unsigned id) {
        std::wstring text = LoadMessage(id);
        return !text.empty() && text.front() == L'\n' ? text.substr(1) : text;
    };
    for (const CResolveOutcome& outcome : outcomes) {
        int row = 0;
        // Each outcome is searched from the top, so outcomes need not be in list order; a file
        // whose entry was removed meanwhile is passed over.
        while (row < list.GetCount() && PathOfLine(list, row, prefix) != outcome.file)
            ++row;
        if (row >= list.GetCount())
            continue;  // not in the list (any more)
        // A folded entry is expanded before its detail lines are replaced.
        if (list.IsFolded(row))
            list.Expand(row);
        // Everything under the file line up to the next marker line goes, then the one outcome
        // line takes its place right below the file line.
        while (row + 1 < list.GetCount() && !IsFileRow(list, row + 1))
            list.DeleteString(row + 1);
        std::wstring line;
        if (!outcome.resolved)
            line = LoadMessage(msg::kCouldNotResolve);
        else
            line = withoutBreak(outcome.changed ? 2215 : 2218) + MARK_FOUND_BEGIN + outcome.target + MARK_FOUND_END;
        list.InsertString(row + 1, line);
    }
}
