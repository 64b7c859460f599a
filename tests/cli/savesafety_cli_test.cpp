// Saves that survive their run being killed or meeting another run: quorvel-cli as
// real processes over real trees, killed with SIGKILL, run side by side.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "clilinks.h"
#include "childproc.h"
#include "platform/savetemp.h"
#include "platform/wstrings.h"
#include "testutil.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using CFiles = std::map<std::string, std::vector<std::uint8_t>>;

// Every regular file under `root`, by path relative to it.
CFiles FilesUnder(const std::string& root)
{
    CFiles files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.symlink_status().type() == fs::file_type::regular)
            files[fs::relative(e.path(), root).string()] = ReadHostFile(e.path().string());
    return files;
}

// The temporary files of saves under `root`.
std::vector<std::string> TempsUnder(const std::string& root)
{
    std::vector<std::string> temps;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (SaveTempKind(std::string_view(e.path().filename().string())) != ESaveTemp::None)
            temps.push_back(e.path().string());
    return temps;
}

// A process that makes a temporary file as a save does, then either is killed at
// once or lives until the test lets it end.
class CSaverProcess {
public:
    explicit CSaverProcess(const std::string& dir)
    {
        int ready[2];
        if (pipe(ready) != 0 || pipe(m_hold) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            HRESULT hr = S_OK;
            std::string temp;
            const bool made = CreateSaveTemp(dir, temp, hr) >= 0;
            (void)!write(ready[1], made ? "y" : "n", 1);
            char c;
            close(m_hold[1]);
            (void)!read(m_hold[0], &c, 1);
            _exit(0);
        }
        close(ready[1]);
        close(m_hold[0]);
        char c = 'n';
        (void)!read(ready[0], &c, 1);
        close(ready[0]);
        m_made = c == 'y';
    }
    ~CSaverProcess() { End(false); }
    bool Made() const { return m_made; }
    void End(bool killIt)
    {
        if (m_pid <= 0)
            return;
        if (killIt)
            kill(m_pid, SIGKILL);
        close(m_hold[1]);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_hold[2] = {-1, -1};
    bool m_made = false;
};

class SaveSafetyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir.MakeDir("tree/links");
        m_dir.MakeDir("tree/apps");
        m_dir.WriteFile("tree/apps/app.exe", std::string("MZ"));
        m_dir.WriteFile("profile.conf", std::string("[Settings]\nMask=*\n[Flags]\nShow All=1\nPrompt on replace=0\n"
                                                    "Search_subdir=1\n"));
        CPathNamespace::Get().MapDrive(L'T', m_dir.HostPath("tree"));
    }
    void TearDown() override { CPathNamespace::Get().UnmapDrive(L'T'); }

    static std::string U(const std::wstring& w) { return WideToUtf8(w); }
    static std::wstring Win(const std::string& rel) { return TestDrivePath(rel); }
    void Link(const std::string& rel, const std::wstring& args)
    {
        m_dir.MakeDir("tree/" + rel.substr(0, rel.rfind('/')));
        ASSERT_TRUE(SaveTestLink(Win(rel), Win("apps/app.exe"), args)) << rel;
    }
    // quorvel-cli's arguments for the tree `tree` (a folder of the test's) as T:.
    std::vector<std::string> Args(const std::vector<std::string>& args, const std::string& tree = "tree") const
    {
        std::vector<std::string> all = {QV_CLI_PATH, "--profile", m_dir.HostPath("profile.conf"), "--map",
                                        "T:=" + m_dir.HostPath(tree)};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }
    CChildRun Cli(const std::vector<std::string>& args, const std::string& tree = "tree") const
    {
        std::vector<std::string> all = Args(args, tree);
        all.erase(all.begin());
        // Runs that flush every saved link several times: beside other tests that flush,
        // a disk can take tens of seconds for what takes one alone.  The limit is for a
        // run that hangs, not a measure of speed.
        CChildOptions options;
        options.timeoutSeconds = 300;
        return RunChild(QV_CLI_PATH, all, options);
    }
    // Starts quorvel-cli without waiting, its output thrown away.
    pid_t Start(const std::vector<std::string>& args, const std::string& tree = "tree") const
    {
        std::vector<std::string> all = Args(args, tree);
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    // A run that ended on its own with every change it reported made (0: nothing
    // to report, 1: lines reported; 2 would be a change not saved).
    static bool Whole(int status) { return status == 0 || status == 1; }
    static int Wait(pid_t pid)
    {
        int status = -1;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A copy of the tree as it is now, as another folder of the test's.
    void CopyTree(const std::string& to) const
    {
        fs::copy(m_dir.HostPath("tree"), m_dir.HostPath(to), fs::copy_options::recursive);
    }

    CTempDir m_dir;
};

TEST_F(SaveSafetyTest, TemporaryFilesOfKilledRunsGoOnlyInARunThatWritesAndAreReported)
{
    Link("links/a.lnk", L"--alpha");
    const std::string links = m_dir.HostPath("tree/links");
    CSaverProcess killed(links), living(links);
    ASSERT_TRUE(killed.Made() && living.Made());
    killed.End(true);
    // The form older versions used proves nothing: it is left alone.
    m_dir.WriteFile("tree/links/.a.lnk.qv-0a1b2c3d", std::string("half a link"));
    const std::vector<std::string> temps = TempsUnder(links);
    ASSERT_EQ(2u, temps.size());
    char mark[32];
    if (getxattr(temps[0].c_str(), kSaveTempMark, mark, sizeof mark) < 0)
        GTEST_SKIP() << "the temporary folder's file system keeps no user. attributes: no left-over is provably ours";

    // With every file shown and every name accepted, a Check shows the link only and
    // removes nothing.
    const CChildRun check = Cli({"/c", "/p" + U(Win("links"))});
    for (const std::string& temp : temps) {
        EXPECT_EQ(std::string::npos, check.out.find(temp.substr(temp.rfind('/') + 1))) << check.out;
    }
    EXPECT_NE(std::string::npos, check.out.find("Found 2 files")) << check.out;
    EXPECT_EQ(temps, TempsUnder(links));

    // A Replace clears away the one whose saver is gone, never the living saver's,
    // and says so.
    const CChildRun replace = Cli({"/s--alpha", "/r--omega", "/p" + U(Win("links"))});
    ASSERT_EQ(1u, TempsUnder(links).size()) << "the living saver's file stays";
    const std::string gone = temps[0] == TempsUnder(links)[0] ? temps[1] : temps[0];
    EXPECT_NE(std::string::npos,
              replace.out.find("Removed the temporary file of an interrupted save : " + U(Win("links")) + "\\" +
                               gone.substr(gone.rfind('/') + 1) + "\n"))
        << replace.out;
    living.End(false);
    Cli({"/s--omega", "/r--alpha", "/p" + U(Win("links"))});
    EXPECT_TRUE(TempsUnder(links).empty());
    EXPECT_EQ((std::vector<std::string>{".a.lnk.qv-0a1b2c3d", "a.lnk"}), [&] {
        std::vector<std::string> names;
        for (const auto& [name, bytes] : FilesUnder(links))
            names.push_back(name);
        return names;
    }());
}

// A Replace keeps what makes a link the user's file: a name at the file system's
// limit, its other names (hard links), its extended attributes.
TEST_F(SaveSafetyTest, AReplaceKeepsLongNamesHardLinksAndAttributes)
{
    const std::string longName = std::string(251, 'n') + ".lnk";
    Link("links/" + longName, L"--alpha");
    Link("links/linked.lnk", L"--alpha");
    Link("links/tagged.lnk", L"--alpha");
    Link("links/same.lnk", L"--ALPHA");
    const auto host = [&](const std::string& name) { return m_dir.HostPath("tree/links/" + name); };
    m_dir.MakeDir("tree/links/sub");
    ASSERT_EQ(0, link(host("linked.lnk").c_str(), host("sub/other-name.lnk").c_str()));
    const bool xattrs = setxattr(host("tagged.lnk").c_str(), "user.tag", "kept", 4, 0) == 0;
    struct stat sameBefore {}, linkedBefore {};
    stat(host("same.lnk").c_str(), &sameBefore);
    stat(host("linked.lnk").c_str(), &linkedBefore);
    const auto replacedArgs = [&](const std::string& path) {
        CShellLink l;
        std::wstring args;
        EXPECT_GE(l.Load(Utf8ToWide(path), STGM_READ_), 0) << path;
        l.GetArguments(args);
        return args;
    };

    // "--alpha" to "--ALPHA" leaves same.lnk's bytes as they are: nothing is written.
    const CChildRun r = Cli({"/s--alpha", "/r--ALPHA", "/p" + U(Win("links"))});
    EXPECT_EQ(1, r.status) << r.out << r.err;
    EXPECT_EQ(std::string::npos, r.out.find("not saved")) << r.out;
    EXPECT_EQ(std::string::npos, r.out.find("could not")) << r.out;
    for (const std::string& name : {longName, std::string("linked.lnk"), std::string("tagged.lnk")}) {
        EXPECT_EQ(L"--ALPHA", replacedArgs(host(name))) << name;
    }
    EXPECT_EQ(L"--ALPHA", replacedArgs(host("sub/other-name.lnk"))) << "the other name sees it";
    struct stat sameAfter {}, linkedAfter {};
    stat(host("same.lnk").c_str(), &sameAfter);
    stat(host("linked.lnk").c_str(), &linkedAfter);
    EXPECT_EQ(linkedBefore.st_ino, linkedAfter.st_ino);
    EXPECT_EQ(sameBefore.st_ino, sameAfter.st_ino);
    EXPECT_EQ(sameBefore.st_mtim.tv_sec, sameAfter.st_mtim.tv_sec);
    EXPECT_EQ(sameBefore.st_mtim.tv_nsec, sameAfter.st_mtim.tv_nsec);
    if (!xattrs)
        GTEST_SKIP() << "the temporary folder's file system keeps no user. attributes";
    char value[8] = {};
    EXPECT_EQ(4, getxattr(host("tagged.lnk").c_str(), "user.tag", value, sizeof value));
    EXPECT_STREQ("kept", value);
}

// Two Replace runs at once over one tree, each changing every link: no change is
// lost, the tree ends as after the one run and then the other.
TEST_F(SaveSafetyTest, TwoReplaceRunsAtOnceLoseNoChange)
{
    for (int i = 0; i < 300; ++i)
        Link("links/d" + std::to_string(i % 6) + "/l" + std::to_string(i) + ".lnk", L"--alpha --beta");
    CopyTree("serial");
    const std::vector<std::string> first = {"/s--alpha", "/r--omega", "/d", "/p" + U(Win("links"))};
    const std::vector<std::string> second = {"/s--beta", "/r--gamma", "/d", "/p" + U(Win("links"))};
    const CFiles before = FilesUnder(m_dir.HostPath("tree/links"));
    ASSERT_TRUE(Whole(Cli(first, "serial").status));
    ASSERT_TRUE(Whole(Cli(second, "serial").status));

    const pid_t a = Start(first), b = Start(second);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_TRUE(Whole(Wait(a))) << "a change was not saved";
    EXPECT_TRUE(Whole(Wait(b))) << "a change was not saved";
    const CFiles together = FilesUnder(m_dir.HostPath("tree/links"));
    const CFiles serial = FilesUnder(m_dir.HostPath("serial/links"));
    ASSERT_EQ(300u, together.size());
    std::size_t differing = 0, unchanged = 0;
    for (const auto& [name, bytes] : serial) {
        differing += together.count(name) && together.at(name) == bytes ? 0 : 1;
        unchanged += before.at(name) == bytes ? 1 : 0;
    }
    EXPECT_EQ(0u, differing) << "changes lost";
    EXPECT_EQ(0u, unchanged) << "the serial runs changed nothing";
}

// A tree of at least 500 links (copies of the real samples and links of our own) with
// its two forms known: as it is, and as a complete Replace leaves it.  Kills at random
// moments of Replace runs must leave every link in one of the two.
class KilledReplaceTest : public SaveSafetyTest {
protected:
    void SetUp() override
    {
        SaveSafetyTest::SetUp();
        // No check before replacing: the own links' targets exist in no tree of the test.
        m_dir.WriteFile("profile.conf", std::string("[Flags]\nShow All=0\nPrompt on replace=0\nSearch_subdir=1\n"
                                                    "[Options]\nCheck before replace=0\n"));
        const std::vector<std::string> samples = CorpusFiles("lnk");
        for (std::size_t i = 0; i < samples.size(); ++i)
            m_dir.WriteFile("tree/links/s" + std::to_string(i % 4) + "/sample" + std::to_string(i) + ".lnk",
                            ReadHostFile(samples[i]));
        const std::size_t own = samples.size() >= 500 ? 100 : 500 - samples.size();
        for (std::size_t i = 0; i < own; ++i)
            Link("links/d" + std::to_string(i % 8) + "/own" + std::to_string(i) + ".lnk",
                 L"--alpha " + std::to_wstring(i));
        m_original = FilesUnder(m_dir.HostPath("tree/links"));
        CopyTree("replaced");
        const CChildRun replace = Cli(Forward(), "replaced");
        ASSERT_TRUE(Whole(replace.status)) << replace.err;
        m_replaced = FilesUnder(m_dir.HostPath("replaced/links"));
        ASSERT_EQ(m_original.size(), m_replaced.size());
        // Every own link must change, or the kills would fall on runs that write nothing.
        std::size_t changed = 0;
        for (const auto& [name, bytes] : m_original)
            changed += m_replaced.at(name) != bytes ? 1 : 0;
        ASSERT_GE(changed, own) << replace.out << replace.err;
    }

    std::vector<std::string> Forward() const { return {"/s--alpha", "/r--omega", "/d", "/p" + U(Win("links"))}; }
    std::vector<std::string> Backward() const { return {"/s--omega", "/r--alpha", "/d", "/p" + U(Win("links"))}; }

    // Links that are neither their original nor their replaced form.
    std::vector<std::string> Damaged() const
    {
        const CFiles now = FilesUnder(m_dir.HostPath("tree/links"));
        std::vector<std::string> damaged;
        for (const auto& [name, bytes] : m_original) {
            const auto it = now.find(name);
            if (it == now.end() || (it->second != bytes && it->second != m_replaced.at(name)))
                damaged.push_back(name);
        }
        return damaged;
    }

    CFiles m_original;
    CFiles m_replaced;
};

TEST_F(KilledReplaceTest, RunsKilledAtRandomLeaveEveryLinkWholeAndNoTemporaryFile)
{
    ASSERT_GE(m_original.size(), 500u);
    // How long a complete run takes here: the kills fall anywhere in its first part,
    // within a time budget for the whole loop.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Whole(Wait(Start(Forward()))));
    const auto runTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    const long long window = std::min<long long>(runTime.count(), 100000);

    std::mt19937 rng(std::random_device{}());
    int kills = 0;
    for (int i = 0; i < 200; ++i) {
        // Each run changes links back and forth, so every one of them writes.
        const pid_t pid = Start(i % 2 ? Forward() : Backward());
        ASSERT_GT(pid, 0);
        usleep(static_cast<useconds_t>(std::uniform_int_distribution<long long>(0, window)(rng)));
        kills += kill(pid, SIGKILL) == 0 ? 1 : 0;
        Wait(pid);
    }
    EXPECT_GE(kills, 200);
    EXPECT_EQ(std::vector<std::string>{}, Damaged());
    RecordProperty("temporary_files_left_by_kills", static_cast<int>(TempsUnder(m_dir.HostPath("tree")).size()));

    // The journals of killed runs end anywhere, a line cut in half included: they are
    // still listed, and taking the newest back leaves every link whole.
    const CChildRun listed = Cli({"--list-runs"});
    EXPECT_EQ(0, listed.status) << listed.err;
    const CChildRun undoKilled = Cli({"--undo"});
    EXPECT_TRUE(Whole(undoKilled.status)) << undoKilled.status << (undoKilled.timedOut ? " (timed out)" : "") << undoKilled.out << undoKilled.err;
    EXPECT_EQ(std::vector<std::string>{}, Damaged());

    // Complete runs finish the work (back, then forward) and clear away what the
    // killed ones left.
    const CChildRun back = Cli(Backward());
    ASSERT_TRUE(Whole(back.status)) << back.status << (back.timedOut ? " (timed out)" : "") << back.out << back.err;
    EXPECT_EQ(m_original, FilesUnder(m_dir.HostPath("tree/links")));
    const CChildRun last = Cli(Forward());
    EXPECT_TRUE(Whole(last.status)) << last.status << (last.timedOut ? " (timed out)" : "") << last.err;
    EXPECT_EQ(std::vector<std::string>{}, TempsUnder(m_dir.HostPath("tree")));
    EXPECT_EQ(m_replaced, FilesUnder(m_dir.HostPath("tree/links")));
    const CChildRun check = Cli({"/c", "/d", "/p" + U(Win("links"))});
    EXPECT_EQ(std::string::npos, check.out.find(".qv-")) << check.out;
    EXPECT_NE(std::string::npos, check.out.find("Found " + std::to_string(m_original.size()) + " files")) << check.out;

    // lnkinfo (liblnk-utils) reads every link as it is now; the setup installs it.
    if (access("/usr/bin/lnkinfo", X_OK) == 0)
        for (const auto& [name, bytes] : m_replaced) {
            const CChildRun read = RunChild("/usr/bin/lnkinfo", {m_dir.HostPath("tree/links/" + name)});
            EXPECT_EQ(0, read.status) << name << read.out << read.err;
        }

    // The completed run taken back: every link is its original again.
    const CChildRun undo = Cli({"--undo"});
    EXPECT_EQ(0, undo.status) << undo.out << undo.err;
    EXPECT_EQ(m_original, FilesUnder(m_dir.HostPath("tree/links")));
}

} // namespace
