// quorvel-cli does only what it was asked and says when it cannot: a dry run writes
// nothing wherever --dry-run stands, a mistyped command line runs nothing, and the
// settings file is the one named.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "childproc.h"
#include "clilinks.h"
#include "platform/shelllink/shelllink.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "testutil.h"

namespace {

namespace fs = std::filesystem;

// What a file is, to the byte and to the file system: a rewrite that puts back the same
// bytes still shows in the inode or the modification time.
struct CFileState {
    // Whole content of a regular file; stays empty for directories and other entries, so for those
    // only the inode and the modification time can show a change.
    std::vector<std::uint8_t> bytes;
    // A file replaced by a new one, for example written elsewhere and renamed over, gets a
    // different inode even when its bytes are the same.
    ino_t inode = 0;
    // Nanoseconds since the epoch, from seconds * 1000000000 + nanoseconds: 2 s and 5 ns give
    // 2000000005, so two writes within the same second still differ.
    long long mtimeNs = 0;
    // Two states match only if bytes, inode and modification time all match.
    bool operator==(const CFileState& o) const
    {
        return bytes == o.bytes && inode == o.inode && mtimeNs == o.mtimeNs;
    }
};

// Maps each entry under root, but not root itself, to its state, keyed by full host path. An added
// or removed entry changes the keys, and a changed one changes a value, so comparing two snapshots
// catches both.
std::map<std::string, CFileState> Snapshot(const std::string& root)
{
    std::map<std::string, CFileState> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat st{};
        // lstat describes a symbolic link itself, not its target; st starts zeroed, so an entry
        // lstat cannot read gets zero fields.
        lstat(entry.path().c_str(), &st);
        CFileState state;
        // Directories are not read, but their modification time still moves when an entry is
        // created or removed inside them.
        if (S_ISREG(st.st_mode))
            state.bytes = ReadHostFile(entry.path().string());
        state.inode = st.st_ino;
        state.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        files[entry.path().string()] = state;
    }
    return files;
}

// Each test gets a fresh temporary tree mapped as drive T: for the whole test. It holds two
// folders with identical app files, shortcuts into the first, and an action file that swaps the
// first for the second. It also holds a profile whose last-used folder is links.
class CliTrustTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // links/sub gives every walk a second folder level, so subfolder handling is part of each
        // run.
        m_dir.MakeDir("tree/links/sub");
        m_dir.MakeDir("tree/apps");
        m_dir.MakeDir("tree/apps2");
        // Both app files hold the same bytes, so only the folder name tells a target in apps from
        // one in apps2.
        m_dir.WriteFile("tree/apps/app.exe", std::string("MZ"));
        m_dir.WriteFile("tree/apps2/app.exe", std::string("MZ"));
        // Mapped before any Link call, since Link names both the link and its target by T: paths.
        CPathNamespace::Get().MapDrive(L'T', m_dir.HostPath("tree"));
        // The argument also names the apps folder, so a replace of that text has both a target and
        // an argument to change.
        Link("links/a.lnk", Win("apps/app.exe"), L"--from " + Win("apps"));
        // A target on a network share, outside the mapped tree.
        Link("links/sub/net.lnk", L"\\\\SRV\\share\\app.exe");
        m_dir.WriteFile("tree/links/site.url", std::string("[InternetShortcut]\r\nURL=http://apps.example/\r\n"));
        // One action over links that turns apps into apps2 without prompting; the /f run reads it.
        m_dir.WriteFile("tree/actions.srs", "[Action1]\nPath=" + U(Win("links")) + "\nSearch_string=" +
                                                U(Win("apps")) + "\nReplace_string=" + U(Win("apps2")) +
                                                "\nPrompt on replace=0\n");
        // The last-used folder is the tree: a command line that fell through to a pass
        // over it would show in the snapshot.
        m_dir.WriteFile("profile.conf", "[Settings]\nPath=" + U(Win("links")) +
                                            "\n[Flags]\nShow All=0\nPrompt on replace=0\nSearch_subdir=1\n");
        // Called only after every file of the tree has been written.
        CPathNamespace::Get().InvalidateCache();
    }
    // The namespace is process-wide, so T: is unmapped here rather than left pointing at a folder
    // the next test will not have.
    void TearDown() override { CPathNamespace::Get().UnmapDrive(L'T'); }

    // Child arguments are byte strings, so wide T: paths are passed as UTF-8.
    static std::string U(const std::wstring& w) { return WideToUtf8(w); }
    static std::wstring Win(const std::string& rel) { return TestDrivePath(rel); }
    void Link(const std::string& rel, const std::wstring& target, const std::wstring& args = L"")
    {
        // The test fails, naming the link path, when the link cannot be saved.
        ASSERT_TRUE(SaveTestLink(Win(rel), target, args)) << rel;
    }
    // Given ahead of every child's arguments: the child is a separate process, so it needs both
    // the profile and the T: mapping on its own command line.
    std::vector<std::string> Runner() const
    {
        return {"--profile", m_dir.HostPath("profile.conf"), "--map", "T:=" + m_dir.HostPath("tree")};
    }
    CChildRun Cli(const std::vector<std::string>& args, CChildOptions options = {})
    {
        // The fixture's options come first and the test's own words after them, so the test can
        // place --dry-run at the very end.
        std::vector<std::string> all = Runner();
        all.insert(all.end(), args.begin(), args.end());
        return RunChild(QV_CLI_PATH, all, options);
    }

    CTempDir m_dir;
};

// Eight command lines put --dry-run first, in the middle and last, across find and replace, /n,
// /t, an action file and both shortcut-mode forms.
TEST_F(CliTrustTest, ADryRunWritesNothingWhereverItStandsAndInEveryMode)
{
    const std::string links = "/p" + U(Win("links"));
    const std::string find = "/s" + U(Win("apps")) + "|APPS.EXAMPLE";
    const std::string change = "/r" + U(Win("apps2")) + "|new.example";
    // The last two lists use shortcut mode: an existing link with a new target, and a link that
    // does not exist yet.
    const std::vector<std::vector<std::string>> runs = {
        {"--dry-run", find, change, links, "/d"},
        {find, change, links, "/d", "--dry-run"},
        {find, "--dry-run", change, links, "/d"},
        {"/n", "/d", links, "--dry-run"},
        {"--dry-run", "/t", "/d", links},
        {"/f" + m_dir.HostPath("tree/actions.srs"), "--dry-run"},
        // Shortcut mode: a retarget and a new link.
        {U(Win("links/a.lnk")), U(Win("apps2/app.exe")), "--dry-run"},
        {"--dry-run", U(Win("links/new.lnk")), U(Win("apps/app.exe"))},
    };
    // Taken once: a write by any run would make this run and every later one differ from it.
    const auto before = Snapshot(m_dir.HostPath("tree"));
    for (const auto& args : runs) {
        const CChildRun r = Cli(args);
        std::string joined;
        for (const auto& a : args)
            joined += a + " ";
        // The real Replace below exits 1, so a dry run may report either 0 or 1.
        EXPECT_TRUE(r.status == 0 || r.status == 1) << joined << r.err;
        EXPECT_FALSE(r.out.empty()) << joined;  // it says what it would do
        EXPECT_TRUE(Snapshot(m_dir.HostPath("tree")) == before) << joined;
    }
    // runs[6] and runs[7] are run again only to read their words; the snapshot above already
    // showed that they wrote nothing.
    EXPECT_NE(Cli(runs[6]).out.find("Would change \"" + U(Win("links/a.lnk")) + "\""), std::string::npos);
    EXPECT_NE(Cli(runs[7]).out.find("Would create \"" + U(Win("links/new.lnk")) + "\""), std::string::npos);

    // Without --dry-run the same Replace does write: the runs above were real tests.
    EXPECT_EQ(Cli({find, change, links}).status, 1);
    // The real run does change the snapshot, showing that the snapshot sees the files these runs
    // would touch.
    EXPECT_FALSE(Snapshot(m_dir.HostPath("tree")) == before);
}

// Each case must exit 2, name the wrong word on standard error and print nothing on standard
// output. The tree must be the same afterwards.
TEST_F(CliTrustTest, AMistypedCommandLineRunsNothing)
{
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::string hostLink = m_dir.HostPath("tree/links/a.lnk");
    // Two-dash words and slash words get differently worded refusals. In shortcut mode the second
    // word is a target, so "/n" there is a missing target, not an option.
    const std::vector<Case> cases = {
        {{"--bogus", "/n"}, "unknown option --bogus"},
        {{"/n", "/d", "--dryrun"}, "unknown option --dryrun"},
        {{"/d", "/n+junk"}, "Unknown option: /n+junk"},
        {{"/nonexistent"}, "Unknown option: /nonexistent"},
        {{"/x", "/t"}, "Unknown option: /x"},
        {{"/t", "/cx"}, "Unknown option: /cx"},
        {{hostLink, "/nonexistent/thing"}, "does not exist"},
        {{U(Win("links/a.lnk")), "/n"}, "does not exist"},
        {{m_dir.HostPath("tree/links/new.URL"), "/nonexistent/thing"}, "does not exist"},
    };
    const auto before = Snapshot(m_dir.HostPath("tree"));
    for (const Case& c : cases) {
        const CChildRun r = Cli(c.args);
        // Only the first word is printed, which is enough to tell the cases apart.
        EXPECT_EQ(r.status, 2) << c.args[0] << " " << r.out;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Empty standard output means no pass began before the refusal.
        EXPECT_EQ(r.out, "") << c.args[0];
    }
    EXPECT_TRUE(Snapshot(m_dir.HostPath("tree")) == before);

    // A word holding a second slash is a path, never "/n" with junk: no pass runs.
    const CChildRun path = Cli({"/nonexistent/thing"});
    // The lone path is neither an option nor a complete shortcut-mode pair, so the child has
    // nothing to run and exits 2.
    EXPECT_EQ(path.status, 2);
    EXPECT_NE(path.err.find("nothing to run"), std::string::npos) << path.err;
    EXPECT_TRUE(Snapshot(m_dir.HostPath("tree")) == before);
}

// A relative --profile is resolved against the child's working folder, never $HOME. A profile that
// is missing, a FIFO, a folder or unreadable is refused by name.
TEST_F(CliTrustTest, TheProfileIsTheFileNamedRelativeToTheCurrentFolder)
{
    m_dir.MakeDir("work");
    // Show All=1 is set only in this copy; the copy in $HOME says 0.
    m_dir.WriteFile("work/mine.conf", "[Flags]\nShow All=1\n");
    CChildOptions here;
    here.cwd = m_dir.HostPath("work");
    // HOME is the temporary root, where the same name with the opposite setting is written below.
    here.env = {"HOME=" + m_dir.HostPath("")};  // a same-named file in $HOME must not be read
    m_dir.WriteFile("mine.conf", "[Flags]\nShow All=0\n");
    // This run does not use the fixture's Runner, so it maps T: itself and checks the apps folder.
    const std::vector<std::string> check = {"--map", "T:=" + m_dir.HostPath("tree"), "/c", "/p" + U(Win("apps"))};

    std::vector<std::string> args = {"--profile", "mine.conf"};
    args.insert(args.end(), check.begin(), check.end());
    // A valid shortcut in apps, so "Shortcut is valid" can be printed at all.
    Link("apps/ok.lnk", Win("apps/app.exe"));
    const CChildRun shown = RunChild(QV_CLI_PATH, args, here);
    // The test expects this line, and ties it to Show All=1 from the working folder's copy.
    EXPECT_NE(shown.out.find("Shortcut is valid"), std::string::npos) << shown.out << shown.err;

    struct Case {
        std::string name;
        const char* message;
    };
    // Opening a FIFO for reading blocks until a writer appears, so the time limit below turns a
    // hang into a failed check.
    ASSERT_EQ(mkfifo(m_dir.HostPath("work/fifo.conf").c_str(), 0644), 0);
    m_dir.MakeDir("work/folder.conf");
    const Case cases[] = {
        {"missing.conf", "does not exist"},
        {"fifo.conf", "is not a regular file"},
        {"folder.conf", "is not a regular file"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> bad = {"--profile", c.name};
        bad.insert(bad.end(), check.begin(), check.end());
        // here is reused for every case, so it keeps the same folder and HOME.
        here.timeoutSeconds = 5;
        const CChildRun r = RunChild(QV_CLI_PATH, bad, here);
        // A timed-out child means the FIFO was opened instead of refused.
        EXPECT_FALSE(r.timedOut) << c.name;
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }

    // Taking away read permission only matters for a user other than the file's owner.
    if (!CanDropPrivileges())
        GTEST_SKIP() << "an unreadable profile needs a run as root that drops to an unprivileged user";
    // The root and work folders are opened to all users so the dropped user can reach the profile
    // at all; only the file itself is closed.
    fs::permissions(m_dir.HostPath(""), fs::perms::all);
    fs::permissions(m_dir.HostPath("work"), fs::perms::all);
    m_dir.WriteFile("work/secret.conf", "[Flags]\nShow All=1\n");
    // Owner-only read and write: the owner here is the root that made it, so the dropped user
    // cannot read it.
    fs::permissions(m_dir.HostPath("work/secret.conf"), fs::perms::owner_read | fs::perms::owner_write);
    std::vector<std::string> secret = {"--profile", "secret.conf"};
    secret.insert(secret.end(), check.begin(), check.end());
    here.unprivileged = true;
    const CChildRun r = RunChild(QV_CLI_PATH, secret, here);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("cannot be read"), std::string::npos) << r.err;
}

// Counts matches, overlapping ones included, because each search restarts one byte past the last
// hit: "aa" in "aaaa" gives 3.
std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A failing output file is reported once on standard error with exit 2, while the report still
// reaches standard output. A file cut off by a size limit ends on a whole line.
TEST_F(CliTrustTest, AnOutputFileThatFailsIsToldOnceAndNeverEndsInHalfALine)
{
    // Enough broken links for a report longer than the size limit below.
    for (int i = 0; i < 20; ++i)
        Link("links/sub/broken" + std::to_string(i) + ".lnk", Win("gone/app" + std::to_string(i) + ".exe"));
    // A folder used as an output file.
    m_dir.MakeDir("out/folder");
    ASSERT_EQ(mkfifo(m_dir.HostPath("out/fifo.txt").c_str(), 0644), 0);
    // Known bytes that the refused run must leave as they are.
    m_dir.WriteFile("out/locked.txt", std::string("kept\r\n"));
    const int locked = open(m_dir.HostPath("out/locked.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(locked, 0);
    // The test holds an exclusive lock through every case, until the close after the loop.
    ASSERT_EQ(flock(locked, LOCK_EX), 0);

    struct Case {
        std::string output;
        const char* message;
        // Non-zero only for full.txt, whose case needs the size limit to fail a write.
        long long sizeLimit;
    };
    const Case cases[] = {
        {m_dir.HostPath("out/folder"), "could not be opened: Access is denied.", 0},
        {m_dir.HostPath("out/missing/report.txt"), "could not be opened: The system cannot find the path specified.", 0},
        {"/dev/full", "could not be opened: The file is not a regular file.", 0},
        {m_dir.HostPath("out/fifo.txt"), "could not be opened: The file is not a regular file.", 0},
        {m_dir.HostPath("out/locked.txt"), "could not be opened: The process cannot access the file", 0},
        {m_dir.HostPath("out/full.txt"), "could not be written: There is not enough space on the disk.", 300},
        // The console has neither: refused by name, never taken for a file.
        {"Clipboard", "could not be opened: there is no default printer, or no window to reach the clipboard from.", 0},
        {"Default Printer", "could not be opened: there is no default printer, or no window to reach the clipboard from.", 0},
    };
    for (const Case& c : cases) {
        CChildOptions options;
        // Passed to the child in every case; only full.txt's case sets a non-zero limit.
        options.fileSizeLimit = c.sizeLimit;
        // The FIFO case could block on open, so the child gets 10 seconds.
        options.timeoutSeconds = 10;
        // links and links/sub hold a.lnk, site.url, net.lnk and the 20 broken links, giving the
        // "Found 23 files in 2 directories" expected below.
        const CChildRun r = Cli({"/c", "/d", "/p" + U(Win("links")), "/o" + c.output}, options);
        EXPECT_FALSE(r.timedOut) << c.output;
        EXPECT_EQ(r.status, 2) << c.output << r.err;
        // Exactly one copy of the name with its reason: the failure is not repeated for every line
        // the run tried to write.
        EXPECT_EQ(Count(r.err, "The output file \"" + c.output + "\" " + c.message), 1u) << r.err;
        // The run itself went on: its lines are all on standard output.
        EXPECT_NE(r.out.find("Found 23 files in 2 directories"), std::string::npos) << c.output;
    }
    // The locked file keeps its six bytes; the child did not truncate it before giving up.
    EXPECT_EQ(ReadHostFile(m_dir.HostPath("out/locked.txt")), std::vector<std::uint8_t>({'k', 'e', 'p', 't', '\r', '\n'}));
    close(locked);
    const auto full = ReadHostFile(m_dir.HostPath("out/full.txt"));
    ASSERT_FALSE(full.empty());
    EXPECT_LE(full.size(), 300u);
    // The last two bytes are CR LF, so writing stopped at a line end within the 300-byte limit.
    EXPECT_EQ(std::string(full.end() - 2, full.end()), "\r\n");

    if (!CanDropPrivileges())
        GTEST_SKIP() << "an output file without write permission needs a run as root that drops privileges";
    // Root and out are opened so the dropped user reaches theirs.txt. There it may read but not
    // write, and the fixture's profile is made readable to it.
    fs::permissions(m_dir.HostPath(""), fs::perms::all);
    fs::permissions(m_dir.HostPath("out"), fs::perms::all);
    m_dir.WriteFile("out/theirs.txt", std::string("theirs\r\n"));
    fs::permissions(m_dir.HostPath("out/theirs.txt"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    fs::permissions(m_dir.HostPath("profile.conf"), fs::perms::owner_all | fs::perms::others_read);
    CChildOptions nobody;
    nobody.unprivileged = true;
    const CChildRun r = Cli({"/c", "/d", "/p" + U(Win("links")), "/o" + m_dir.HostPath("out/theirs.txt")}, nobody);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(Count(r.err, "could not be opened: Access is denied."), 1u) << r.err;
    // "theirs\r\n" is 8 bytes: the refused run left the file at its old size.
    EXPECT_EQ(ReadHostFile(m_dir.HostPath("out/theirs.txt")).size(), 8u);
}

// A folder that cannot be searched gets a "Could not search" heading and its reason, and the run
// exits 2. No such run ever says that all shortcuts are valid.
TEST_F(CliTrustTest, WhatCouldNotBeSearchedIsSaidAndNeverCalledValid)
{
    // A name of 300 letters, used to make a path that is too long.
    const std::string tooLong = U(Win(std::string(300, 'a')));
    struct Case {
        std::string path;
        std::string heading;
        const char* reason;
    };
    // In the semicolon list, only the missing second folder gets a heading; the readable first one
    // is searched as usual. A file path given as the folder is reported as a path that cannot be
    // found.
    const Case cases[] = {
        {U(Win("nonexistent")), U(Win("nonexistent")) + "\\", "The system cannot find the path specified."},
        {"Q:\\Links", "Q:\\Links\\", "The system cannot find the drive specified."},
        {"\\\\NOSUCHSERVER", "\\\\NOSUCHSERVER\\", "The network path was not found."},
        {tooLong, tooLong + "\\", "The filename or extension is too long."},
        {U(Win("links")) + ";" + U(Win("gone")), U(Win("gone")) + "\\", "The system cannot find the path specified."},
        {U(Win("apps/app.exe")), U(Win("apps/app.exe")) + "\\", "The system cannot find the path specified."},
    };
    for (const Case& c : cases) {
        const CChildRun r = Cli({"/c", "/p" + c.path});
        EXPECT_EQ(r.status, 2) << c.path << r.err;
        // The heading is the path with a trailing backslash, and the reason follows on its own
        // line.
        EXPECT_NE(r.out.find("Could not search : " + c.heading + "\n" + c.reason + "\n"), std::string::npos)
            << c.path << "\n" << r.out;
        EXPECT_EQ(r.out.find("All shortcuts are valid"), std::string::npos) << r.out;
    }
    // A search says it too: "not found in any shortcuts" would claim it looked.
    const CChildRun search = Cli({"/sX", "/p" + U(Win("nonexistent"))});
    // A search over a missing folder exits 2 as well.
    EXPECT_EQ(search.status, 2);
    // "Text not found" would claim the folder was looked through.
    EXPECT_EQ(search.out.find("Text not found"), std::string::npos) << search.out;

    if (!CanDropPrivileges())
        GTEST_SKIP() << "unreadable folders need a run as root that drops to an unprivileged user";
    // Every folder and file the dropped user needs is opened up, so that private, made owner-only
    // below, is the one thing it cannot read.
    fs::permissions(m_dir.HostPath(""), fs::perms::all);
    fs::permissions(m_dir.HostPath("profile.conf"), fs::perms::owner_all | fs::perms::others_read);
    for (const char* d : {"tree", "tree/links", "tree/links/sub", "tree/apps"})
        fs::permissions(m_dir.HostPath(d), fs::perms::all);
    for (const char* f : {"tree/links/a.lnk", "tree/links/site.url", "tree/links/sub/net.lnk", "tree/apps/app.exe"})
        fs::permissions(m_dir.HostPath(f), fs::perms::owner_all | fs::perms::others_read);
    m_dir.MakeDir("tree/links/private");
    m_dir.WriteFile("tree/links/private/hidden.lnk", std::string("x"));
    // Owner-only: the dropped user can neither list the folder nor reach hidden.lnk.
    fs::permissions(m_dir.HostPath("tree/links/private"), fs::perms::owner_all);
    CChildOptions nobody;
    nobody.unprivileged = true;

    // The start folder itself: nothing was searched.
    const CChildRun start = Cli({"/c", "/p" + U(Win("links/private"))}, nobody);
    // When the start folder itself is unreadable, nothing was searched, so the run exits 2.
    EXPECT_EQ(start.status, 2) << start.err;
    EXPECT_NE(start.out.find("Could not search : " + U(Win("links/private")) + "\\\nAccess is denied.\n"),
              std::string::npos) << start.out;
    EXPECT_EQ(start.out.find("All shortcuts are valid"), std::string::npos);

    // Below a walked folder: a line for it, and the rest is searched.
    const CChildRun below = Cli({"/c", "/d", "/p" + U(Win("links"))}, nobody);
    // Exit 1 here rather than 2: the walk reported private and went on with the rest of links.
    EXPECT_EQ(below.status, 1) << below.err;
    EXPECT_NE(below.out.find("Could not search : " + U(Win("links/private")) + "\\\nAccess is denied.\n"),
              std::string::npos) << below.out;
    // The 3 files are a.lnk, site.url and sub/net.lnk; hidden.lnk, inside private, is not among
    // them.
    EXPECT_NE(below.out.find("Found 3 files in 3 directories\n"), std::string::npos) << below.out;
    EXPECT_EQ(below.out.find("All shortcuts are valid"), std::string::npos);
}

} // namespace
