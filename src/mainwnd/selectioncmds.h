#pragma once
// What the commands on the selected results (Resolve, Delete, Edit) do without a
// window: the selection's files, the rule that enables them, the delete through the
// desktop's trash with its bookkeeping in the results list, and the resolve loop.
#include <memory>
#include <string>
#include <vector>

class CSearchListModel;
class CShortcut;

// Where deleted shortcuts go: the desktop's trash, so that a delete can be undone.
// Tests put a fake in its place.
class ITrash {
public:
    virtual ~ITrash() = default;
    // Moves the file to the trash; on failure `error` says why.
    virtual bool MoveToTrash(const std::wstring& winPath, std::wstring& error) = 0;
};

// A file of the selection that could not be moved, and why.
struct CTrashFailure {
    std::wstring file;
    std::wstring error;
};

struct CDeleteOutcome {
    std::vector<std::wstring> deleted;  // in the order asked for
    std::vector<CTrashFailure> failed;
};

// Resolve, Delete and Edit are enabled when the selection holds a shortcut file.
bool SelectionHasFiles(const CSearchListModel& list);

// A shortcut object for the file, loaded: an Internet shortcut or a shell link.
std::unique_ptr<CShortcut> LoadShortcutFile(const std::wstring& path);

// Moves each file to the trash, in order; a failure does not stop the others.
CDeleteOutcome TrashFiles(const std::vector<std::wstring>& files, ITrash& trash);

// Takes the entries of deleted files (file line and detail lines) out of the list,
// walking down from the first selected row's entry; the list's last row (after a run
// the summary line) always stays.  `deleted` is in list order.
void RemoveDeletedEntries(CSearchListModel& list, const std::vector<std::wstring>& deleted);

// Removes the folders the files were in when they are empty now (one try per run of
// files in the same folder); what cannot go stays.
void RemoveEmptyFolders(const std::vector<std::wstring>& files);

// The confirmation text naming the number of files; `permanent`: some of them are
// on a file server reached without a mount, where there is no trash.
std::wstring DeleteConfirmText(std::size_t count, bool permanent = false);
// Whether any of the files lies on a file server reached without a mount.
bool AnyOnFileServer(const std::vector<std::wstring>& files);
// The outcome line of a Delete: how many went to the trash and how many, on file
// servers, are gone for good (a line that said "trash" for those would promise a
// way back that is not there).
std::wstring DeleteOutcomeText(const std::vector<std::wstring>& deleted);
// The report of files the trash refused, one per line with the reason.
std::wstring TrashFailureText(const std::vector<CTrashFailure>& failed);

// What Resolve did with one shell link: found its target where it was, found it moved
// and wrote the new place, or could not resolve it (nothing written).
struct CResolveOutcome {
    std::wstring file;
    bool resolved = false;
    bool changed = false;
    std::wstring target;  // the target the file holds now
};

// Resolves every shell link of `files` (Internet shortcuts are skipped: they have
// no target to look for) and writes what it found, as one journalled run (one undo
// takes it back); one outcome per shell link, in order.
std::vector<CResolveOutcome> ResolveShortcuts(const std::vector<std::wstring>& files);
// The files of the outcomes that could not be resolved.
std::vector<std::wstring> ResolveFailures(const std::vector<CResolveOutcome>& outcomes);
// Shows each outcome in the list: the lines under the file's line (its check
// results, "Target not found" among them) give way to one line saying what the file
// holds now, or that it could not be resolved.
void ShowResolveOutcomes(CSearchListModel& list, const std::vector<CResolveOutcome>& outcomes);
