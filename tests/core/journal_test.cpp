// The run journal: its digest, its manifest on disk, the rule that nothing is written
// before its original is kept, pruning, and taking runs back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "journal/journalmanifest.h"
#include "journal/journalstore.h"
#include "journal/runjournal.h"
#include "journal/sha256.h"
#include "journal/undo.h"
#include "linkfixture.h"
#include "platform/profile.h"
#include "platform/winfile.h"
#include "scopedenv.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

// Each vector is hashed at once by Sha256Hex and again through CSha256 in uneven pieces, and both
// must give the listed lowercase hex digest.
TEST(Sha256, StandardVectorsWholeAndInPieces)
{
    struct Case {
        std::string input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // 55 and 56 bytes: the length just fits in the last block, and just does not.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> data = Bytes(c.input);
        EXPECT_EQ(Sha256Hex(data), c.digest) << c.input.size();
        // Fed in uneven pieces the digest is the same.
        CSha256 hash;
        // Piece sizes run 1, 4, 13, 40, 24, 73, 26 and so on (step*3 % 97 + 1, so always 1 to 97),
        // crossing the 64-byte block edges at changing offsets; min clips the last piece.
        for (std::size_t at = 0, step = 1; at < data.size(); at += step, step = step * 3 % 97 + 1)
            hash.Update(data.data() + at, std::min(step, data.size() - at));
        std::string hex;
        // Final's bytes become hex high nibble first, so 0xba gives ba, the same form Sha256Hex
        // returns.
        for (std::uint8_t b : hash.Final()) {
            static const char d[] = "0123456789abcdef";
            hex += d[b >> 4];
            hex += d[b & 15];
        }
        EXPECT_EQ(hex, c.digest) << c.input.size();
    }
}

// Tabs, newlines and backslashes in paths and in the command survive a write and a parse. After
// entry 7 and its done line come a hand-written entry 8 with - for its hashes, a done line for an
// index no entry has, and a garbage line, yet parsing succeeds with two entries.
TEST(JournalManifest, FieldsRoundTripAndATornLastLineIsIgnored)
{
    CJournalEntry entry;
    entry.index = 7;
    entry.time = "2026-12-13T17:45:00Z";
    entry.winPath = L"T:\\a\tb\\new\nline\\x.lnk";
    entry.hostPath = "/tmp/a\tb/new\nline/x\\y.lnk";
    entry.beforeHash = Sha256Hex(Bytes("old"));
    const std::string text = RunLine("1-2", "2026-12-13T17:45:00Z", "quorvel-cli /s\"a\tb\"") + FileLine(entry) +
                             DoneLine(7) + "file\t8\tx\tT:\\y.lnk\t/tmp/y.lnk\t-\t-\n" + "done\t99\n" + "garbage\n";
    CJournalRun run;
    ASSERT_TRUE(ParseJournalManifest(text, run));
    EXPECT_EQ(run.command, "quorvel-cli /s\"a\tb\"");
    ASSERT_EQ(run.entries.size(), 2u);
    EXPECT_EQ(run.entries[0].winPath, entry.winPath);
    EXPECT_EQ(run.entries[0].hostPath, entry.hostPath);
    EXPECT_EQ(run.entries[0].beforeHash, entry.beforeHash);
    EXPECT_TRUE(run.entries[0].afterHash.empty());
    EXPECT_TRUE(run.entries[0].done);
    // Entry 8 has no done line of its own, so it stays not done.
    EXPECT_FALSE(run.entries[1].done);

    // Cut anywhere inside the last line, the lines before it are read as they were.
    const std::string whole = RunLine("1-2", "t", "c") + FileLine(entry);
    const std::string done = DoneLine(7);
    // Every prefix of the done line, from empty to all but its last character, must leave entry 7
    // not done.
    for (std::size_t cut = 0; cut < done.size(); ++cut) {
        CJournalRun torn;
        ASSERT_TRUE(ParseJournalManifest(whole + done.substr(0, cut), torn)) << cut;
        ASSERT_EQ(torn.entries.size(), 1u);
        EXPECT_FALSE(torn.entries[0].done) << cut;
    }
    CJournalRun none;
    // Ten characters of a run line are not a run, so nothing parses.
    EXPECT_FALSE(ParseJournalManifest(RunLine("1-2", "t", "c").substr(0, 10), none));
}

// Files on drive T:, the journal in a data folder of the test's own.
class JournalFiles : public CLinkTree {
protected:
    // The memory profile is where journal settings such as Journal Runs are read in the pruning
    // test.
    void SetUp() override
    {
        CLinkTree::SetUp();
        SetProfile(&m_profile);
    }
    void TearDown() override
    {
        SetProfile(nullptr);
        CLinkTree::TearDown();
    }
    std::string Text(const std::string& rel) const
    {
        const auto b = m_dir.ReadFile(rel);
        return std::string(b.begin(), b.end());
    }
    CJournalRun Last() const
    {
        CJournalRun run;
        EXPECT_TRUE(LoadJournalRun(LastJournalRun(), run));
        return run;
    }
    // The undo runs inside a journalled run named undo plus the run id, so its own writes form a
    // new run that can be taken back in turn.
    CUndoReport Undo(const CJournalRun& run, bool force = false)
    {
        CJournalledRun journal("undo " + run.id);
        return ApplyUndo(run, PlanUndo(run, force), false);
    }

    CMemoryProfile m_profile;
    // Declared before m_env so it exists when m_env reads its host path; XDG_DATA_HOME points
    // there, which keeps the journal inside this test's folder.
    CTempDir m_data;
    CScopedEnv m_env{"XDG_DATA_HOME", m_data.Host()};
};

// A run with no writes leaves no journal folder. A wrapping journal then reads the manifest and
// the kept original from inside Record, before the file is replaced, to show that the original and
// the hash of the coming bytes are already on disk.
TEST_F(JournalFiles, TheOriginalIsOnDiskBeforeTheFileChangesAndNoChangeNoRun)
{
    MakeFile("a.lnk", "old");
    { CJournalledRun nothing("nothing written"); }
    EXPECT_FALSE(m_data.Exists("Quorvel/journal")) << "a run that writes nothing leaves no folder";

    // The journal is looked at from inside the change: the file still holds its
    // old bytes while the entry is already on disk.
    struct CPeek : IWriteJournal {
        CRunJournal inner{"peek"};
        const CTempDir* files = nullptr;
        std::string seen;
        HRESULT Record(const std::wstring& w, const std::string& h, const std::vector<std::uint8_t>* b,
                       const std::vector<std::uint8_t>* a) override
        {
            // Recorded first, then read back from disk at once while the write is still pending.
            const HRESULT hr = inner.Record(w, h, b, a);
            CJournalRun run;
            if (LoadJournalRun(inner.RunId(), run) && run.entries.size() == 1) {
                std::vector<std::uint8_t> original;
                ReadJournalOriginal(run, run.entries[0], original);
                seen = std::string(original.begin(), original.end()) + "|" + run.entries[0].afterHash;
            }
            return hr;
        }
        void Done(const std::wstring& w, const std::string& h) override { inner.Done(w, h); }
    } peek;
    {
        // Installs peek as the journal for writes made while the scope lives.
        CWriteJournalScope scope(&peek);
        ASSERT_EQ(WriteFileAtomic(Win("a.lnk"), Bytes("new")), S_OK);
    }
    EXPECT_EQ(peek.seen, "old|" + Sha256Hex(Bytes("new")));
    CJournalRun run;
    ASSERT_TRUE(LoadJournalRun(peek.inner.RunId(), run));
    EXPECT_TRUE(run.entries[0].done);
    // The mask 077 takes the group and other permission bits of the run folder, which must be
    // zero.
    struct stat st;
    ASSERT_EQ(stat(run.folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "originals are private to the user";
}

TEST_F(JournalFiles, AJournalThatCannotKeepTheOriginalStopsTheWrite)
{
    MakeFile("a.lnk", "old");
    MakeFile("b.lnk", "old");
    // A plain file takes the name the journal's data folder needs, so the journal cannot be
    // created.
    m_data.WriteFile("Quorvel", "a file where the folder should be");
    {
        CJournalledRun journal("blocked");
        EXPECT_TRUE(FAILED(WriteFileAtomic(Win("a.lnk"), Bytes("new"))));
        // With the journal unusable, the default delete fails and the file stays.
        EXPECT_FALSE(DeleteWinFile(Win("b.lnk")));
        EXPECT_TRUE(DeleteWinFile(Win("b.lnk"), false)) << "a file of the program's own is not journalled";
    }
    EXPECT_EQ(Text("a.lnk"), "old");
}

TEST_F(JournalFiles, UndoRestoresChangedRemovedAndCreatedFilesAndCanBeUndone)
{
    MakeFile("changed.lnk", "one");
    MakeFile("twice.lnk", "first");
    MakeFile("removed.url", "[InternetShortcut]\r\nURL=x\r\n");
    {
        CJournalledRun journal("replace");
        ASSERT_EQ(WriteFileAtomic(Win("changed.lnk"), Bytes("two")), S_OK);
        ASSERT_EQ(WriteFileAtomic(Win("twice.lnk"), Bytes("second")), S_OK);
        ASSERT_EQ(WriteFileAtomic(Win("twice.lnk"), Bytes("third")), S_OK);
        ASSERT_TRUE(DeleteWinFile(Win("removed.url")));
        ASSERT_EQ(WriteFileAtomic(Win("created.lnk"), Bytes("new")), S_OK);
    }
    const CJournalRun run = Last();
    const CJournalRunCounts counts = CountJournalRun(run);
    // Five writes touch four files: twice.lnk counts once and later goes back to first, its bytes
    // before the run's first write, and created.lnk is removed since it did not exist before.
    EXPECT_EQ(counts.files, 4u);
    EXPECT_EQ(counts.inPlace, 4u);

    const CUndoReport report = Undo(run);
    EXPECT_EQ(report.restored, 4);
    EXPECT_EQ(report.skipped + report.failed, 0);
    CPathNamespace::Get().InvalidateCache();
    EXPECT_EQ(Text("changed.lnk"), "one");
    EXPECT_EQ(Text("twice.lnk"), "first");
    EXPECT_EQ(Text("removed.url"), "[InternetShortcut]\r\nURL=x\r\n");
    EXPECT_FALSE(m_dir.Exists("created.lnk"));

    // The undo is a run of its own: taking it back reapplies the first.
    const CJournalRun undo = Last();
    ASSERT_NE(undo.id, run.id);
    EXPECT_EQ(undo.command, "undo " + run.id);
    EXPECT_EQ(Undo(undo).restored, 4);
    CPathNamespace::Get().InvalidateCache();
    EXPECT_EQ(Text("changed.lnk"), "two");
    EXPECT_EQ(Text("twice.lnk"), "third");
    EXPECT_FALSE(m_dir.Exists("removed.url"));
    EXPECT_EQ(Text("created.lnk"), "new");
}

// After the run, edited.lnk is rewritten by hand and a new file stands at gone.lnk. The plan marks
// both Changed and only kept.lnk as Restore, so an unforced undo restores 1 and skips 2.
TEST_F(JournalFiles, FilesChangedSinceTheRunAreSkippedUnlessForced)
{
    MakeFile("edited.lnk", "one");
    MakeFile("kept.lnk", "one");
    MakeFile("gone.lnk", "one");
    {
        CJournalledRun journal("replace");
        for (const char* name : {"edited.lnk", "kept.lnk"}) {
            ASSERT_EQ(WriteFileAtomic(Win(name), Bytes("two")), S_OK);
        }
        ASSERT_TRUE(DeleteWinFile(Win("gone.lnk")));
    }
    MakeFile("edited.lnk", "by hand");
    MakeFile("gone.lnk", "something new");  // something now stands where the run removed a file
    const CJournalRun run = Last();
    const std::vector<CUndoFile> plan = PlanUndo(run, false);
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[0].action, EUndoAction::Changed);
    EXPECT_EQ(plan[1].action, EUndoAction::Restore);
    EXPECT_EQ(plan[2].action, EUndoAction::Changed);
    EXPECT_EQ(UndoLine(plan[0], true), L"Skipped, changed since the run: " + Win("edited.lnk"));

    CUndoReport report = Undo(run);
    EXPECT_EQ(report.restored, 1);
    EXPECT_EQ(report.skipped, 2);
    EXPECT_EQ(Text("edited.lnk"), "by hand");
    EXPECT_EQ(Text("kept.lnk"), "one");
    EXPECT_EQ(Text("gone.lnk"), "something new");

    // Forced, the two changed files are written back, and kept.lnk, already holding one, counts as
    // unchanged.
    report = Undo(run, true);
    EXPECT_EQ(report.restored, 2);
    EXPECT_EQ(report.unchanged, 1);
    EXPECT_EQ(Text("edited.lnk"), "one");
    EXPECT_EQ(Text("gone.lnk"), "one");
}

TEST_F(JournalFiles, AChangeNeverMarkedInPlaceIsTakenBackFromEitherState)
{
    // A run killed between its entry and the mark: the file may hold either state.
    MakeFile("before.lnk", "one");
    MakeFile("after.lnk", "two");
    MakeFile("other.lnk", "three");
    std::string id;
    {
        CRunJournal journal("killed");
        for (const char* name : {"before.lnk", "after.lnk", "other.lnk"}) {
            std::string host = m_dir.HostPath(name);
            const auto one = Bytes("one"), two = Bytes("two");
            // Each entry records before one and after two, and no Done follows.
            ASSERT_EQ(journal.Record(Win(name), host, &one, &two), S_OK);
        }
        id = journal.RunId();
    }
    CJournalRun run;
    ASSERT_TRUE(LoadJournalRun(id, run));
    // before.lnk holds the before bytes, so there is nothing to do; after.lnk holds the after
    // bytes and is restored; other.lnk holds neither and is reported changed.
    const std::vector<CUndoFile> plan = PlanUndo(run, false);
    EXPECT_EQ(plan[0].action, EUndoAction::Nothing);
    EXPECT_EQ(plan[1].action, EUndoAction::Restore);
    EXPECT_EQ(plan[2].action, EUndoAction::Changed);
    // Without a Done line no entry counts as in place.
    EXPECT_EQ(CountJournalRun(run).inPlace, 0u);
}

TEST_F(JournalFiles, ADamagedOriginalIsNeverWrittenBack)
{
    MakeFile("a.lnk", "one");
    {
        CJournalledRun journal("replace");
        ASSERT_EQ(WriteFileAtomic(Win("a.lnk"), Bytes("two")), S_OK);
    }
    const CJournalRun run = Last();
    // The kept original of entry 0 is overwritten, so it no longer holds the bytes the run kept;
    // even a forced plan marks it Unsafe.
    std::ofstream(run.folder + "/0.orig", std::ios::trunc) << "tampered";
    const std::vector<CUndoFile> plan = PlanUndo(run, true);
    EXPECT_EQ(plan[0].action, EUndoAction::Unsafe);
    EXPECT_EQ(Undo(run, true).skipped, 1);
    EXPECT_EQ(Text("a.lnk"), "two");
}

TEST_F(JournalFiles, PruningKeepsTheNewestRuns)
{
    MakeFile("a.lnk", "0");
    auto runs = [this](int count) {
        for (int i = 0; i < count; ++i) {
            CJournalledRun journal("run");
            EXPECT_EQ(WriteFileAtomic(Win("a.lnk"), Bytes(std::to_string(i))), S_OK);
        }
        return ListJournalRuns();
    };
    m_profile.WriteInt(L"Options", L"Journal Runs", 3);
    // Five runs write 0 to 4 in turn. Three are kept, and the newest, which wrote 4, kept 3 as the
    // original.
    std::vector<std::string> ids = runs(5);
    ASSERT_EQ(ids.size(), 3u);
    CJournalRun newest;
    ASSERT_TRUE(LoadJournalRun(ids.back(), newest));
    std::vector<std::uint8_t> original;
    ASSERT_TRUE(ReadJournalOriginal(newest, newest.entries[0], original));
    EXPECT_EQ(original, Bytes("3"));

    struct Case {
        int stored;
        int kept;
    };
    // Zero and negative settings keep no runs and 1 keeps one; each pass adds two runs before
    // listing.
    for (const Case c : {Case{0, 0}, Case{-5, 0}, Case{1, 1}}) {
        m_profile.WriteInt(L"Options", L"Journal Runs", c.stored);
        EXPECT_EQ(runs(2).size(), static_cast<std::size_t>(c.kept)) << c.stored;
    }
    // An older run of a process still running (pid 1 always is) may still be writing.
    const std::string live = "20000101-000000.000000-1-1";
    // A run folder and manifest are made by hand for the live run. With the setting at 0 it
    // survives pruning while the run just made does not.
    m_data.MakeDir("Quorvel/journal/" + live);
    m_data.WriteFile("Quorvel/journal/" + live + "/manifest", RunLine(live, "t", "elsewhere"));
    m_profile.WriteInt(L"Options", L"Journal Runs", 0);
    EXPECT_EQ(runs(1), std::vector<std::string>{live});

    // A missing setting falls back to the default, and a very large one is bounded by the limit.
    m_profile.DeleteEntry(L"Options", L"Journal Runs");
    EXPECT_EQ(JournalRunsToKeep(), kDefaultJournalRuns);
    m_profile.WriteInt(L"Options", L"Journal Runs", 1 << 30);
    EXPECT_EQ(JournalRunsToKeep(), kJournalRunsLimit);
}

} // namespace
