// quorvel-cli's journal: a Replace over copies of real shortcuts taken back with
// --undo, files edited in between, the undo undone, and the listing of runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "clirun.h"
#include "platform/wstrings.h"
#include "testutil.h"

namespace {

// Each test gets its own links folder and its own XDG_DATA_HOME, so journals never carry over from
// one test to the next. The profile turns prompts and the pre-replace check off, so a Replace runs
// unattended.
class UndoCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir.WriteFile("profile.conf", std::string("[Flags]\nShow All=0\nPrompt on replace=0\nSearch_subdir=1\n"
                                                    "[Options]\nCheck before replace=0\n"));
        m_dir.MakeDir("links");
    }

    CRun Cli(const std::vector<std::string>& args) { return RunCli(m_dir, args); }

    // Copies the real links and Internet shortcuts into links/; false without them.
    bool CopyCorpus()
    {
        for (const char* sub : {"lnk", "url"}) {
            const std::string dir = CorpusDir(sub);
            if (dir.empty())
                return false;
            for (const std::string& file : CorpusFiles(sub)) {
                // The base name follows the last '/'; without one, rfind gives npos, npos + 1
                // wraps to 0, and the whole string is kept.
                const std::string name = file.substr(file.rfind('/') + 1);
                m_dir.WriteFile("links/" + name, ReadHostFile(file));
            }
        }
        return true;
    }
    // Bytes of every corpus file as it now stands in links/, keyed by base name like the copy.
    std::map<std::string, std::vector<std::uint8_t>> Snapshot() const
    {
        std::map<std::string, std::vector<std::uint8_t>> files;
        for (const std::string& file : CorpusFiles("lnk"))
            files[file.substr(file.rfind('/') + 1)] = m_dir.ReadFile("links/" + file.substr(file.rfind('/') + 1));
        for (const std::string& file : CorpusFiles("url"))
            files[file.substr(file.rfind('/') + 1)] = m_dir.ReadFile("links/" + file.substr(file.rfind('/') + 1));
        return files;
    }
    // Names of the files that do not hold `expected` (a short failure message, unlike
    // a comparison of the whole byte maps).
    std::vector<std::string> Differing(const std::map<std::string, std::vector<std::uint8_t>>& expected) const
    {
        // Names come out in map order, sorted, so an empty result means every file matches.
        std::vector<std::string> names;
        for (const auto& [name, bytes] : expected)
            if (m_dir.ReadFile("links/" + name) != bytes)
                names.push_back(name);
        return names;
    }
    std::vector<std::string> Replace() const { return {"/sC:\\|https://", "/rQ:\\|ftp://", "/pT:\\links"}; }

    CTempDir m_dir;
    // The child's data folder, where journals are kept under Quorvel/journal.
    CTempDir m_data;
    // Declared after m_data so it is built once m_data exists and restored before m_data goes
    // away.
    CScopedEnv m_env{"XDG_DATA_HOME", m_data.Host()};
};

TEST_F(UndoCli, AReplaceOverRealShortcutsIsTakenBackByteForByteAndTheUndoUndone)
{
    // The skip comes before any run, so no journal is written.
    if (!CopyCorpus())
        GTEST_SKIP() << "the sample corpus (../shared/corpus) is not there";
    const auto original = Snapshot();

    CRun list = Cli({"--list-runs"});
    // An empty journal lists nothing and still exits 0, while --undo on it exits 2.
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "");
    CRun none = Cli({"--undo"});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("no run to undo"), std::string::npos) << none.err;

    CRun replace = Cli(Replace());
    ASSERT_EQ(replace.status, 1) << replace.err;
    const auto replaced = Snapshot();
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : original)
        if (replaced.at(name) != bytes)
            changed.push_back(name);
    // More than 20 changed files, so the byte-for-byte check covers many real shortcuts.
    ASSERT_GT(changed.size(), 20u);
    list = Cli({"--list-runs"});
    // Tab-separated fields: with 25 changed files this reads "\t25 files\t25 in place\tquorvel-cli
    // --profile ", the run's own command line last.
    const std::string counts = "\t" + std::to_string(changed.size()) + " files\t" + std::to_string(changed.size()) +
                               " in place\tquorvel-cli --profile ";
    EXPECT_NE(list.out.find(counts), std::string::npos) << list.out;

    // The run id is the first field of the first line; runs are listed oldest first.
    const std::string replaceId = list.out.substr(0, list.out.find('\t'));

    CRun undo = Cli({"--undo"});
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_EQ(Differing(original), std::vector<std::string>());
    list = Cli({"--list-runs"});
    // Two lines: the replace, then its undo, which is journaled like any run.
    ASSERT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 2) << list.out;
    // The undo's id runs from just after the first newline up to the next tab.
    const std::string undoId = list.out.substr(list.out.find('\n') + 1, list.out.find('\t', list.out.find('\n')) -
                                                                          list.out.find('\n') - 1);

    // Repeated, --undo takes back the replace again, never the undo: the change stays
    // away, and the undo passed over is named.
    CRun again = Cli({"--undo"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(Differing(original), std::vector<std::string>());
    // "0 restored": every file was already back, so this undo changes nothing.
    EXPECT_NE(again.out.find("Undid run " + replaceId + ": 0 restored"), std::string::npos) << again.out;
    EXPECT_NE(again.err.find("the newest run, " + undoId + ", is an undo; taking back run " + replaceId),
              std::string::npos)
        << again.err;

    // Named, the undo is a run like any other: taking it back reapplies the replace.
    CRun redo = Cli({"--undo", undoId});
    EXPECT_EQ(redo.status, 0) << redo.err;
    // Taking back the undo restores the replaced bytes, not the original ones.
    EXPECT_EQ(Differing(replaced), std::vector<std::string>());

    // A file edited by hand since: skipped and named, the rest restored; the hint is
    // the exact command that restores it too, and it does.
    const std::string edited = changed.front();
    m_dir.WriteFile("links/" + edited, std::string("edited by hand"));
    CRun skipping = Cli({"--undo"});
    // Exit 1: the edited file was skipped while the other files were restored.
    EXPECT_EQ(skipping.status, 1) << skipping.err;
    EXPECT_NE(skipping.out.find("Skipped, changed since the run: T:\\links\\" + edited + "\n"), std::string::npos)
        << skipping.out;
    const std::string hint = "to restore them too: quorvel-cli --undo " + replaceId + " --force\n";
    EXPECT_NE(skipping.err.find(hint), std::string::npos) << skipping.err;
    // Only the edited file still differs from the original.
    EXPECT_EQ(Differing(original), std::vector<std::string>{edited});

    CRun forced = Cli({"--undo", replaceId, "--force"});
    // --force restores the edited file as well.
    EXPECT_EQ(forced.status, 0) << forced.out << forced.err;
    EXPECT_EQ(Differing(original), std::vector<std::string>());
}

// The same without the sample corpus: a repeated --undo keeps the change away, and
// the hint after a skipped file is the command that restores it.
TEST_F(UndoCli, ARepeatedUndoNeverBringsTheChangeBackAndTheHintIsTheExactCommand)
{
    const std::string url = "[InternetShortcut]\r\nURL=https://example.org/\r\n";
    m_dir.WriteFile("links/a.url", url);
    m_dir.WriteFile("links/b.url", url);
    ASSERT_EQ(Cli(Replace()).status, 1);
    const std::string first = Cli({"--list-runs"}).out;
    const std::string replaceId = first.substr(0, first.find('\t'));
    ASSERT_EQ(Cli({"--undo"}).status, 0);
    // Twice, so a second repeat also goes past the undo rather than reapplying the change.
    for (int i = 0; i < 2; ++i) {
        CRun again = Cli({"--undo"});
        EXPECT_EQ(again.status, 0) << again.err;
        // Both files are already as before the replace, so none is rewritten.
        EXPECT_NE(again.out.find("Undid run " + replaceId + ": 0 restored, 2 already as before"), std::string::npos)
            << again.out;
        EXPECT_NE(again.err.find("is an undo; taking back run " + replaceId + " instead"), std::string::npos)
            << again.err;
        EXPECT_EQ(m_dir.ReadFile("links/a.url"), std::vector<std::uint8_t>(url.begin(), url.end()));
    }
    // Back to the replaced state by naming the undo, then one file edited by hand.
    const std::string runs = Cli({"--list-runs"}).out;
    // The second line holds the undo, the newer run.
    const std::string second = runs.substr(runs.find('\n') + 1);
    const std::string undoId = second.substr(0, second.find('\t'));
    // Taking back the undo puts both files in the replaced state before b.url is edited.
    ASSERT_EQ(Cli({"--undo", undoId}).status, 0);
    m_dir.WriteFile("links/b.url", std::string("[InternetShortcut]\r\nURL=https://edited.example/\r\n"));
    CRun skipping = Cli({"--undo"});
    EXPECT_EQ(skipping.status, 1);
    const std::string hint = "quorvel-cli --undo " + replaceId + " --force";
    // The hint is taken word for word and run as is on the next line.
    ASSERT_NE(skipping.err.find("to restore them too: " + hint + "\n"), std::string::npos) << skipping.err;
    EXPECT_EQ(Cli({"--undo", replaceId, "--force"}).status, 0);
    EXPECT_EQ(m_dir.ReadFile("links/b.url"), std::vector<std::uint8_t>(url.begin(), url.end()));
}

TEST_F(UndoCli, AJournalOfUndosOnlyIsRefusedWithTheCommandThatTakesOneBack)
{
    m_dir.WriteFile("links/site.url", std::string("[InternetShortcut]\r\nURL=https://example.org/\r\n"));
    ASSERT_EQ(Cli(Replace()).status, 1);
    ASSERT_EQ(Cli({"--undo"}).status, 0);
    // The replace is pruned away; only its undo is left.
    const std::string runs = Cli({"--list-runs"}).out;
    const std::string replaceId = runs.substr(0, runs.find('\t'));
    // A journaled run is a folder named by its id; removing it leaves the undo as the only run.
    std::filesystem::remove_all(m_data.HostPath("Quorvel/journal/" + replaceId));
    const std::string left = Cli({"--list-runs"}).out;
    const std::string undoId = left.substr(0, left.find('\t'));

    CRun refused = Cli({"--undo"});
    EXPECT_EQ(refused.status, 2);
    // The refusal also gives the command that takes back the remaining undo, ending its line.
    EXPECT_NE(refused.err.find("holds only undo runs"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("quorvel-cli --undo " + undoId + "\n"), std::string::npos) << refused.err;
    const auto url = m_dir.ReadFile("links/site.url");
    // The refused run left site.url as the undo had restored it.
    EXPECT_NE(std::string(url.begin(), url.end()).find("URL=https://example.org/"), std::string::npos);
}

TEST_F(UndoCli, NoFieldOfTheListingCanPoseAsAnotherRun)
{
    m_dir.WriteFile("links/site.url", std::string("[InternetShortcut]\r\nURL=https://example.org/\r\n"));
    // A search text holding a newline, a run-like line, a terminal escape and a
    // byte that is no UTF-8.
    const std::string fake = "20990101-000000.000000-1-1\t2099-01-01T00:00:00Z\t9 files\t9 in place\tfake";
    ASSERT_EQ(Cli({"/shttps://|x\n" + fake + "\x1b[2J\xff", "/rftp://|y", "/pT:\\links"}).status, 1);
    const std::string runs = Cli({"--list-runs"}).out;
    // One newline: the embedded newline is not printed as a line break.
    EXPECT_EQ(std::count(runs.begin(), runs.end(), '\n'), 1) << runs;
    EXPECT_EQ(runs.find('\x1b'), std::string::npos);
    // Newline and tab are written as \n and \t, so the fake fields stay inside the first line.
    EXPECT_NE(runs.find("|x\\n20990101-000000.000000-1-1\\t2099-01-01T00:00:00Z\\t9 files"), std::string::npos)
        << runs;
    // ESC and the non-UTF-8 byte are written as \x escapes, and each backslash in the path is
    // doubled.
    EXPECT_NE(runs.find("fake\\x1b[2J\\xff\" /rftp://|y /pT:\\\\links\n"), std::string::npos) << runs;
}

TEST_F(UndoCli, OptionsAreRefusedOutsideTheirPlaceAndAnUnknownRunIsAnError)
{
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // An id with slashes is looked up and not found, while "../../etc" is refused as a program
    // command line. An id of the right shape that names no run is "no such run".
    const Case cases[] = {
        {{"--undo", "/c", "/pT:\\links"}, "takes no program command line"},
        {{"--list-runs", "--undo"}, "cannot be combined"},
        {{"--force", "/c", "/pT:\\links"}, "--force goes with --undo only"},
        {{"--undo=", "x"}, "needs a run id"},
        {{"--undo", "20260101-000000.000000-1-1"}, "no such run"},
        {{"--undo", "../../etc"}, "takes no program command line"},
        {{"--undo", "1/../../etc"}, "no such run"},
    };
    for (const Case& c : cases) {
        CRun r = Cli(c.args);
        // Every refusal exits 2, before any file is touched.
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST_F(UndoCli, DryRunsAndRunsThatWriteNothingLeaveNoJournal)
{
    m_dir.WriteFile("links/site.url", std::string("[InternetShortcut]\r\nURL=https://example.org/\r\n"));
    std::vector<std::string> dry = Replace();
    dry.insert(dry.begin(), "--dry-run");
    EXPECT_EQ(Cli(dry).status, 1);
    EXPECT_EQ(Cli({"/c", "/pT:\\links"}).status, 0);
    // Neither the dry run nor the check, which changes nothing, creates the journal folder.
    EXPECT_FALSE(m_data.Exists("Quorvel/journal"));

    ASSERT_EQ(Cli(Replace()).status, 1);
    CRun dryUndo = Cli({"--undo", "--dry-run"});
    // A dry undo lists what it would restore and exits 0.
    EXPECT_EQ(dryUndo.status, 0);
    EXPECT_NE(dryUndo.out.find("Would restore: T:\\links\\site.url"), std::string::npos) << dryUndo.out;
    const auto url = m_dir.ReadFile("links/site.url");
    EXPECT_NE(std::string(url.begin(), url.end()).find("URL=ftp://example.org/"), std::string::npos);
    const std::string runs = Cli({"--list-runs"}).out;
    // The only newline is the last byte, so the dry undo added no run to the listing.
    EXPECT_EQ(runs.find('\n'), runs.size() - 1) << "only the replace: " << runs;
}

} // namespace
