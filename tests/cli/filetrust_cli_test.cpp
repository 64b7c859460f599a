// The console runner where a file is not what it seems: names that are no UTF-8,
// pipes, and changes that cannot be written.  Its exit status must say what happened.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "childproc.h"
#include "platform/shelllink/shelllink.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "testutil.h"

namespace {

// Each test gets a fresh temporary folder with a profile. Every child run loads that profile
// through --profile, and the helpers build shortcuts inside the folder.
class FileTrustCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both replace settings are 0, so a replace run given this profile is not set up to ask
        // before it writes.
        m_dir.WriteFile("profile.conf", std::string("[Flags]\nPrompt on replace=0\n[Options]\nCheck before replace=0\n"));
    }

    void Link(const std::string& rel, const std::wstring& target)
    {
        CShellLink link;
        link.SetPath(target);
        // Save takes a path in the program's own namespace, so the host path of the temporary file
        // is converted first.
        const std::wstring path = CPathNamespace::Get().FromHost(m_dir.HostPath(rel));
        // A fatal assertion here ends only Link, not the calling test. The streamed name shows
        // which link failed.
        ASSERT_GE(link.Save(path, true), 0) << rel;
        // The cache is dropped after each save so that later lookups by the runner see the file
        // just written.
        CPathNamespace::Get().InvalidateCache();
    }

    CChildResult Cli(const std::vector<std::string>& args)
    {
        // The profile always comes right after the program path, and the caller's arguments follow
        // it.
        std::vector<std::string> argv = {QV_CLI_PATH, "--profile", m_dir.HostPath("profile.conf")};
        argv.insert(argv.end(), args.begin(), args.end());
        // A run that never ends is cut off after 20 seconds. The tests check r.finished to tell a
        // hang from an exit status.
        return RunProgram(argv, std::chrono::seconds(20));
    }

    CTempDir m_dir;
};

TEST_F(FileTrustCliTest, InfoShowsEachAwkwardNameItsOwnFile)
{
    m_dir.MakeDir("sub");
    // A shortcut with a different target sits outside sub. Each case must report its own target,
    // which would fail if an odd name were resolved to another file.
    Link("victim.lnk", L"C:\\outer.exe");
    Link("sub/\xC0\xAE\xC0\xAE\xC0\xAFvictim.lnk", L"C:\\inner.exe");
    Link("sub/x\xFF.lnk", L"C:\\ff.exe");
    Link("sub/x\xFE.lnk", L"C:\\fe.exe");
    const struct {
        std::string name;
        std::string target;
    } cases[] = {
        {"sub/\xC0\xAE\xC0\xAE\xC0\xAFvictim.lnk", "C:\\inner.exe"},
        {"sub/x\xFF.lnk", "C:\\ff.exe"},
        {"sub/x\xFE.lnk", "C:\\fe.exe"},
    };
    for (const auto& c : cases) {
        const CChildResult r = Cli({"--info", m_dir.HostPath(c.name)});
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.status, 0) << r.output;
        // The label is padded to a fixed width, so the expected text includes the exact spacing
        // and the newline.
        EXPECT_NE(r.output.find("  target:         " + c.target + "\n"), std::string::npos) << r.output;
        // The name is shown with its odd bytes escaped, never as raw bytes.
        EXPECT_EQ(r.output.find(c.name.substr(4)), std::string::npos) << r.output;
    }
}

TEST_F(FileTrustCliTest, PipesEndAtOnceWithAMessage)
{
    // Opening a FIFO for reading blocks until a writer appears. A runner that opened these blindly
    // would hang until the 20-second limit, and r.finished would then be false.
    ASSERT_EQ(0, mkfifo(m_dir.HostPath("pipe.lnk").c_str(), 0666));
    ASSERT_EQ(0, mkfifo(m_dir.HostPath("pipe.url").c_str(), 0666));
    ASSERT_EQ(0, mkfifo(m_dir.HostPath("pipe.srs").c_str(), 0666));
    for (const char* name : {"pipe.lnk", "pipe.url"}) {
        const CChildResult r = Cli({"--info", m_dir.HostPath(name)});
        ASSERT_TRUE(r.finished) << name << ": waited on the pipe";
        // --info ends with status 1 on an unreadable file. A script given with /f that cannot be
        // read ends with status 2.
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("The file cannot be accessed by the system."), std::string::npos) << r.output;
    }
    const CChildResult script = Cli({"/f" + m_dir.HostPath("pipe.srs")});
    ASSERT_TRUE(script.finished) << "waited on the script pipe";
    EXPECT_EQ(script.status, 2) << script.output;
    EXPECT_NE(script.output.find("could not be read"), std::string::npos) << script.output;
    struct stat st;
    // lstat does not follow links, so this confirms the pipe is still a FIFO and was not replaced
    // by a regular file.
    ASSERT_EQ(0, lstat(m_dir.HostPath("pipe.lnk").c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(FileTrustCliTest, AChangeThatCannotBeWrittenEndsWithStatus2)
{
    m_dir.MakeDir("links");
    Link("links/ro.lnk", L"C:\\OLD\\app.exe");
    Link("links/rw.lnk", L"C:\\OLD\\app.exe");
    // Mode 0444 makes the file read-only while rw.lnk stays writable, so one run sees both
    // outcomes.
    ASSERT_EQ(0, chmod(m_dir.HostPath("links/ro.lnk").c_str(), 0444));
    const auto before = ReadHostFile(m_dir.HostPath("links/ro.lnk"));
    // /p names the folder, /s the text searched for and /r its replacement.
    const CChildResult r = Cli({"/p" + m_dir.HostPath("links"), "/sC:\\OLD", "/rC:\\NEW"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, 2) << r.output;
    // The file name line is followed directly by its result line. The failed save must not hide
    // the successful change to rw.lnk, and the run's status must still be 2.
    const std::string roLine = "ro.lnk\nShortcut could not be saved: Access is denied.\n";
    EXPECT_NE(r.output.find(roLine), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("rw.lnk\nChanged target: C:\\NEW\\app.exe\n"), std::string::npos) << r.output;
    // The bytes of the read-only link are compared with those read before the run, to show no
    // partial write happened.
    EXPECT_EQ(ReadHostFile(m_dir.HostPath("links/ro.lnk")), before);
}

TEST_F(FileTrustCliTest, ShortcutModeSaysWhenItCouldNotSave)
{
    Link("ro.lnk", L"C:\\OLD\\app.exe");
    ASSERT_EQ(0, chmod(m_dir.HostPath("ro.lnk").c_str(), 0444));
    ASSERT_EQ(0, mkfifo(m_dir.HostPath("pipe.lnk").c_str(), 0666));
    const auto before = ReadHostFile(m_dir.HostPath("ro.lnk"));
    for (const char* name : {"ro.lnk", "pipe.lnk"}) {
        // Shortcut mode takes the link file and the profile as plain arguments. Both a read-only
        // file and a FIFO must end with status 2 and the "could not be saved" message.
        const CChildResult r = Cli({m_dir.HostPath(name), m_dir.HostPath("profile.conf")});
        ASSERT_TRUE(r.finished) << name;
        EXPECT_EQ(r.status, 2) << name << r.output;
        EXPECT_NE(r.output.find("could not be saved"), std::string::npos) << r.output;
    }
    EXPECT_EQ(ReadHostFile(m_dir.HostPath("ro.lnk")), before);
}

} // namespace
