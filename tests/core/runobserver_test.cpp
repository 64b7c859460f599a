// What a run tells its observer agrees with what it reports: every result line of
// every file comes with a note of what it is about, in every kind of run, and the
// notes carry the values before and after a change.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "linkfixture.h"
#include "platform/netfiles.h"
#include "results/resultslist.h"
#include "run/processrun.h"
#include "run/runobserver.h"
#include "runhostfake.h"
#include "shortcut/findingnotes.h"
#include "shortcut/processflags.h"
#include "shortcut/searchreplace.h"

namespace {

// One result line as the observer received it; noted says whether a note came with it, and note
// stays default-constructed when none did.
struct CSeenLine {
    std::wstring text;
    bool noted = false;
    CFindingNote note;
};

// Records every callback of a run for later checks: RunStarted calls are counted, each FilesFound
// and FilesDone call appends its numbers, and FileProcessed splits the result into lines paired
// with their notes.
class CRecordingObserver : public IRunObserver {
public:
    void RunStarted(unsigned flags, const std::wstring& path) override { ++runs; }
    void FilesFound(long found, long folders) override { walkCounts.push_back(found); }
    void FilesDone(long done, long total) override { progress.emplace_back(done, total); }
    void FolderUnsearched(const std::wstring& path, HRESULT, const std::wstring&, bool) override
    {
        unsearched.push_back(path);
    }
    void FileProcessed(const std::wstring& path, bool isUrl, const std::wstring& result,
                       const CFindingNotes& notes) override
    {
        // operator[] creates the file's entry even when Lines yields nothing, so files also counts
        // files that were told with no lines; a file told twice accumulates its lines.
        std::vector<CSeenLine>& lines = files[path];
        for (const CNotedLine& line : notes.Lines(result))
            lines.push_back({line.m_strText, line.m_pNote != nullptr, line.m_pNote ? *line.m_pNote : CFindingNote()});
    }
    void RunFinished(long found, long folders, bool wasStopped) override
    {
        finished = found;
        stopped = wasStopped;
    }

    int runs = 0;
    std::vector<long> walkCounts;
    std::vector<std::pair<long, long>> progress;
    std::vector<std::wstring> unsearched;
    std::map<std::wstring, std::vector<CSeenLine>> files;
    // -1 marks that RunFinished was never called.
    long finished = -1;
    bool stopped = false;
};

// Overriding Observer is what makes the run report to the recording observer instead of none.
class CObservedHost : public CFakeRunHost {
public:
    IRunObserver* Observer() override { return &observer; }
    CRecordingObserver observer;
};

// The report's lines under each file line.
std::map<std::wstring, std::vector<std::wstring>> Blocks(const CSearchListModel& list)
{
    std::map<std::wstring, std::vector<std::wstring>> blocks;
    // A file header starts with this prefix and the file's path follows it.
    const std::wstring prefix = std::wstring(L"Processing file : ") + L"\x0001\x0001";
    std::wstring current;
    // The bound i + 1 < count leaves out the final line, the summary.
    for (int i = 0; i + 1 < list.GetCount(); ++i) {
        const std::wstring line = list.GetText(i);
        // rfind at position 0 is a prefix test. A header opens the path's entry even if no line
        // follows, and lines before the first header are dropped while current is still empty.
        if (line.rfind(prefix, 0) == 0)
            blocks[current = line.substr(prefix.size())];
        else if (!current.empty())
            blocks[current].push_back(line);
    }
    return blocks;
}

class RunObserverTest : public CLinkTree {
protected:
    // Seven files are built under links (valid, target, sub/workdir, net, ro, sub/damaged and
    // site.url), which is the count the walk test expects; ro.lnk is made read-only and
    // damaged.lnk is 100 bytes of 0x01.
    void SetUp() override
    {
        CLinkTree::SetUp();
        // The link to \\SRV is looked up nowhere: these runs stay off the network.
        m_pNetFiles = SetNetFiles(nullptr);
        MakeFile("apps/app.exe", "MZ");
        MakeDir("apps2");
        MakeFile("apps2/app.exe", "MZ");
        MakeDir("work");
        app = Win("apps/app.exe");
        MakeLink("links/valid.lnk", {app, Win("work"), L"", app, 0, L""});
        MakeLink("links/target.lnk", {Win("gone/old.exe"), Win("work"), L"", L"*", 0, L""});
        MakeLink("links/sub/workdir.lnk", {app, Win("moved"), L"--in " + Win("apps"), app, 0, L""});
        MakeLink("links/net.lnk", {L"\\\\SRV\\share\\app.exe", L"", L"", L"", 0, L""});
        MakeLink("links/ro.lnk", {app, L"", L"", L"", 0, L""});
        chmod(m_dir.HostPath("links/ro.lnk").c_str(), 0444);
        MakeFile("links/sub/damaged.lnk", std::string(100, '\x01'));
        MakeFile("links/site.url", "[InternetShortcut]\r\nURL=http://apps.example/\r\n");
        // The trailing backslash marks a folder, and m_bSubdirs makes the walk reach links/sub.
        run.m_process.m_strPath = Win("links") + L"\\";
        run.m_process.m_bSubdirs = 1;
        run.m_process.m_bPrompt = 0;
    }
    void TearDown() override
    {
        // g_bDryRun is global, so it is reset here; otherwise a later test would run dry.
        g_bDryRun = false;
        SetNetFiles(m_pNetFiles);
        CLinkTree::TearDown();
    }
    // The command line is parsed once, and its search and replace strings are copied into the
    // process settings; a check option sends the run to OnCheck, anything else to OnFindReplace.
    void Run(const std::wstring& commandLine)
    {
        run.m_pCmdLine = std::make_unique<CCmdLineOptions>(commandLine);
        run.m_process.m_strSearch = run.m_pCmdLine->m_strSearch;
        run.m_process.m_strReplace = run.m_pCmdLine->m_strReplace;
        if (run.m_pCmdLine->m_bCheck)
            run.OnCheck();
        else
            run.OnFindReplace();
    }
    // Returns the first noted line of that file carrying the note id, or nullptr if the file was
    // never told or has no such note. The pointer refers into the observer's map and goes stale
    // when files is cleared.
    const CFindingNote* Note(const std::string& rel, unsigned id) const
    {
        auto file = host.observer.files.find(Win(rel));
        if (file == host.observer.files.end())
            return nullptr;
        for (const CSeenLine& line : file->second)
            if (line.noted && line.note.m_nId == id)
                return &line.note;
        return nullptr;
    }

    std::wstring app;
    INetFiles* m_pNetFiles = nullptr;
    CObservedHost host;
    CSearchListModel list;
    CProcessRun run{host, list};
};

// For each kind of run, the lines the observer got for every file must equal, in order, the lines
// the list shows under that file's header, and each one must carry a note.
TEST_F(RunObserverTest, EveryReportedLineOfEveryRunIsNotedAndTheSame)
{
    struct Case {
        const char* name;
        std::wstring commandLine;
        int showAll;
        bool dryRun;
        int checkBeforeReplace;
    };
    const std::wstring apps = Win("apps"), apps2 = Win("apps2");
    // The unchecked replace points at a folder that does not exist, with check-before-replace off,
    // so its changes are still made and reported.
    const Case cases[] = {
        {"check", L"/c", 0, false, 1},
        {"check, show all", L"/c", 1, false, 1},
        {"search", L"/s" + apps + L"|EXAMPLE", 1, false, 1},
        {"dry-run replace", L"/s" + apps + L"|apps.example /r" + apps2 + L"|new.example", 1, true, 1},
        {"replace, unchecked", L"/s" + apps + L"|apps.example /r" + Win("nowhere") + L"|new.example", 1, false, 0},
        {"make non-tracking", L"/n", 1, false, 1},
        {"make tracking", L"/t", 1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.observer.files.clear();
        run.m_process.m_bShowAll = c.showAll;
        run.m_process.m_bCheckBeforeReplace = c.checkBeforeReplace;
        g_bDryRun = c.dryRun;
        Run(c.commandLine);
        const auto blocks = Blocks(list);
        ASSERT_FALSE(blocks.empty());
        // Files without lines are processed too (and told), but have no block.
        EXPECT_GE(host.observer.files.size(), blocks.size());
        for (const auto& [path, lines] : host.observer.files) {
            std::vector<std::wstring> texts;
            for (const CSeenLine& line : lines) {
                texts.push_back(line.text);
                EXPECT_TRUE(line.noted) << WideToUtf8(path) << ": " << WideToUtf8(line.text);
            }
            auto block = blocks.find(path);
            // A file with no block in the list must have been told no lines at all.
            EXPECT_EQ(texts, block == blocks.end() ? std::vector<std::wstring>() : block->second) << WideToUtf8(path);
        }
    }
}

TEST_F(RunObserverTest, ChangesCarryTheirValuesAndAFailedSaveTakesItsChangesAlong)
{
    run.m_process.m_bCheckBeforeReplace = 0;
    // The pairs apply by position: apps becomes apps2, and apps.example becomes new.example.
    Run(L"/s" + Win("apps") + L"|apps.example /r" + Win("apps2") + L"|new.example");
    const CFindingNote* target = Note("links/valid.lnk", 2215);
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->m_bChange);
    EXPECT_EQ(target->m_strBefore, app);
    EXPECT_EQ(target->m_strAfter, Win("apps2/app.exe"));
    const CFindingNote* args = Note("links/sub/workdir.lnk", 2235);
    ASSERT_TRUE(args);
    EXPECT_EQ(args->m_strBefore, L"--in " + Win("apps"));
    EXPECT_EQ(args->m_strAfter, L"--in " + Win("apps2"));
    const CFindingNote* url = Note("links/site.url", 2215);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->m_strBefore, L"http://apps.example/");
    EXPECT_EQ(url->m_strAfter, L"http://new.example/");

    // The read-only link: its change is no change, only the failure with what it lost.
    const auto& ro = host.observer.files.at(Win("links/ro.lnk"));
    ASSERT_EQ(ro.size(), 1u);
    EXPECT_EQ(ro[0].note.m_nId, 2250u);
    EXPECT_FALSE(ro[0].note.m_bChange);
    // m_nUnwritten 1 is the single target change that the failed save took back, which also shows
    // in the run's m_nNotSaved.
    EXPECT_EQ(ro[0].note.m_nUnwritten, 1);
    EXPECT_EQ(run.m_nNotSaved, 1);
}

TEST_F(RunObserverTest, TheTrackingSwitchIsAChangeOnlyWhereTheBitChanged)
{
    run.m_process.m_bShowAll = 1;
    Run(L"/n");
    // The first /n pass changes only the UNC link; the local link and the damaged file each get
    // notes of their own kinds.
    const CFindingNote* made = Note("links/net.lnk", 2232);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->m_bChange);
    EXPECT_EQ(made->m_strBefore, L"tracking");
    EXPECT_EQ(made->m_strAfter, L"non-tracking");
    ASSERT_TRUE(Note("links/valid.lnk", 2233));  // local: left alone
    ASSERT_TRUE(Note("links/sub/damaged.lnk", 2252));

    // Clearing makes Note see only the second pass, in which the link is already non-tracking and
    // carries no change note.
    host.observer.files.clear();
    Run(L"/n");
    const CFindingNote* already = Note("links/net.lnk", 3248);
    ASSERT_TRUE(already) << "the link was non-tracking already";
    EXPECT_FALSE(already->m_bChange);
    EXPECT_FALSE(Note("links/net.lnk", 2232));
}

TEST_F(RunObserverTest, TheObserverFollowsTheWalkAndTheFilesToTheEnd)
{
    // Two folders are separated by ';', and the missing one must be reported as unsearched exactly
    // once.
    run.m_process.m_strPath = Win("links") + L"\\;" + Win("missing") + L"\\";
    Run(L"/c");
    const CRecordingObserver& seen = host.observer;
    EXPECT_EQ(seen.runs, 1);
    ASSERT_FALSE(seen.walkCounts.empty());
    EXPECT_GE(seen.walkCounts.front(), 1);
    ASSERT_FALSE(seen.progress.empty());
    // (0, 7) is the first progress report: none of the seven files under links is done yet.
    EXPECT_EQ(seen.progress.front(), std::make_pair(0L, 7L));
    EXPECT_EQ(seen.finished, 7);
    EXPECT_FALSE(seen.stopped);
    EXPECT_EQ(seen.files.size(), 7u);
    EXPECT_EQ(seen.unsearched, std::vector<std::wstring>{Win("missing") + L"\\"});

    // Cancelled at the first confirmation: the run says it was stopped.
    run.m_process.m_strPath = Win("links") + L"\\";
    run.m_process.m_bPrompt = 1;
    run.m_process.m_bCheckBeforeReplace = 0;
    // The first confirmation answers CancelRemaining, so the run must end marked as stopped.
    host.answers = {EReplAnswer::CancelRemaining};
    Run(L"/s" + Win("apps") + L" /r" + Win("apps2"));
    EXPECT_TRUE(host.observer.stopped);
}

// Each note is added at the current end of result, so the line appended next begins at the note's
// position and pairs with it; a line starting where no note was added comes back with none.
TEST(FindingNotes, LinesPairWithTheNoteOfTheTextTheyBeginWith)
{
    CFindingNotes notes;
    std::wstring result;
    notes.Add(result, 2219).m_strBefore = L"C:\\a";
    result += L"\nTarget not found: C:\\a";
    result += L"\nunnoted line";
    notes.Add(result, 2220);
    result += L"\nWorking Dir not found: C:\\w";
    auto lines = notes.Lines(result);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].m_strText, L"Target not found: C:\\a");
    ASSERT_TRUE(lines[0].m_pNote);
    EXPECT_EQ(lines[0].m_pNote->m_nId, 2219u);
    EXPECT_FALSE(lines[1].m_pNote);
    ASSERT_TRUE(lines[2].m_pNote);
    EXPECT_EQ(lines[2].m_pNote->m_nId, 2220u);

    // A line assigned without a leading break pairs as well.
    CFindingNotes first;
    std::wstring plain;
    first.Add(plain, 2231);
    plain = L"Shortcut was made tracking";
    ASSERT_EQ(first.Lines(plain).size(), 1u);
    EXPECT_TRUE(first.Lines(plain)[0].m_pNote);

    // A save that failed takes back the text from an offset, and the changes there.
    const std::size_t cut = result.size();
    notes.Add(result, 2215).m_bChange = true;
    result += L"\nChanged target: X";
    notes.Add(result, 2235).m_bChange = true;
    result += L"\nChanged arguments: Y";
    EXPECT_EQ(notes.DropFrom(cut), 2);
    EXPECT_EQ(notes.Notes().size(), 2u);
}

} // namespace
