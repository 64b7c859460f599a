// quorvel-cli against a private Samba server, with no mount: a Check over SMB reports
// what a Check of the same files through a mapping reports; a Replace is taken back
// byte for byte with owner and mode kept; a link another client holds open is
// reported, not written; a wrong password is said once; targets on a share are found.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "clilinks.h"
#include "clirun.h"
#include "sambafixture.h"
#include "testutil.h"

namespace fs = std::filesystem;

namespace {

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Every file of a share's folder: name -> bytes.
std::map<std::string, std::vector<std::uint8_t>> Files(const std::string& dir)
{
    std::map<std::string, std::vector<std::uint8_t>> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file())
            out[e.path().filename().string()] = ReadHostFile(e.path().string());
    return out;
}

class SmbCli : public CSambaSuite {
protected:
    void SetUp() override
    {
        CSambaSuite::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_dir.WriteFile("profile.conf", std::string("[Flags]\nShow All=0\nPrompt on replace=0\nSearch_subdir=1\n"
                                                    "[Options]\nCheck before replace=0\n"));
        m_dir.MakeDir("links");
        CPathNamespace::Get().MapDrive(L'T', m_dir.Host());
    }
    void TearDown() override { CPathNamespace::Get().UnmapDrive(L'T'); }

    // The runner pointed at the private server; targets on servers that do not exist
    // are given up quickly.
    CRun Cli(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--smb-port", std::to_string(s_server->Port()), "--smb-timeout", "0.5"});
        return RunCli(m_dir, args);
    }
    static std::string Unc(const std::string& share, const std::string& rel = "")
    {
        std::string p = WideToUtf8(s_server->Unc(share));
        if (!rel.empty())
            p += "\\" + rel;
        return p;
    }

    CTempDir m_dir;
    CTempDir m_data;
    CScopedEnv m_env{"XDG_DATA_HOME", m_data.Host()};
};

TEST_F(SmbCli, ServerAloneIsWalkedShareByShareAndHiddenSharesAreNot)
{
    CRun r = Cli({"/c", "/d", "/p" + Unc("")});
    EXPECT_NE(r.out.find(Unc("guest", "lnk\\")), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(Unc("ro", "lnk\\")), std::string::npos);
    EXPECT_EQ(r.out.find("x$"), std::string::npos);
    EXPECT_EQ(r.out.find("IPC$"), std::string::npos);
    // The share a guest may not open is said, once.
    EXPECT_EQ(Count(r.out, "Could not search : " + Unc("user")), 1u) << r.out;
}

TEST_F(SmbCli, CheckOverSmbReportsWhatCheckThroughAMappingReports)
{
    const std::string path = "/p" + Unc("ro", "lnk");
    CRun overSmb = Cli({"/c", path});
    CRun mapped = Cli({"--map", Unc("ro") + "=" + s_server->ShareDir("ro"), "/c", path});
    EXPECT_EQ(overSmb.status, mapped.status);
    EXPECT_NE(overSmb.out.find("Found "), std::string::npos);
    EXPECT_EQ(overSmb.out, mapped.out);
}

TEST_F(SmbCli, ReplaceOverSmbThenUndoLeavesEveryFileAsItWasWithItsOwnerAndMode)
{
    const std::string dir = s_server->ShareDir("guest") + "/lnk";
    std::map<std::string, struct stat> before;
    for (const auto& e : fs::directory_iterator(dir)) {
        chown(e.path().c_str(), 4321, 4322);
        chmod(e.path().c_str(), 0664);
        stat(e.path().c_str(), &before[e.path().filename().string()]);
    }
    const auto original = Files(dir);
    CRun replace = Cli({"/sC:\\|https://", "/rQ:\\|ftp://", "/p" + Unc("guest", "lnk")});
    ASSERT_EQ(replace.status, 1) << replace.out << replace.err;
    int changed = 0;
    for (const auto& [name, bytes] : Files(dir))
        changed += bytes != original.at(name) ? 1 : 0;
    EXPECT_GT(changed, 20);

    CRun undo = Cli({"--undo"});
    EXPECT_EQ(undo.status, 0) << undo.out << undo.err;
    EXPECT_EQ(Files(dir), original);
    for (const auto& [name, st] : before) {
        struct stat now;
        ASSERT_EQ(stat((dir + "/" + name).c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, st.st_ino) << name;
        EXPECT_EQ(now.st_uid, 4321u) << name;
        EXPECT_EQ(now.st_gid, 4322u) << name;
        EXPECT_EQ(now.st_mode & 07777, 0664u) << name;
    }
}

TEST_F(SmbCli, TrackingSwitchOverSmbIsTakenBack)
{
    fs::create_directories(s_server->ShareDir("guest") + "/track");
    const std::string track = s_server->ShareDir("guest") + "/track";
    for (const std::string& file : CorpusFiles("lnk")) {
        const std::string copy = track + "/" + file.substr(file.rfind('/') + 1);
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
        fs::permissions(copy, fs::perms(0644));
    }
    const auto original = Files(track);
    CRun nonTracking = Cli({"/n", "/p" + Unc("guest", "track")});
    EXPECT_NE(nonTracking.out.find("Shortcut was made non-tracking"), std::string::npos) << nonTracking.out;
    EXPECT_NE(Files(track), original);
    CRun undo = Cli({"--undo"});
    EXPECT_EQ(undo.status, 0) << undo.out << undo.err;
    EXPECT_EQ(Files(track), original);
}

TEST_F(SmbCli, LinkHeldOpenByAnotherClientIsReportedNotWritten)
{
    const std::string dir = s_server->ShareDir("guest") + "/held";
    fs::create_directories(dir);
    ASSERT_TRUE(SaveTestLink(L"T:\\a.lnk", L"C:\\Apps\\tool.exe", L""));
    ASSERT_TRUE(SaveTestLink(L"T:\\b.lnk", L"C:\\Apps\\tool.exe", L""));
    fs::copy_file(m_dir.HostPath("a.lnk"), dir + "/a.lnk", fs::copy_options::overwrite_existing);
    fs::copy_file(m_dir.HostPath("b.lnk"), dir + "/b.lnk", fs::copy_options::overwrite_existing);
    const auto original = Files(dir);
    ASSERT_TRUE(s_server->HoldOpen("guest", "held/a.lnk"));
    CRun replace = Cli({"/sC:\\Apps", "/rD:\\Tools", "/p" + Unc("guest", "held")});
    s_server->Release();
    // Read, but not saved: the write is refused before a byte goes out.
    EXPECT_EQ(replace.status, 2) << replace.out;
    EXPECT_NE(replace.out.find("Shortcut could not be saved: The process cannot access the file because it is being "
                               "used by another process."),
              std::string::npos)
        << replace.out;
    const auto after = Files(dir);
    EXPECT_EQ(after.at("a.lnk"), original.at("a.lnk"));
    EXPECT_NE(after.at("b.lnk"), original.at("b.lnk"));
}

// A dry run over SMB says what the run then does, writable share or read-only one,
// and leaves the files alone.
TEST_F(SmbCli, DryRunOverSmbSaysWhatTheRunDoesAndWritesNothing)
{
    ASSERT_TRUE(SaveTestLink(L"T:\\a.lnk", L"C:\\Apps\\tool.exe", L""));
    for (const std::string share : {"guest", "ro"}) {
        SCOPED_TRACE(share);
        const std::string dir = s_server->ShareDir(share) + "/dry";
        fs::create_directories(dir);
        fs::copy_file(m_dir.HostPath("a.lnk"), dir + "/a.lnk", fs::copy_options::overwrite_existing);
        const auto original = Files(dir);
        const std::vector<std::string> replace{"/sC:\\Apps", "/rD:\\Tools", "/p" + Unc(share, "dry")};
        std::vector<std::string> dry = replace;
        dry.insert(dry.begin(), "--dry-run");
        CRun d = Cli(dry);
        EXPECT_EQ(Files(dir), original);
        CRun real = Cli(replace);
        EXPECT_EQ(d.out, real.out);
        EXPECT_EQ(d.status, real.status);
        EXPECT_EQ(real.out.find("Shortcut could not be saved: Access is denied.") != std::string::npos, share == "ro")
            << real.out;
        EXPECT_EQ(Files(dir) != original, share == "guest");
    }
}

TEST_F(SmbCli, WrongPasswordIsOneLineAndNothingIsWritten)
{
    const std::string dir = s_server->ShareDir("user") + "/lnk";
    const auto original = Files(dir);
    m_dir.WriteFile("creds", "username = " + s_server->User() + "\npassword = wrong\n");
    chmod(m_dir.HostPath("creds").c_str(), 0600);
    // Links here whose targets are on the refused share, and the share itself.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(SaveTestLink(L"T:\\links\\l" + std::to_wstring(i) + L".lnk",
                                 s_server->Unc("user") + L"\\lnk\\tool" + std::to_wstring(i) + L".exe", L""));
    CRun check = Cli({"--credentials", m_dir.HostPath("creds"), "/c", "/pT:\\links;" + Unc("user", "lnk")});
    EXPECT_EQ(Count(check.out, "The user name or password is incorrect."), 1u) << check.out;
    EXPECT_EQ(check.out.find("wrong"), std::string::npos);
    CRun replace = Cli({"--credentials", m_dir.HostPath("creds"), "/sC:\\", "/rQ:\\", "/p" + Unc("user", "lnk")});
    EXPECT_EQ(replace.status, 2);
    EXPECT_EQ(Count(replace.out, "The user name or password is incorrect."), 1u) << replace.out;
    EXPECT_EQ(Files(dir), original);

    // Others may read the file: refused before anything runs.
    chmod(m_dir.HostPath("creds").c_str(), 0644);
    CRun refused = Cli({"--credentials", m_dir.HostPath("creds"), "/c", "/p" + Unc("user", "lnk")});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("chmod 600"), std::string::npos) << refused.err;

    m_dir.WriteFile("creds", "username = " + s_server->User() + "\npassword = " + CSambaServer::kPassword + "\n");
    chmod(m_dir.HostPath("creds").c_str(), 0600);
    CRun right = Cli({"--credentials", m_dir.HostPath("creds"), "/c", "/p" + Unc("user", "lnk")});
    EXPECT_EQ(right.out.find("Could not search : " + Unc("user")), std::string::npos) << right.out;
    EXPECT_NE(right.out.find("Found "), std::string::npos);
}

TEST_F(SmbCli, TargetOnAShareIsFoundAndAMissingOneReported)
{
    const std::string name = fs::directory_iterator(s_server->ShareDir("ro") + "/lnk")->path().filename().string();
    ASSERT_TRUE(SaveTestLink(L"T:\\links\\there.lnk", s_server->Unc("ro") + L"\\lnk\\" + Utf8ToWide(name), L""));
    ASSERT_TRUE(SaveTestLink(L"T:\\links\\gone.lnk", s_server->Unc("ro") + L"\\lnk\\missing.exe", L""));
    CRun r = Cli({"/c", "/pT:\\links"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Target not found: " + Unc("ro", "lnk\\missing.exe")), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("there.lnk"), std::string::npos) << r.out;
}

} // namespace

namespace {

// A server of its own, stopped while a Replace over one of its shares is under way:
// the files after it get their lines, each file holds its old bytes or its new ones
// whole, and the run ends.
TEST(SmbCliServerGone, ServerStoppedMidRunLeavesEveryFileWholeAndTheRunEnds)
{
    if (const std::string why = CSambaServer::Unavailable(); !why.empty())
        GTEST_SKIP() << why;
    if (CorpusDir("lnk").empty())
        GTEST_SKIP() << "the sample corpus is absent";
    CTempDir dir;
    CTempDir data;
    CScopedEnv env{"XDG_DATA_HOME", data.Host()};
    dir.WriteFile("profile.conf", std::string("[Flags]\nShow All=0\nPrompt on replace=0\n"
                                              "[Options]\nCheck before replace=0\n"));
    CSambaServer server;
    std::string error;
    ASSERT_TRUE(server.Start(error, false)) << error;
    // Enough links that the run is still going when the server goes.
    const std::string share = server.ShareDir("guest") + "/many";
    fs::create_directories(share);
    dir.MakeDir("expect");
    for (const char* copy : {"a_", "b_", "c_", "d_"})
        for (const std::string& file : CorpusFiles("lnk")) {
            const std::string name = copy + file.substr(file.rfind('/') + 1);
            fs::copy_file(file, share + "/" + name);
            fs::copy_file(file, dir.HostPath("expect/" + name));
            fs::permissions(share + "/" + name, fs::perms(0644));
            fs::permissions(dir.HostPath("expect/" + name), fs::perms(0644));
        }
    const std::map<std::string, std::vector<std::uint8_t>> original = Files(share);
    const std::vector<std::string> replace{"/sC:\\|https://", "/rQ:\\|ftp://"};
    // What the run makes of each file, from the same files on a local folder.
    std::vector<std::string> local = replace;
    local.push_back("/pT:\\expect");
    RunCli(dir, local);
    const std::map<std::string, std::vector<std::uint8_t>> expected = Files(dir.HostPath("expect"));

    std::atomic<bool> ended{false};
    CRun run;
    std::vector<std::string> args{"--smb-port", std::to_string(server.Port()), "--smb-timeout", "1"};
    args.insert(args.end(), replace.begin(), replace.end());
    args.push_back("/p" + WideToUtf8(server.Unc("guest")) + "\\many");
    std::thread cli([&] {
        run = RunCli(dir, args);
        ended = true;
    });
    // The server goes as soon as the first file changed.
    bool stopped = false;
    for (int i = 0; i < 60000 && !ended && !stopped; ++i) {
        for (const auto& [name, bytes] : Files(share))
            if (bytes != original.at(name)) {
                server.Stop();
                stopped = true;
                break;
            }
        if (!stopped)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    cli.join();
    if (!stopped)
        GTEST_SKIP() << "the run was over before the server could be stopped";

    int changed = 0, unchanged = 0;
    for (const auto& [name, bytes] : Files(share)) {
        const std::vector<std::uint8_t>& was = original.at(name);
        const std::vector<std::uint8_t>& want = expected.at(name);
        const bool old = bytes == was, made = bytes == want;
        // The one state in between: a link that got shorter, its new bytes written and
        // the server gone before it was cut to their length (the old tail still behind
        // them; the journal holds the original).
        const bool uncut = want.size() < was.size() && bytes.size() == was.size() &&
                           std::equal(want.begin(), want.end(), bytes.begin()) &&
                           std::equal(was.begin() + static_cast<std::ptrdiff_t>(want.size()), was.end(),
                                      bytes.begin() + static_cast<std::ptrdiff_t>(want.size()));
        EXPECT_TRUE(old || made || uncut) << name << " holds neither its old bytes nor its new ones";
        changed += made && !old ? 1 : 0;
        unchanged += old && !made ? 1 : 0;
    }
    EXPECT_GT(changed, 0);
    EXPECT_GT(unchanged, 0) << "the server was stopped after the run had written every file";
    EXPECT_EQ(Count(run.out, "Could not search : " + WideToUtf8(server.Unc())), 1u) << run.out;
    EXPECT_NE(run.out.find("The specified network name is no longer available."), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Found " + std::to_string(original.size()) + " files in 1 directories"), std::string::npos)
        << run.out;
}

} // namespace
