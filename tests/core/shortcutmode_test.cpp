// The command-line shortcut mode: "link target [arguments]".
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "app/shortcutmode.h"
#include "platform/wstrings.h"
#include "linkfixture.h"
#include "shortcut/shortcut.h"

namespace {

// Before each test, places two "MZ" programs, one under a folder with a space, and an empty Links
// folder.
class ShortcutModeTest : public CLinkTree {
protected:
    void SetUp() override
    {
        CLinkTree::SetUp();
        MakeFile("Windows/notepad.exe", "MZ");
        MakeFile("Apps/My Editor/edit.exe", "MZ");
        MakeDir("Links");
    }
    struct stat Stat(const std::string& rel) const
    {
        // If stat fails, the zero-initialised struct is returned.
        struct stat st {};
        stat(m_dir.HostPath(rel).c_str(), &st);
        return st;
    }
};

} // namespace

TEST_F(ShortcutModeTest, CreatesRetargetsAndLeavesAnUnchangedLinkAlone)
{
    const std::wstring link = Win("Links/Editor.lnk");
    // The result converts to true when the command line was handled.
    ASSERT_TRUE(RunShortcutMode(link + L" " + Win("Windows/notepad.exe")));
    {
        CShortcut back(link, true);
        EXPECT_EQ(back.m_strTarget, Win("Windows/notepad.exe"));
        EXPECT_EQ(back.m_strArguments, L"");
    }

    // The same command again: nothing differs, so the file is not touched at all.
    const std::vector<std::uint8_t> bytes = m_dir.ReadFile("Links/Editor.lnk");
    struct stat before = Stat("Links/Editor.lnk");
    // Extra leading and inner spaces are parsed the same way. Because nothing differs, the bytes,
    // inode and both parts of the modification time stay the same.
    ASSERT_TRUE(RunShortcutMode(L"  " + link + L"   " + Win("Windows/notepad.exe")));
    struct stat after = Stat("Links/Editor.lnk");
    EXPECT_EQ(m_dir.ReadFile("Links/Editor.lnk"), bytes);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    // A quoted target with spaces and quoted arguments with an escaped quote.
    const std::wstring editor = Win("Apps/My Editor/edit.exe");
    // In the command line, \\\" becomes a backslash before a quote, which the parser turns into a
    // literal quote inside the quoted arguments.
    ASSERT_TRUE(RunShortcutMode(L"\"" + link + L"\" \"" + editor + L"\" \"-open \\\"a b.txt\\\"\""));
    CShortcut back(link, true);
    EXPECT_EQ(back.m_strTarget, editor);
    EXPECT_EQ(back.m_strArguments, L"-open \"a b.txt\"");

    // Arguments left off clear them.
    ASSERT_TRUE(RunShortcutMode(L"\"" + link + L"\" \"" + editor + L"\""));
    EXPECT_EQ(CShortcut(link, true).m_strArguments, L"");
}

TEST_F(ShortcutModeTest, KeepsEverythingElseOfAnExistingLink)
{
    // The link already has a working folder and a description. The command names only a target and
    // arguments.
    MakeLink("Links/App.lnk", {Win("Windows/notepad.exe"), Win("Apps"), L"-a", L"", 0, L"Kept description"});
    ASSERT_TRUE(RunShortcutMode(Win("Links/App.lnk") + L" \"" + Win("Apps/My Editor/edit.exe") + L"\" -a"));
    CShortcut back(Win("Links/App.lnk"), true);
    EXPECT_EQ(back.m_strTarget, Win("Apps/My Editor/edit.exe"));
    EXPECT_EQ(back.m_strWorkDir, Win("Apps"));
    EXPECT_EQ(back.m_strDescription, L"Kept description");
    EXPECT_EQ(back.m_strArguments, L"-a");
}

TEST_F(ShortcutModeTest, OtherCommandLinesAreNotForIt)
{
    const std::wstring notepad = Win("Windows/notepad.exe");
    // None of these run the mode. They are an empty line, blanks only, a link with no target, a
    // non-link name with a missing target, option switches, and an empty quoted link name.
    const std::wstring cases[] = {
        L"",
        L"   ",
        Win("Links/x.lnk"),
        Win("Links/x.txt") + L" " + Win("Windows/missing.exe"),
        L"/cdq /p\"" + Win("Links") + L"\"",
        L"/s" + notepad + L" /r" + notepad,
        L"\"\" " + notepad,
    };
    for (const std::wstring& cmd : cases) {
        EXPECT_FALSE(RunShortcutMode(cmd)) << std::string(cmd.begin(), cmd.end());
    }
    // The lone link name above must not have created the file.
    EXPECT_FALSE(m_dir.Exists("Links/x.lnk"));

    // An option with its value after a space, followed by an existing folder in host
    // form: the option is no link file name under the host root.
    const std::wstring folder = Utf8ToWide(m_dir.HostPath("Links"));
    EXPECT_FALSE(RunShortcutMode(L"/oqv-option-test.txt \"" + folder + L"\""));
    struct stat st;
    // A nonzero stat result means no file of that name was created at the host root.
    EXPECT_NE(stat("/oqv-option-test.txt", &st), 0);
}

TEST_F(ShortcutModeTest, HostAndRelativePathsAreAccepted)
{
    const std::string hostLink = m_dir.HostPath("Links/Host.lnk");
    const std::string hostTarget = m_dir.HostPath("Windows/notepad.exe");
    // Host-form paths are converted, so the link reads back with Windows-form paths.
    ASSERT_TRUE(RunShortcutMode(std::wstring(hostLink.begin(), hostLink.end()) + L" " +
                                std::wstring(hostTarget.begin(), hostTarget.end())));
    EXPECT_EQ(CShortcut(Win("Links/Host.lnk"), true).m_strTarget, Win("Windows/notepad.exe"));

    char old[4096];
    ASSERT_TRUE(getcwd(old, sizeof old));
    ASSERT_EQ(chdir(m_dir.HostPath("Links").c_str()), 0);
    // The result is kept and the old folder restored before asserting, so a failure cannot leave
    // the process in the Links folder.
    const bool done = static_cast<bool>(RunShortcutMode(L"Rel.lnk ..\\Windows\\notepad.exe"));
    ASSERT_EQ(chdir(old), 0);
    ASSERT_TRUE(done);
    CShortcut back(Win("Links/Rel.lnk"), true);
    EXPECT_EQ(back.m_strTarget, Win("Windows/notepad.exe"));
}

TEST_F(ShortcutModeTest, NeverOverwritesAFileThatIsNotALink)
{
    MakeFile("Links/notes.txt", "my notes");
    // Reported as handled, yet the file's content is kept.
    EXPECT_TRUE(RunShortcutMode(Win("Links/notes.txt") + L" " + Win("Windows/notepad.exe")));
    std::vector<std::uint8_t> now = m_dir.ReadFile("Links/notes.txt");
    EXPECT_EQ(std::string(now.begin(), now.end()), "my notes");
}

TEST_F(ShortcutModeTest, ALinkFileWhoseTargetIsMissingIsRefusedWithAMessage)
{
    MakeFile("Links/kept.lnk", "not touched");
    const std::string hostLink = m_dir.HostPath("Links/new.lnk");
    // Host and Windows forms, a .URL name, and an existing file that is not a link. In each case
    // the target is missing.
    const std::wstring cases[] = {
        Utf8ToWide(hostLink) + L" /nonexistent/thing",
        Win("Links/new.lnk") + L" " + Win("Windows/missing.exe"),
        Win("Links/NEW.URL") + L" /n",
        Win("Links/kept.lnk") + L" /nonexistent/thing \"-a\"",
    };
    for (const std::wstring& cmd : cases) {
        const CShortcutModeResult result = RunShortcutMode(cmd);
        EXPECT_EQ(result.m_eState, EShortcutMode::Refused) << WideToUtf8(cmd);
        EXPECT_NE(result.m_strMessage.find(L"does not exist"), std::wstring::npos) << WideToUtf8(result.m_strMessage);
    }
    // Refusal writes nothing: neither new name exists afterwards, and kept.lnk holds its old text.
    EXPECT_FALSE(m_dir.Exists("Links/new.lnk"));
    EXPECT_FALSE(m_dir.Exists("Links/NEW.URL"));
    std::vector<std::uint8_t> kept = m_dir.ReadFile("Links/kept.lnk");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "not touched");
}

TEST_F(ShortcutModeTest, ADryRunSaysWhatItWouldDoAndWritesNothing)
{
    const std::wstring link = Win("Links/Editor.lnk");
    const std::wstring notepad = Win("Windows/notepad.exe");
    // The second argument true asks for a dry run, which reports Done and a message while creating
    // nothing.
    CShortcutModeResult made = RunShortcutMode(link + L" " + notepad, true);
    EXPECT_EQ(made.m_eState, EShortcutMode::Done);
    EXPECT_EQ(made.m_strMessage, L"Would create \"" + link + L"\" with the target \"" + notepad +
                                     L"\" and the arguments \"\".");
    EXPECT_FALSE(m_dir.Exists("Links/Editor.lnk"));

    ASSERT_TRUE(RunShortcutMode(link + L" " + notepad));
    const std::vector<std::uint8_t> bytes = m_dir.ReadFile("Links/Editor.lnk");
    const struct stat before = Stat("Links/Editor.lnk");
    CShortcutModeResult changed = RunShortcutMode(link + L" " + notepad + L" -x", true);
    // rfind with position 0 succeeds only at the start, so this checks that the message begins
    // with the prefix.
    EXPECT_EQ(changed.m_strMessage.rfind(L"Would change \"" + link + L"\"", 0), 0u) << WideToUtf8(changed.m_strMessage);
    CShortcutModeResult same = RunShortcutMode(link + L" " + notepad, true);
    EXPECT_EQ(same.m_strMessage, L"Nothing differs in \"" + link + L"\"; it would not be written.");
    // After the two dry runs, the file written by the real run is unchanged in bytes, inode and
    // modification time.
    const struct stat after = Stat("Links/Editor.lnk");
    EXPECT_EQ(m_dir.ReadFile("Links/Editor.lnk"), bytes);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// A file manager opens a shortcut with the program by naming it alone.
TEST_F(ShortcutModeTest, OneShortcutFileAloneIsOpenedNotRun)
{
    // ShortcutFileToOpen returns the Windows-form name for a single existing .lnk or .URL
    // argument, whether it is quoted or in host form. It returns empty for a missing file, another
    // extension, a second argument, a leading option, or an empty line.
    MakeFile("Links/a.lnk", "x");
    MakeFile("Links/b.URL", "x");
    MakeFile("Links/c.txt", "x");
    const std::wstring a = Win("Links/a.lnk");
    struct Case {
        std::wstring cmd, file;
    } cases[] = {
        {a, a},
        {L"\"" + a + L"\"", a},
        {Utf8ToWide(m_dir.HostPath("Links/a.lnk")), a},  // host form, as a file manager gives it
        {Win("Links/b.URL"), Win("Links/b.URL")},
        {Win("Links/missing.lnk"), L""},
        {Win("Links/c.txt"), L""},
        {a + L" " + Win("Windows/notepad.exe"), L""},  // the shortcut mode's edit
        {L"/c " + a, L""},
        {L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.file, ShortcutFileToOpen(c.cmd)) << std::string(c.cmd.begin(), c.cmd.end());
    }
}
