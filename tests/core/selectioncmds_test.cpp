// The commands on the selected results without a window: which entries leave the
// list after a delete, the trash's failures, empty folders, and the resolve loop.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/messages.h"
#include "journal/journalstore.h"
#include "journal/undo.h"
#include "linkfixture.h"
#include "support/scopedenv.h"
#include "mainwnd/selectioncmds.h"
#include "platform/winfile.h"
#include "results/markup.h"
#include "results/resultslist.h"
#include "shortcut/shortcut.h"

namespace {

// Builds a file header row as the list stores it: the text of message 2100, the MARK_FILE marker,
// then the path.
std::wstring FileLine(const std::wstring& path) { return LoadMessage(2100) + MARK_FILE + path; }
// The summary row also carries MARK_FILE, so it reads like a header row.
const std::wstring kSummary = std::wstring(MARK_FILE) + L"Found 3 files in 1 directories";

// A list of three entries (a, b, c) with detail lines, and the summary line.
void Fill(CSearchListModel& list, bool withSummary = true)
{
    // Entry k fills rows 3k to 3k+2, a header and two detail rows, so a, b and c take rows 0 to 8
    // and the summary is row 9.
    for (const wchar_t* name : {L"a", L"b", L"c"}) {
        list.AddString(FileLine(std::wstring(L"T:\\") + name + L".lnk"));
        list.AddString(std::wstring(L"Target not found: ") + name);
        list.AddString(std::wstring(L"Working Dir not found: ") + name);
    }
    if (withSummary)
        list.AddString(kSummary);
}

// ToPlainText strips the markup, so rows compare by their visible text.
std::vector<std::wstring> Rows(const CSearchListModel& list)
{
    std::vector<std::wstring> rows;
    for (int i = 0; i < list.GetCount(); ++i) {
        std::wstring line = list.GetText(i);
        list.ToPlainText(line);
        rows.push_back(line);
    }
    return rows;
}

TEST(SelectionCommands, DeletedEntriesLeaveTheList)
{
    struct Case {
        const char* name;
        std::vector<int> selected;          // rows
        std::vector<std::wstring> deleted;  // files that really went
        bool summary;
        std::vector<int> kept;              // rows of the original list still shown
    };
    // Rows are matched to entries by the header at or above them. Selecting detail rows 1 and 2
    // removes all of entry a, and a selected summary stands for entry c. A selected entry that is
    // missing from deleted (b, refused by the trash) stays. Without a summary, the expected rows
    // still keep row 8, the final detail row of the removed entry c.
    const Case cases[] = {
        {"two detail lines of one entry: one file", {1, 2}, {L"T:\\a.lnk"}, true, {3, 4, 5, 6, 7, 8, 9}},
        {"the last entry keeps the summary line", {7}, {L"T:\\c.lnk"}, true, {0, 1, 2, 3, 4, 5, 9}},
        {"entries apart", {0, 6}, {L"T:\\a.lnk", L"T:\\c.lnk"}, true, {3, 4, 5, 9}},
        {"a file the trash refused stays", {0, 3, 6}, {L"T:\\a.lnk", L"T:\\c.lnk"}, true, {3, 4, 5, 9}},
        {"a selected summary line is the last entry's", {9}, {L"T:\\c.lnk"}, true, {0, 1, 2, 3, 4, 5, 9}},
        {"without a summary the last line stays", {6}, {L"T:\\c.lnk"}, false, {0, 1, 2, 3, 4, 5, 8}},
        {"nothing went", {0}, {}, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A second, untouched list turns the kept row indices into the text they held before the
        // removal.
        CSearchListModel original;
        Fill(original, c.summary);
        CSearchListModel list;
        Fill(list, c.summary);
        for (int row : c.selected)
            list.SetSel(row, true);
        RemoveDeletedEntries(list, c.deleted);
        std::vector<std::wstring> expected;
        for (int row : c.kept)
            expected.push_back(Rows(original)[static_cast<std::size_t>(row)]);
        EXPECT_EQ(Rows(list), expected);
    }
}

TEST(SelectionCommands, EnabledOnlyWithAShortcutInTheSelection)
{
    CSearchListModel list;
    // An empty list, a list with nothing selected, and a selection above every header all count as
    // no files. Selecting detail row 2, which lies under a.lnk's header, does.
    EXPECT_FALSE(SelectionHasFiles(list));
    list.AddString(L"A line above every file");
    Fill(list);
    EXPECT_FALSE(SelectionHasFiles(list));
    list.SetSel(0, true);  // no file line at or above it
    EXPECT_FALSE(SelectionHasFiles(list));
    list.SetSel(2, true);
    EXPECT_TRUE(SelectionHasFiles(list));
}

// Records every path in call order and fails the paths in refuse with an error text. It really
// deletes every other file, so the later folder cleanup has real empty folders to find.
class CFakeTrash : public ITrash {
public:
    std::set<std::wstring> refuse;
    std::vector<std::wstring> asked;
    bool MoveToTrash(const std::wstring& path, std::wstring& error) override
    {
        asked.push_back(path);
        if (refuse.count(path)) {
            error = L"Permission denied";
            return false;
        }
        return DeleteWinFile(path);
    }
};

class SelectionFiles : public CLinkTree {};

TEST_F(SelectionFiles, TrashFailuresAreNamedAndTheRestGoes)
{
    MakeFile("a/one.lnk");
    MakeFile("a/two.lnk");
    MakeFile("b/three.lnk");
    CFakeTrash trash;
    trash.refuse = {Win("a/two.lnk")};
    const std::vector<std::wstring> files = {Win("a/one.lnk"), Win("a/two.lnk"), Win("b/three.lnk")};
    // Every file is offered in order, and the outcome splits them into deleted and failed.
    const CDeleteOutcome outcome = TrashFiles(files, trash);
    EXPECT_EQ(trash.asked, files);
    EXPECT_EQ(outcome.deleted, (std::vector<std::wstring>{Win("a/one.lnk"), Win("b/three.lnk")}));
    ASSERT_EQ(outcome.failed.size(), 1u);
    const std::wstring report = TrashFailureText(outcome.failed);
    // The report names each failed file as "path: error".
    EXPECT_NE(report.find(Win("a/two.lnk") + L": Permission denied"), std::wstring::npos) << WideToUtf8(report);

    // Folder a still holds the refused file; folder b is empty and goes.  The drive
    // root is never removed, even when empty.
    RemoveEmptyFolders(files);
    EXPECT_TRUE(m_dir.Exists("a/two.lnk"));
    EXPECT_FALSE(m_dir.Exists("b"));
    MakeFile("top.lnk");
    ASSERT_TRUE(DeleteWinFile(Win("top.lnk")));
    // The file is already gone, leaving only the temporary root above it.
    RemoveEmptyFolders({Win("top.lnk")});
    EXPECT_TRUE(m_dir.Exists(""));
}

TEST_F(SelectionFiles, ResolveSkipsInternetShortcutsAndReportsFailures)
{
    MakeFile("site.url", "[InternetShortcut]\r\nURL=http://example.org/\r\n");
    MakeFile("tree/new/app.exe", "MZ");
    MakeLink("tree/moved.lnk", {Win("tree/old/app.exe")});
    MakeFile("broken.lnk", "not a link");
    // Both .url names are skipped, including "missing.URL" in upper case that does not exist, so
    // neither shows up as a failure. Only the file that is not a real link fails.
    const std::vector<std::wstring> failed =
        ResolveFailures(ResolveShortcuts({Win("site.url"), Win("missing.URL"), Win("tree/moved.lnk"),
                                          Win("broken.lnk")}));
    EXPECT_EQ(failed, (std::vector<std::wstring>{Win("broken.lnk")}));
    CShellLink link;
    ASSERT_GE(link.Load(Win("tree/moved.lnk"), STGM_READ_), 0);
    std::wstring target;
    link.GetPath(target, SLGP_UNCPRIORITY_);
    EXPECT_TRUE(EqualsNoCase(target, Win("tree/new/app.exe"))) << WideToUtf8(target);
}

// Resolve is a journalled run (one undo takes it back) and the list shows each file's
// outcome in place of the lines the check left under it, folded or not.
TEST_F(SelectionFiles, ResolveIsOneJournalledRunAndTheListShowsEachOutcome)
{
    CTempDir data;
    // Points XDG_DATA_HOME at a temporary folder so the journal this run writes lands there.
    CScopedEnv dataHome("XDG_DATA_HOME", data.Host());
    MakeFile("tree/new/app.exe", "MZ");
    MakeFile("tree/same/tool.exe", "MZ");
    MakeFile("tree/broken.lnk", "not a link");
    // Each pass recreates both links, because the first pass rewrites moved.lnk.
    for (bool folded : {false, true}) {
        CLinkFields moved, fine;
        moved.target = Win("tree/old/app.exe");
        fine.target = Win("tree/same/tool.exe");
        MakeLink("tree/moved.lnk", moved);
        MakeLink("tree/fine.lnk", fine);
        // A byte snapshot proves a link whose target was already found is not written again.
        const auto fineBefore = m_dir.ReadFile("tree/fine.lnk");
        CSearchListModel list;
        for (const char* name : {"tree/moved.lnk", "tree/fine.lnk", "tree/broken.lnk"}) {
            list.AddString(FileLine(Win(name)));
            list.AddString(L"Target not found: " + Found(L"T:\\somewhere"));
            list.AddString(L"Working Dir not found: " + Found(L"T:\\else"));
        }
        list.AddString(kSummary);
        if (folded)
            list.CollapseAll();
        const std::vector<CResolveOutcome> outcomes =
            ResolveShortcuts({Win("tree/moved.lnk"), Win("tree/fine.lnk"), Win("tree/broken.lnk"), Win("site.url")});
        // Four paths go in but only three outcomes come out, because site.url is skipped.
        ASSERT_EQ(outcomes.size(), 3u);
        ShowResolveOutcomes(list, outcomes);
        // Expanding first makes rows that were folded away readable in both passes.
        list.ExpandAll();
        std::vector<std::wstring> rows;
        for (int i = 0; i < list.GetCount(); ++i)
            rows.push_back(list.GetText(i));
        const std::wstring movedTo = Win("tree/new/app.exe");
        EXPECT_EQ(rows, (std::vector<std::wstring>{
                            FileLine(Win("tree/moved.lnk")),
                            L"Changed target: " + Found(movedTo),
                            FileLine(Win("tree/fine.lnk")),
                            L"Found target: " + Found(Win("tree/same/tool.exe")),
                            FileLine(Win("tree/broken.lnk")),
                            L"Could not resolve shortcut.",
                            kSummary,
                        }))
            << (folded ? "folded" : "unfolded");
        CShortcut now(Win("tree/moved.lnk"), true);
        EXPECT_TRUE(EqualsNoCase(now.m_strTarget, movedTo)) << WideToUtf8(now.m_strTarget);
        EXPECT_EQ(m_dir.ReadFile("tree/fine.lnk"), fineBefore);
        CJournalRun run;
        // The latest journal run must be the resolve, named with a "Resolve: " prefix.
        ASSERT_TRUE(LoadJournalRun(LastJournalRun(), run));
        EXPECT_EQ(run.command.rfind("Resolve: ", 0), 0u) << run.command;
        ASSERT_EQ(run.entries.size(), 1u);  // only the file that changed
        EXPECT_EQ(run.entries[0].winPath, Win("tree/moved.lnk"));
    }
}

TEST(SelectionCommands, ConfirmationNamesTheCount)
{
    // The confirmation text carries the number of shortcuts.
    EXPECT_EQ(DeleteConfirmText(3), L"Are you sure you want to move 3 shortcuts to the trash?");
}

// A file on a server has no trash: the outcome line never says it went there.
TEST(SelectionCommands, OutcomeSaysWhichWentToTheTrashAndWhichForGood)
{
    // A UNC path, a file on a server.
    const std::wstring server = L"\\\\srv\\share\\a.lnk";
    struct {
        std::vector<std::wstring> deleted;
        const wchar_t* outcome;
    } cases[] = {
        {{L"T:\\a.lnk", L"T:\\b.lnk"}, L"Moved 2 shortcut(s) to the trash."},
        {{server}, L"Deleted 1 shortcut(s) on file servers for good (Undo Last Run brings them back)."},
        {{L"T:\\a.lnk", server},
         L"Deleted 1 shortcut(s) on file servers for good (Undo Last Run brings them back). "
         L"Moved 1 shortcut(s) to the trash."},
    };
    // Local paths are counted as moved to the trash and server paths as deleted for good. When
    // both occur, the server sentence comes first.
    for (const auto& c : cases)
        EXPECT_EQ(DeleteOutcomeText(c.deleted), c.outcome);
}

} // namespace
