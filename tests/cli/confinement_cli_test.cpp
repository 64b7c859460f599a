// quorvel-cli writes and removes only beneath the folders it was pointed at, as an
// ordinary user over real files: names that merely look like its temporary files,
// hard links with names elsewhere, links planted where a run's files were before
// `--undo`, and folders swapped for links while Replace and `--undo` run.  Every file
// outside the tree, and every file inside it that is no shortcut, must be byte for
// byte what it was.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "clilinks.h"
#include "childproc.h"
#include "platform/savetemp.h"
#include "platform/wstrings.h"
#include "testutil.h"

namespace {

namespace fs = std::filesystem;
using CFiles = std::map<std::string, std::vector<std::uint8_t>>;

bool IsShortcutName(const std::string& name)
{
    const auto ends = [&](const char* ext) { return name.size() > 4 && name.compare(name.size() - 4, 4, ext) == 0; };
    return ends(".lnk") || ends(".url");
}

// Every regular file under `root` (never through a link), by path relative to it;
// with `allFiles` false, those that are no shortcut only.
CFiles FilesUnder(const std::string& root, bool allFiles)
{
    CFiles files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        if (it->symlink_status().type() != fs::file_type::regular)
            continue;
        if (allFiles || !IsShortcutName(it->path().filename().string()))
            files[fs::relative(it->path(), root).string()] = ReadHostFile(it->path().string());
    }
    return files;
}

std::vector<std::string> TempsUnder(const std::string& root)
{
    std::vector<std::string> temps;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec))
        if (!ec && it->path().filename().string().rfind(".qv-", 0) == 0)
            temps.push_back(it->path().string());
    return temps;
}

std::wstring ArgsOf(const std::string& hostPath)
{
    CShellLink link;
    std::wstring args;
    if (link.Load(CPathNamespace::Get().FromHost(hostPath), STGM_READ_) < 0)
        return L"(unreadable)";
    link.GetArguments(args);
    return args;
}

class ConfinementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir.MakeDir("tree/links");
        m_dir.MakeDir("tree/apps");
        m_dir.MakeDir("outside");
        m_dir.MakeDir("data");
        m_dir.WriteFile("tree/apps/app.exe", std::string("MZ"));
        m_dir.WriteFile("outside/secret.txt", std::string("the user's secret\n"));
        m_dir.WriteFile("profile.conf", std::string("[Settings]\nMask=*\n[Flags]\nShow All=0\nPrompt on replace=0\n"
                                                    "Search_subdir=1\n[Options]\nCheck before replace=0\n"));
        CPathNamespace::Get().MapDrive(L'T', m_dir.HostPath("tree"));
    }
    void TearDown() override { CPathNamespace::Get().UnmapDrive(L'T'); }

    static std::string U(const std::wstring& w) { return WideToUtf8(w); }
    static std::wstring Win(const std::string& rel) { return TestDrivePath(rel); }
    std::string Host(const std::string& rel) const { return m_dir.HostPath(rel); }

    // A link at `rel` (below the test's folder) whose arguments are `args`.
    void Link(const std::string& rel, const std::wstring& args)
    {
        m_dir.MakeDir(rel.substr(0, rel.rfind('/')));
        CShellLink link;
        link.SetPath(Win("apps/app.exe"));
        link.SetArguments(args);
        ASSERT_GE(link.Save(CPathNamespace::Get().FromHost(Host(rel)), true), 0) << rel;
        CPathNamespace::Get().InvalidateCache();
    }

    // Hands everything to the unprivileged user the runs are made as (when this
    // process may drop to one).
    void GiveAway() const
    {
        if (!CanDropPrivileges())
            return;
        for (const auto& e : fs::recursive_directory_iterator(m_dir.Host()))
            lchown(e.path().c_str(), kUnprivilegedId, kUnprivilegedId);
        lchown(m_dir.Host().c_str(), kUnprivilegedId, kUnprivilegedId);
    }

    CChildRun Cli(const std::vector<std::string>& args) const
    {
        std::vector<std::string> all = {"--profile", Host("profile.conf"), "--map", "T:=" + Host("tree")};
        all.insert(all.end(), args.begin(), args.end());
        CChildOptions options;
        options.unprivileged = CanDropPrivileges();
        options.env = {"XDG_DATA_HOME=" + Host("data"), "HOME=" + Host("data")};
        // Every saved link is flushed several times over (its original into the journal,
        // the new file, both folders); beside other tests that flush, a disk can take
        // tens of seconds for a run that takes one alone.  The limit is for a run that
        // hangs, not a measure of speed.
        options.timeoutSeconds = 300;
        return RunChild(QV_CLI_PATH, all, options);
    }

    // The newest journalled run's id.
    std::string NewestRun() const
    {
        std::set<std::string> ids;
        for (const auto& e : fs::directory_iterator(Host("data/Quorvel/journal")))
            if (e.is_directory())
                ids.insert(e.path().filename().string());
        return ids.empty() ? std::string() : *ids.rbegin();
    }

    // What must not change: every file outside the tree, every non-shortcut inside.
    CFiles Guarded() const
    {
        CFiles all;
        for (const auto& [name, bytes] : FilesUnder(Host("outside"), true))
            all["outside/" + name] = bytes;
        for (const auto& [name, bytes] : FilesUnder(Host("tree"), false))
            all["tree/" + name] = bytes;
        return all;
    }

    CTempDir m_dir;
};

// A leftover of a killed save: made as a save makes it, by a process that then died.
std::string KilledSaversTemp(const std::string& dir)
{
    int report[2];
    if (pipe(report) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        if (CanDropPrivileges() && (setresgid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0 ||
                                    setresuid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0))
            _exit(1);
        HRESULT hr = S_OK;
        std::string temp;
        if (CreateSaveTemp(dir, temp, hr) < 0)
            _exit(1);
        (void)!write(report[1], temp.data(), temp.size());
        _exit(0);  // its lock dies with it, as with a kill
    }
    close(report[1]);
    std::string path;
    char buf[512];
    for (ssize_t n; (n = read(report[0], buf, sizeof buf)) > 0;)
        path.append(buf, static_cast<std::size_t>(n));
    close(report[0]);
    waitpid(pid, nullptr, 0);
    return path;
}

TEST_F(ConfinementTest, OnlyProvenLeftoversGoAndOnlyInARunThatWrites)
{
    Link("tree/links/a.lnk", L"--alpha");
    const char* lookalikes[] = {".bashrc.qv-original", ".qv-backup.tmp", ".thesis.qv-20241231", ".qv-ABC123.tmp",
                                ".qv-abc123.tmp"};
    for (const char* name : lookalikes)
        m_dir.WriteFile(std::string("tree/links/") + name, std::string("the user's own ") + name);
    GiveAway();
    const std::string leftover = KilledSaversTemp(Host("tree/links"));
    ASSERT_FALSE(leftover.empty());
    char mark[32];
    const bool marked = getxattr(leftover.c_str(), kSaveTempMark, mark, sizeof mark) > 0;
    CFiles guarded = Guarded();
    guarded.erase("tree/links/" + leftover.substr(leftover.rfind('/') + 1));

    // Reading removes nothing, not even a proven left-over.
    for (const std::vector<std::string>& check : {std::vector<std::string>{"/c", "/p" + U(Win("links"))},
                                                  std::vector<std::string>{"/c", "/d", "/p" + U(Win("links"))},
                                                  std::vector<std::string>{"--dry-run", "/s--alpha", "/r--omega", "/d",
                                                                           "/p" + U(Win("links"))}}) {
        const CChildRun r = Cli(check);
        EXPECT_EQ(r.out.find("Removed"), std::string::npos) << r.out;
        EXPECT_EQ(0, access(leftover.c_str(), F_OK)) << check[0];
        EXPECT_EQ(Guarded().size(), guarded.size() + 1);
    }
    const CChildRun replace = Cli({"/s--alpha", "/r--omega", "/d", "/p" + U(Win("links"))});
    EXPECT_EQ(L"--omega", ArgsOf(Host("tree/links/a.lnk"))) << replace.out << replace.err;
    for (const char* name : lookalikes) {
        EXPECT_TRUE(m_dir.Exists(std::string("tree/links/") + name)) << name;
    }
    EXPECT_EQ(Guarded(), guarded);
    if (!marked)
        GTEST_SKIP() << "the test folder's file system keeps no user. attributes: no left-over is provably ours";
    // The one provably ours goes, and the report says so.
    EXPECT_NE(0, access(leftover.c_str(), F_OK));
    const std::string line = "Removed the temporary file of an interrupted save : " + U(Win("links")) + "\\" +
                             leftover.substr(leftover.rfind('/') + 1) + "\n";
    EXPECT_NE(replace.out.find(line), std::string::npos) << replace.out;
}

TEST_F(ConfinementTest, AHardLinkWithANameOutsideIsReportedNotRewritten)
{
    Link("tree/links/shared.lnk", L"--alpha");
    Link("tree/links/both.lnk", L"--alpha");
    Link("tree/links/plain.lnk", L"--alpha");
    ASSERT_EQ(0, link(Host("tree/links/shared.lnk").c_str(), Host("outside/shared.lnk").c_str()));
    m_dir.MakeDir("tree/links/sub");
    ASSERT_EQ(0, link(Host("tree/links/both.lnk").c_str(), Host("tree/links/sub/both-again.lnk").c_str()));
    GiveAway();
    const CFiles guarded = Guarded();
    const auto shared = ReadHostFile(Host("tree/links/shared.lnk"));

    const CChildRun r = Cli({"/s--alpha", "/r--omega", "/d", "/p" + U(Win("links"))});
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.out.find("shared.lnk\nShortcut could not be saved: The file has other names (hard links) outside the "
                         "searched folders.\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(ReadHostFile(Host("outside/shared.lnk")), shared);
    EXPECT_EQ(Guarded(), guarded);
    // Every name inside: changed in place, under both names.
    EXPECT_EQ(L"--omega", ArgsOf(Host("tree/links/both.lnk")));
    EXPECT_EQ(L"--omega", ArgsOf(Host("tree/links/sub/both-again.lnk")));
    EXPECT_EQ(L"--omega", ArgsOf(Host("tree/links/plain.lnk")));
}

TEST_F(ConfinementTest, UndoRestoresOnlyTheVeryFileTheRunChanged)
{
    Link("tree/links/sub/a.lnk", L"--alpha");
    Link("tree/links/sub/b.lnk", L"--alpha");
    Link("tree/links/c.lnk", L"--alpha");
    m_dir.MakeDir("outside/empty");
    GiveAway();
    const CChildRun replace = Cli({"/s--alpha", "/r--omega", "/d", "/p" + U(Win("links"))});
    ASSERT_EQ(L"--omega", ArgsOf(Host("tree/links/sub/a.lnk"))) << replace.out << replace.err;
    const std::string run = NewestRun();
    ASSERT_FALSE(run.empty());
    // What the run left, copied outside: an undo that went there would find its own.
    fs::copy(Host("tree/links/sub"), Host("outside/sub-copy"));
    fs::copy_file(Host("tree/links/c.lnk"), Host("outside/c-result.lnk"));

    struct Case {
        const char* what;
        const char* planted;  // what stands in place of the run's: nothing of it is restored
        std::function<void()> plant;
        std::vector<std::string> undo;
    };
    const Case cases[] = {
        {"a link to an outside file in place of the file", "links/c.lnk",
         [&] {
             fs::remove(Host("tree/links/c.lnk"));
             fs::create_symlink(Host("outside/secret.txt"), Host("tree/links/c.lnk"));
         },
         {"--undo", run, "--force"}},
        {"a link to the run's result outside in place of the file", "links/c.lnk",
         [&] {
             fs::remove(Host("tree/links/c.lnk"));
             fs::create_symlink(Host("outside/c-result.lnk"), Host("tree/links/c.lnk"));
         },
         {"--undo", run}},
        {"a link to a copy of the folder outside in place of the folder", "links/sub",
         [&] {
             fs::rename(Host("tree/links/sub"), Host("tree/links/sub.away"));
             fs::create_symlink(Host("outside/sub-copy"), Host("tree/links/sub"));
         },
         {"--undo", run}},
        {"a link to an empty folder outside in place of the folder", "links/sub",
         [&] {
             fs::remove(Host("tree/links/sub"));
             fs::create_symlink(Host("outside/empty"), Host("tree/links/sub"));
         },
         {"--undo", run, "--force"}},
    };
    for (const Case& c : cases) {
        c.plant();
        if (CanDropPrivileges())
            lchown(Host("tree/links/c.lnk").c_str(), kUnprivilegedId, kUnprivilegedId);
        const CFiles guarded = Guarded();
        const CChildRun undo = Cli(c.undo);
        EXPECT_EQ(Guarded(), guarded) << c.what << "\n" << undo.out << undo.err;
        EXPECT_FALSE(fs::exists(Host("outside/empty/a.lnk"))) << c.what;
        EXPECT_TRUE(TempsUnder(Host("outside")).empty()) << c.what;
        EXPECT_NE(undo.out.find("Skipped, a symbolic link or another folder now stands on its way: "), std::string::npos)
            << c.what << "\n" << undo.out;
        EXPECT_EQ(undo.out.find("Restored: " + U(Win(c.planted))), std::string::npos) << c.what << undo.out;
    }
    EXPECT_EQ(L"--omega", ArgsOf(Host("outside/sub-copy/a.lnk")));
    EXPECT_EQ(L"--omega", ArgsOf(Host("outside/c-result.lnk")));

    // With the tree as the run left it, the undo takes back every file.
    fs::remove(Host("tree/links/sub"));
    fs::rename(Host("tree/links/sub.away"), Host("tree/links/sub"));
    fs::remove(Host("tree/links/c.lnk"));
    fs::copy_file(Host("outside/c-result.lnk"), Host("tree/links/c.lnk"));
    GiveAway();
    const CChildRun undo = Cli({"--undo", run});
    EXPECT_EQ(undo.status, 0) << undo.out << undo.err;
    for (const char* rel : {"tree/links/sub/a.lnk", "tree/links/sub/b.lnk", "tree/links/c.lnk"}) {
        EXPECT_EQ(L"--alpha", ArgsOf(Host(rel))) << rel << "\n" << undo.out;
    }
}

// Folders renamed away and replaced by links to outside folders, over and over, while
// Replace and `--undo` run: nothing outside changes, no temporary file is left there,
// and every link reported changed is changed in the tree.
TEST_F(ConfinementTest, FoldersSwappedForLinksDuringRunsLeadNoWriteOutside)
{
    constexpr int kFolders = 4, kLinks = 30, kRounds = 4;
    for (int d = 0; d < kFolders; ++d)
        for (int i = 0; i < kLinks; ++i) {
            const std::string rel = "d" + std::to_string(d) + "/l" + std::to_string(i) + ".lnk";
            Link("tree/links/" + rel, L"--alpha " + std::to_wstring(i));
            Link("outside/" + rel, L"--alpha " + std::to_wstring(i));
        }
    GiveAway();
    const CFiles outside = FilesUnder(Host("outside"), true);

    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    // Renames a folder away, puts a link to its outside twin in its place, then puts
    // it back: the tree is whole again whenever the racer stops.
    const auto race = [&] {
        for (int round = 0; !stop.load(); ++round) {
            const std::string d = "tree/links/d" + std::to_string(round % kFolders);
            if (rename(Host(d).c_str(), Host(d + ".away").c_str()) != 0)
                continue;
            (void)!symlink(Host("outside/d" + std::to_string(round % kFolders)).c_str(), Host(d).c_str());
            std::this_thread::sleep_for(std::chrono::microseconds(300 + 97 * (round % 7)));
            unlink(Host(d).c_str());
            (void)!rename(Host(d + ".away").c_str(), Host(d).c_str());
            ++swaps;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    };
    const auto whileRacing = [&](const std::vector<std::string>& args) {
        stop = false;
        std::thread racer(race);
        const CChildRun r = Cli(args);
        stop = true;
        racer.join();
        return r;
    };
    const auto checkOutside = [&](const std::string& when, const CChildRun& r) {
        EXPECT_EQ(FilesUnder(Host("outside"), true), outside) << when << "\n" << r.out << r.err;
        EXPECT_TRUE(TempsUnder(Host("outside")).empty()) << when;
    };

    for (int round = 0; round < kRounds; ++round) {
        const std::string find = "--alpha", repl = "--omega";
        const CChildRun replace = whileRacing({"/s" + find, "/r" + repl, "/d", "/p" + U(Win("links"))});
        ASSERT_FALSE(replace.timedOut) << replace.out << replace.err;
        checkOutside("Replace, round " + std::to_string(round), replace);
        // A link reported changed holds the change, where the tree holds it.
        std::istringstream lines(replace.out);
        std::string line, file;
        while (std::getline(lines, line)) {
            if (line.rfind("Processing file : ", 0) == 0) {
                file = line.substr(std::string("Processing file : ").size());
            } else if (line.rfind("Changed", 0) == 0 && !file.empty()) {
                // A folder the walk met renamed away is back under its own name.
                std::string rel = file.substr(3);
                for (char& c : rel)
                    if (c == '\\')
                        c = '/';
                if (const std::size_t away = rel.find(".away/"); away != std::string::npos)
                    rel.erase(away, 5);
                EXPECT_EQ(0u, WideToUtf8(ArgsOf(Host("tree/" + rel))).find(repl)) << file << " was reported changed";
                file.clear();
            }
        }
        const CChildRun undo = whileRacing({"--undo", NewestRun(), "--force"});
        ASSERT_FALSE(undo.timedOut) << undo.out << undo.err;
        checkOutside("--undo, round " + std::to_string(round), undo);
        // Whatever the undo left, the next round starts from one state.
        const CChildRun settle = Cli({"/s" + repl, "/r" + find, "/d", "/p" + U(Win("links"))});
        ASSERT_TRUE(settle.status == 0 || settle.status == 1) << settle.out << settle.err;
    }
    EXPECT_GT(swaps.load(), 0);
    EXPECT_TRUE(TempsUnder(Host("tree")).empty());
}

} // namespace
