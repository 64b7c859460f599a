// quorvel-cli says what it did not do: a report file never goes over a shortcut, a
// file the walk passes over or a setting it does not take gets a line of its own, and
// a change that was not made ends the run with status 2 and its real reason.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "clilinks.h"
#include "childproc.h"
#include "platform/wstrings.h"
#include "testutil.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::vector<std::uint8_t>> Snapshot(const std::string& root)
{
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && !entry.is_symlink() && entry.file_size() < (1u << 20))
            files[entry.path().string()] = ReadHostFile(entry.path().string());
    return files;
}

const char kUrl[] = "[InternetShortcut]\r\nURL=http://apps.example/\r\n";

class CliReasonsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir.MakeDir("tree/links/sub");
        m_dir.MakeDir("tree/apps");
        m_dir.MakeDir("tree/other");
        m_dir.MakeDir("data");
        m_dir.WriteFile("tree/apps/app.exe", std::string("MZ"));
        CPathNamespace::Get().MapDrive(L'T', m_dir.HostPath("tree"));
        Link("links/a.lnk", Win("apps/app.exe"));
        m_dir.WriteFile("tree/links/site.url", std::string(kUrl));
        Profile("");
        CPathNamespace::Get().InvalidateCache();
    }
    void TearDown() override { CPathNamespace::Get().UnmapDrive(L'T'); }

    void Profile(const std::string& more)
    {
        m_dir.WriteFile("profile.conf", "[Flags]\nShow All=0\nPrompt on replace=0\nSearch_subdir=1\n"
                                        "[Options]\nCheck before replace=0\n" + more);
    }
    static std::string U(const std::wstring& w) { return WideToUtf8(w); }
    static std::wstring Win(const std::string& rel) { return TestDrivePath(rel); }
    void Link(const std::string& rel, const std::wstring& target)
    {
        ASSERT_TRUE(SaveTestLink(Win(rel), target, L"")) << rel;
    }
    CChildRun Cli(const std::vector<std::string>& args, CChildOptions options = {})
    {
        std::vector<std::string> all = {"--profile", m_dir.HostPath("profile.conf"), "--map",
                                        "T:=" + m_dir.HostPath("tree")};
        all.insert(all.end(), args.begin(), args.end());
        options.env.push_back("XDG_DATA_HOME=" + m_dir.HostPath("data"));
        return RunChild(QV_CLI_PATH, all, options);
    }
    // The tree and the journal's folder are the unprivileged user's, as a user's own
    // files are.
    bool GiveTreeAway()
    {
        if (!CanDropPrivileges())
            return false;
        fs::permissions(m_dir.Host(), fs::perms::all);
        for (const auto& entry : fs::recursive_directory_iterator(m_dir.Host()))
            if (!entry.is_symlink() && lchown(entry.path().c_str(), kUnprivilegedId, kUnprivilegedId) != 0)
                return false;
        return lchown(m_dir.HostPath("data").c_str(), kUnprivilegedId, kUnprivilegedId) == 0;
    }

    CTempDir m_dir;
};

// The output file named over a shortcut of the run, or over any file that is a
// shortcut by its content: refused by name with status 2, the file byte for byte as
// it was.  A report the run wrote before is written again.
TEST_F(CliReasonsTest, AReportIsNeverWrittenOverAShortcut)
{
    m_dir.WriteFile("tree/links/damaged.lnk", std::string("no header at all"));
    m_dir.WriteFile("tree/other/b.url", std::string(kUrl));
    m_dir.WriteFile("tree/other/report.txt", std::string("Found 0 files in 1 directories\r\n"));
    fs::copy_file(m_dir.HostPath("tree/links/a.lnk"), m_dir.HostPath("tree/other/disguised.txt"));
    CChildOptions options;
    options.unprivileged = GiveTreeAway();

    struct Case {
        std::string output;
        const char* message;  // empty: written
    } const cases[] = {
        {"links/a.lnk", "is one of the shortcuts of this run; no report is written over it."},
        {"links/damaged.lnk", "is one of the shortcuts of this run; no report is written over it."},
        {"links/site.url", "is one of the shortcuts of this run; no report is written over it."},
        {"other/b.url", "is a shortcut, not a report; no report is written over it."},
        {"other/disguised.txt", "is a shortcut, not a report; no report is written over it."},
        {"other/report.txt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const auto before = Snapshot(m_dir.HostPath("tree"));
        for (const std::string& form : {U(Win(c.output)), m_dir.HostPath("tree/" + c.output)}) {
            const CChildRun r = Cli({"/c", "/p" + U(Win("links")), "/o" + form}, options);
            if (*c.message) {
                EXPECT_EQ(r.status, 2) << r.err;
                EXPECT_NE(r.err.find("could not be opened: The file " + std::string(c.message)), std::string::npos)
                    << r.err;
                EXPECT_EQ(Snapshot(m_dir.HostPath("tree")), before);
            } else {
                EXPECT_EQ(r.status, 1) << r.err;  // the damaged link is reported
                const auto report = m_dir.ReadFile("tree/" + c.output);
                EXPECT_NE(std::string(report.begin(), report.end()).find("damaged.lnk"), std::string::npos);
            }
        }
    }
}

// What the walk passes over or a setting it does not take is a line of its own, never
// covered by "All shortcuts are valid".
TEST_F(CliReasonsTest, SkippedFilesAndRefusedSettingsAreSaidAndNoValidClaimCoversThem)
{
    struct Case {
        const char* name;
        std::string setup;    // what the folder "case" holds besides nothing
        std::string profile;  // more profile text
        std::vector<std::string> lines;
    } const cases[] = {
        {"a name holding a backslash", "back\\slash.lnk", "",
         {"Not searched: \"back\\slash.lnk\" in T:\\case\\ (a name holding a backslash cannot be part of a Windows "
          "path)"}},
        {"an Internet shortcut far too large", "big.url", "",
         {"big.url", "The file is far too large to be a shortcut; it was not read."}},
        {"a depth that is none", "sub/broken.lnk", "[Settings]\nDirectory Depth=-1\n",
         {"The setting \"Directory Depth\" (-1) is not a depth: 0 searches every level, a positive number that "
          "many; every level was searched.",
          "T:\\case\\sub\\broken.lnk", "Target not found: T:\\gone\\app.exe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_dir.HostPath("tree/case"));
        m_dir.MakeDir("tree/case/sub");
        Profile(c.profile);
        if (c.setup == "big.url") {
            std::string big = kUrl;
            big.resize(5u << 20, ' ');
            m_dir.WriteFile("tree/case/big.url", big);
        } else if (c.setup == "sub/broken.lnk") {
            Link("case/sub/broken.lnk", Win("gone/app.exe"));
        } else {
            Link("links/broken.lnk", Win("gone/app.exe"));
            fs::rename(m_dir.HostPath("tree/links/broken.lnk"), m_dir.HostPath("tree/case/" + c.setup));
        }
        CPathNamespace::Get().InvalidateCache();
        const CChildRun r = Cli({"/c", "/d", "/p" + U(Win("case"))});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        for (const std::string& line : c.lines) {
            EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
        }
        EXPECT_EQ(r.out.find("valid"), std::string::npos) << r.out;
    }
}

// A link someone else keeps locked is a change not made: status 2 in every writing
// mode, and the reason is the lock.  A huge sparse file is named too large; without
// a journal folder the message says so.
TEST_F(CliReasonsTest, ChangesNotMadeEndWithStatus2AndTheirRealReason)
{
    const auto before = Snapshot(m_dir.HostPath("tree"));
    {
        const int a = open(m_dir.HostPath("tree/links/a.lnk").c_str(), O_RDONLY | O_CLOEXEC);
        const int url = open(m_dir.HostPath("tree/links/site.url").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(a, 0);
        ASSERT_GE(url, 0);
        ASSERT_EQ(flock(a, LOCK_EX), 0);
        ASSERT_EQ(flock(url, LOCK_EX), 0);
        const std::string locked = "The process cannot access the file because it is being used by another process.";
        struct Case {
            std::vector<std::string> args;
            std::vector<std::string> lines;  // on standard output, or standard error for the shortcut mode
        } const cases[] = {
            {{"/s" + U(Win("apps")) + "|apps.example", "/r" + U(Win("other")) + "|new.example", "/p" + U(Win("links"))},
             {"Shortcut could not be saved: " + locked}},
            {{"/n", "/p" + U(Win("links"))}, {"A sharing violation occurred while accessing the file: "}},
            {{"/t", "/p" + U(Win("links"))}, {"A sharing violation occurred while accessing the file: "}},
            {{U(Win("links/a.lnk")), U(Win("other"))},
             {"quorvel-cli: the shortcut could not be saved: another process keeps it locked (" + locked + ")"}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.args.front());
            const CChildRun r = Cli(c.args);
            EXPECT_EQ(r.status, 2) << r.out << r.err;
            for (const std::string& line : c.lines) {
                EXPECT_NE((r.out + r.err).find(line), std::string::npos) << line << "\n" << r.out << r.err;
            }
        }
        close(a);
        close(url);
    }
    EXPECT_EQ(Snapshot(m_dir.HostPath("tree")), before);

    // 20 GB, of which nothing is on the disk.
    const int huge = open(m_dir.HostPath("tree/other/huge.lnk").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(huge, 0);
    ASSERT_EQ(ftruncate(huge, 20LL << 30), 0);
    close(huge);
    const std::string tooLarge = "The file is far too large to be a shortcut; it was not read.";
    CChildRun r = Cli({"--info", U(Win("other/huge.lnk"))});
    EXPECT_NE(r.out.find("status:         " + tooLarge), std::string::npos) << r.out;
    r = Cli({"/c", "/p" + U(Win("other"))});
    EXPECT_NE(r.out.find(tooLarge), std::string::npos) << r.out;
    r = Cli({U(Win("other/huge.lnk")), U(Win("apps"))});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("could not be saved: " + tooLarge), std::string::npos) << r.err;
    fs::remove(m_dir.HostPath("tree/other/huge.lnk"));

    // No folder for the journal: every change is refused, and the reason is the journal.
    CChildOptions homeless;
    homeless.env = {"HOME=", "XDG_DATA_HOME="};
    std::vector<std::string> args = {"--profile", m_dir.HostPath("profile.conf"), "--map",
                                     "T:=" + m_dir.HostPath("tree"), "/s" + U(Win("apps")), "/r" + U(Win("other")),
                                     "/p" + U(Win("links"))};
    r = RunChild(QV_CLI_PATH, args, homeless);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.out.find("Shortcut could not be saved: The run journal has no folder: neither XDG_DATA_HOME nor "
                         "HOME names an absolute folder"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(Snapshot(m_dir.HostPath("tree")), before);
}

} // namespace
