/*
 * Runs EmptyRecentDocuments against a temporary Wine-style prefix and checks what it deletes, what
 * it asks, what it reports and what it leaves behind. The fixture maps drive letters in
 * CPathNamespace, writes user.reg, and records every ui callback into label, messages and
 * questions, with answer deciding each yes/no question. bIdle is passed by reference, and every
 * test expects it back at 1. Snapshot compares whole trees before and after a run, so a refusal or
 * a stopped run is shown to change nothing else. TearDown clears the message pump and the
 * environment overrides and restores the default path namespace, so no test leaks into the next.
 */
#include "mainwnd/recentcleaner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "app/messagepump.h"
#include "app/processinfo.h"
#include "journal/journalstore.h"
#include "journal/undo.h"
#include "platform/environment.h"
#include "platform/winpath.h"
#include "platform/shelllink/linkfile.h"
#include "support/childproc.h"
#include "support/testutil.h"

namespace {

// The least a shell link is: its header (size, class id, no flags).
std::string LinkBytes(char tag)
{
    // The contents matter, not only the extension: a later test expects a .lnk file holding other
    // text to be kept.
    std::string bytes(76, '\0');
    bytes[0] = 0x4C;
    for (int i = 0; i < 16; ++i)
        bytes[4 + i] = static_cast<char>(kShellLinkClsid[i]);
    // The last byte carries the tag, so each shortcut's bytes differ and a Snapshot mismatch
    // points at one file.
    bytes[75] = tag;
    return bytes;
}
// The b.url file made from this is deleted alongside a.lnk, so the tests count internet shortcuts
// as documents too.
const std::string kUrlBytes = "[InternetShortcut]\r\nURL=https://example.org/\r\n";

// Every file under `root` (symbolic links as their target text), never following one.
std::map<std::string, std::string> Snapshot(const std::string& root)
{
    namespace fs = std::filesystem;
    // The map is ordered by relative path, so two snapshots compare with == whatever order the
    // walk visits entries in.
    std::map<std::string, std::string> files;
    // With default options the iterator does not descend into directory symlinks, so a tree
    // reached through one is seen only as the link itself.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        // The relative key keeps its leading separator, e.g. "/prefix/drive_c/...", which is why
        // callers erase "/" + kRecent + name.
        const std::string rel = it->path().string().substr(root.size());
        // This test must come before is_regular_file, which follows links; otherwise a link to a
        // file would be read as that file's bytes.
        if (it->is_symlink()) {
            files[rel] = "-> " + fs::read_symlink(it->path()).string();
        } else if (it->is_regular_file()) {
            const auto bytes = ReadHostFile(it->path().string());
            files[rel] = std::string(bytes.begin(), bytes.end());
        }
    }
    return files;
}

// A Wine-style prefix: drive_c mapped as C:, a user.reg whose Shell Folders key names
// the Recent folder, and that folder with shortcuts, other files and a subfolder.
class RecentCleanerTest : public ::testing::Test {
protected:
    static constexpr const char* kRecent = "prefix/drive_c/users/ann/AppData/Roaming/Microsoft/Windows/Recent";

    // C: is mapped only after MakeDir, so HostPath names an existing folder. Z: maps the host
    // root, which lets a value such as Z:<host path> reach any folder.
    void SetUp() override
    {
        CPathNamespace::Get().Clear();
        CPathNamespace::Get().MapDrive(L'Z', "/");
        tmp.MakeDir(kRecent);
        CPathNamespace::Get().MapDrive(L'C', tmp.HostPath("prefix/drive_c"));
        // Backslashes are doubled as user.reg escapes them; through the C: mapping this value
        // resolves to kRecent.
        WriteUserReg("\"C:\\\\users\\\\ann\\\\AppData\\\\Roaming\\\\Microsoft\\\\Windows\\\\Recent\"");
        ui.countText = [this](const std::wstring& text) { label = text; };
        ui.showMessage = [this](const std::wstring& text) { messages.push_back(text); };
        ui.askYesNo = [this](const std::wstring& text) {
            questions.push_back(text);
            EXPECT_EQ(bIdle, 0);  // the command counts as a run while it asks
            return answer;
        };
    }
    void TearDown() override
    {
        // This resets the pump to empty, so a pump lambda that captured a test's locals by
        // reference is not called after that test ends.
        SetMessagePump({});
        ClearEnvironmentOverrides();
        CPathNamespace::Get().ResetToDefaults();
    }

    // Each call rewrites the whole file, so only the latest Recent value and any extra lines
    // passed in `more` are present.
    void WriteUserReg(const std::string& recentData, const std::string& more = "")
    {
        tmp.WriteFile("prefix/user.reg",
                      "WINE REGISTRY Version 2\n\n"
                      "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] 1700000000\n"
                      "\"Recent\"=" + recentData + "\n" + more);
    }
    // Calling this again after a run recreates the deleted shortcuts, so one test can run the
    // command twice.
    void Fill()
    {
        tmp.MakeDir(std::string(kRecent) + "/sub");
        tmp.WriteFile(std::string(kRecent) + "/a.lnk", LinkBytes('a'));
        tmp.WriteFile(std::string(kRecent) + "/b.url", kUrlBytes);
        tmp.WriteFile(std::string(kRecent) + "/notes.txt", "x");
        tmp.WriteFile(std::string(kRecent) + "/sub/c.lnk", LinkBytes('c'));
    }
    static std::wstring Recent() { return L"C:\\users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Recent"; }
    bool Left(const std::string& name) const { return tmp.Exists(std::string(kRecent) + "/" + name); }

    CTempDir tmp;
    CProcessInfo process;
    CRecentCleanerUi ui;
    // This starts at 1. The command is expected to hold it at 0 while it asks and runs, and to
    // restore it to 1.
    int bIdle = 1;
    bool answer = true;
    std::wstring label;
    std::vector<std::wstring> messages, questions;
};

TEST_F(RecentCleanerTest, DeletesOnlyMaskedFilesAndSubfoldersOnlyWhenAsked)
{
    Fill();
    // The run must leave the caller's search path and options as they were.
    process.m_strPath = L"D:\\kept";
    process.m_bSubdirs = 0;
    EXPECT_EQ(EmptyRecentDocuments(bIdle, process, ui), 2);
    EXPECT_EQ(questions, (std::vector<std::wstring>{RecentQuestionText(2, Recent())}));
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(Left("a.lnk"));
    EXPECT_FALSE(Left("b.url"));
    EXPECT_TRUE(Left("notes.txt"));
    EXPECT_TRUE(Left("sub/c.lnk"));
    EXPECT_EQ(bIdle, 1);
    EXPECT_EQ(process.m_strPath, L"D:\\kept");
    EXPECT_EQ(label, L"Found 2 files in 1 directories");  // the walk's count stays in the label

    // c.lnk was never deleted, so three shortcuts are present after Fill and all three go once
    // subfolders are walked.
    questions.clear();
    Fill();
    process.m_bSubdirs = 1;
    EXPECT_EQ(EmptyRecentDocuments(bIdle, process, ui), 3);
    EXPECT_EQ(questions, (std::vector<std::wstring>{RecentQuestionText(3, Recent())}));
    EXPECT_FALSE(Left("sub/c.lnk"));
    EXPECT_TRUE(Left("sub"));
    EXPECT_TRUE(Left("notes.txt"));
}

TEST_F(RecentCleanerTest, NoDeletesNothingAndAnEmptyFolderAsksNothing)
{
    Fill();
    process.m_strPath = L"D:\\kept";
    answer = false;
    EXPECT_EQ(EmptyRecentDocuments(bIdle, process, ui), 0);
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_TRUE(Left("a.lnk") && Left("b.url"));
    EXPECT_EQ(process.m_strPath, L"D:\\kept");
    EXPECT_EQ(bIdle, 1);

    questions.clear();
    tmp.WriteFile(std::string(kRecent) + "/../other.lnk", "x");  // beside the folder, not in it
    for (const char* name : {"a.lnk", "b.url"})
        std::remove(tmp.HostPath(std::string(kRecent) + "/" + name).c_str());
    // Only notes.txt and sub remain. The sub/c.lnk shortcut is not found, so this relies on the
    // default options not walking subfolders.
    EXPECT_EQ(EmptyRecentDocuments(bIdle, process, ui), 0);
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(messages, (std::vector<std::wstring>{L"No documents were found"}));
}

TEST_F(RecentCleanerTest, WithoutTheValueNothingHappensSilently)
{
    Fill();
    // An empty string, a value of another type and a 300-character string each give 0 with no
    // question or message.
    const std::string values[] = {"\"\"", "dword:00000001", "\"" + std::string(300, 'x') + "\""};
    for (const std::string& value : values) {
        WriteUserReg(value);
        EXPECT_EQ(EmptyRecentDocuments(bIdle, process, ui), 0);
    }
    std::remove(tmp.HostPath("prefix/user.reg").c_str());
    EXPECT_EQ(EmptyRecentDocuments(bIdle, process, ui), 0);
    CPathNamespace::Get().UnmapDrive(L'C');
    EXPECT_EQ(EmptyRecentDocuments(bIdle, process, ui), 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(Left("a.lnk"));
    EXPECT_EQ(bIdle, 1);
}

TEST_F(RecentCleanerTest, TheValueMayNameEnvironmentVariables)
{
    Fill();
    SetEnvironmentOverride(L"QV_RECENT", L"C:\\users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Recent");
    // Wine's str(2): form marks an expandable string; %QV_RECENT% comes from the override that
    // TearDown clears.
    WriteUserReg("str(2):\"%QV_RECENT%\"");
    EXPECT_EQ(EmptyRecentDocuments(bIdle, process, ui), 2);
    EXPECT_FALSE(Left("a.lnk"));
}

TEST_F(RecentCleanerTest, AStopRequestEndsTheDeletionsAfterTheCurrentFile)
{
    Fill();
    bool answered = false;
    int pumpedAfterYes = 0;
    // The assignment yields true, so the hook both answers yes and records that the question was
    // asked.
    ui.askYesNo = [&](const std::wstring&) { return answered = true; };
    // Pumps before the answer are not counted; setting bIdle back to 1 stands for the stop
    // request.
    SetMessagePump([&] {
        // The user presses Escape while the first file is being deleted.
        if (answered && ++pumpedAfterYes == 2)
            bIdle = 1;
    });
    EXPECT_EQ(EmptyRecentDocuments(bIdle, process, ui), 1);
    // Exactly one of the two shortcuts is gone; the test does not fix which one goes first.
    EXPECT_NE(Left("a.lnk"), Left("b.url"));
    EXPECT_EQ(bIdle, 1);
}

}  // namespace

namespace {

TEST_F(RecentCleanerTest, TheDeletedShortcutsComeBackWithAnUndo)
{
    CTempDir data;
    // The journal is redirected into a temporary folder, so LastJournalRun finds this run's
    // record.
    CScopedEnv dataHome("XDG_DATA_HOME", data.Host());
    Fill();
    process.m_bSubdirs = 1;
    ASSERT_EQ(EmptyRecentDocuments(bIdle, process, ui), 3);
    CJournalRun run;
    ASSERT_TRUE(LoadJournalRun(LastJournalRun(), run));
    EXPECT_EQ(CountJournalRun(run).files, 3u);
    EXPECT_EQ(ApplyUndo(run, PlanUndo(run, false), false).restored, 3);
    for (const char* name : {"a.lnk", "b.url", "sub/c.lnk"}) {
        EXPECT_TRUE(Left(name)) << name;
    }
}

} // namespace

namespace {

// The Recent value pointed somewhere else than a folder of its own in the user's
// profile: refused with a message naming it, nothing asked, not a byte changed
// anywhere in the prefix or the home folder beside it.
TEST_F(RecentCleanerTest, AFolderThatIsNotTheUsersOwnRecentFolderIsRefused)
{
    Fill();
    const std::string profile = "prefix/drive_c/users/ann";
    tmp.MakeDir(profile + "/Desktop");
    tmp.WriteFile(profile + "/Desktop/game.lnk", LinkBytes('d'));
    tmp.MakeDir("prefix/drive_c/Program Files/App");
    tmp.WriteFile("prefix/drive_c/Program Files/App/app.lnk", LinkBytes('p'));
    tmp.MakeDir("home/Documents");
    tmp.MakeDir("home/.ssh");
    tmp.WriteFile("home/notes.txt", "notes");
    tmp.WriteFile("home/Documents/thesis.odt", "thesis");
    tmp.WriteFile("home/.ssh/id_ed25519", "key");
    tmp.WriteFile("home/readme.lnk", LinkBytes('h'));
    // A folder reached through a symbolic link, though its name looks right.
    tmp.MakeDir("elsewhere/Recent");
    tmp.WriteFile("elsewhere/Recent/e.lnk", LinkBytes('e'));
    ASSERT_EQ(0, symlink(tmp.HostPath("elsewhere").c_str(), tmp.HostPath(profile + "/Links").c_str()));
    const std::string home = "Z:" + tmp.HostPath("home");
    std::string homeWin;
    // Each '/' becomes backslashes escaped as user.reg strings need, giving the home folder as a
    // Z: path.
    for (char c : home)
        homeWin += c == '/' ? std::string("\\\\\\\\") : std::string(1, c);
    // With the Desktop value naming the same folder, the Recent case pointing there is refused as
    // holding the user's folder.
    const std::string desktopValue = "\"Desktop\"=\"C:\\\\users\\\\ann\\\\Desktop\"\n";

    struct Case {
        std::string value;   // the "Recent" value as user.reg holds it
        std::string more;    // other values of the key
        const wchar_t* why;  // part of the message
    } const cases[] = {
        {"\"C:\\\\\"", "", L"is not a folder inside a user's profile"},
        {"\"C:\\\\users\\\\ann\"", "", L"is not a folder inside a user's profile"},
        {"\"C:\\\\users\\\\Public\\\\Recent\"", "", L"is not a folder inside a user's profile"},
        {"\"C:\\\\users\\\\ann\\\\..\\\\..\"", "", L"is not a folder inside a user's profile"},
        {"\"" + homeWin + "\"", "", L"is not a folder inside a user's profile"},
        {"\"C:\\\\users\\\\ann\\\\Links\\\\Recent\"", "", L"symbolic link"},
        {"\"C:\\\\users\\\\ann\\\\Desktop\"", desktopValue, L"holds the user's folder"},
    };
    // Public's folder really holds a shortcut, so refusing it is the only thing that keeps p.lnk.
    tmp.MakeDir("prefix/drive_c/users/Public/Recent");
    tmp.WriteFile("prefix/drive_c/users/Public/Recent/p.lnk", LinkBytes('u'));
    const auto before = Snapshot(tmp.Host());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        WriteUserReg(c.value, c.more);
        messages.clear();
        questions.clear();
        // The widest options are used, so a refusal cannot come from the mask or the walk finding
        // nothing.
        process.m_strMask = L"*.*";
        process.m_bSubdirs = 1;
        EXPECT_EQ(EmptyRecentDocuments(bIdle, process, ui), 0);
        EXPECT_TRUE(questions.empty());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(L"The Recent Documents folder \""), std::wstring::npos) << messages[0];
        EXPECT_NE(messages[0].find(c.why), std::wstring::npos) << messages[0];
        EXPECT_NE(messages[0].find(L"nothing was deleted"), std::wstring::npos) << messages[0];
        EXPECT_EQ(bIdle, 1);
    }
    // user.reg lies inside tmp and is part of the snapshot, so it is restored to the text it had
    // when `before` was taken.
    WriteUserReg("\"C:\\\\users\\\\ann\\\\AppData\\\\Roaming\\\\Microsoft\\\\Windows\\\\Recent\"");
    auto after = Snapshot(tmp.Host());
    EXPECT_EQ(after, before);
}

// In the right folder: with every name let through and subfolders walked, only
// shortcuts go; nothing is followed through a symbolic link, neither a subfolder nor
// a file; run as an ordinary user as the program is.
TEST_F(RecentCleanerTest, OnlyShortcutsInTheFolderItselfGoNeverThroughASymbolicLink)
{
    Fill();
    tmp.WriteFile(std::string(kRecent) + "/thesis.odt", "thesis");
    tmp.WriteFile(std::string(kRecent) + "/fake.lnk", "not a link at all");
    tmp.MakeDir("elsewhere");
    tmp.WriteFile("elsewhere/target.lnk", LinkBytes('t'));
    tmp.WriteFile("elsewhere/kept.url", kUrlBytes);
    ASSERT_EQ(0, symlink(tmp.HostPath("elsewhere").c_str(), tmp.HostPath(std::string(kRecent) + "/Desktop").c_str()));
    ASSERT_EQ(0, symlink(tmp.HostPath("elsewhere/target.lnk").c_str(),
                         tmp.HostPath(std::string(kRecent) + "/pointer.lnk").c_str()));
    // The tree is opened to others and, under root, handed to kUnprivilegedId, the user RunAsUser
    // switches to. Symlinks are skipped so their targets are not changed.
    chmod(tmp.Host().c_str(), 0755);
    if (geteuid() == 0) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tmp.Host())) {
            if (!entry.is_symlink()) {
                ASSERT_EQ(0, lchown(entry.path().c_str(), kUnprivilegedId, kUnprivilegedId));
            }
        }
    }
    // The journal, where the user keeps it.
    CTempDir data;
    chmod(data.Host().c_str(), 0755);
    if (geteuid() == 0) {
        ASSERT_EQ(0, chown(data.Host().c_str(), kUnprivilegedId, kUnprivilegedId));
    }
    CScopedEnv dataHome("XDG_DATA_HOME", data.Host());
    // Only the three real shortcuts are expected to go; fake.lnk, pointer.lnk, the Desktop link
    // and everything in elsewhere stay.
    auto expected = Snapshot(tmp.Host());
    for (const char* gone : {"a.lnk", "b.url", "sub/c.lnk"})
        expected.erase("/" + std::string(kRecent) + "/" + gone);

    const EAsUser ran = RunAsUser([&] {
        process.m_strMask = L"*.*";
        process.m_bSubdirs = 1;
        EXPECT_EQ(EmptyRecentDocuments(bIdle, process, ui), 3);
        EXPECT_EQ(questions, (std::vector<std::wstring>{RecentQuestionText(3, Recent())}));
        EXPECT_EQ(Snapshot(tmp.Host()), expected);
    });
    // Any result other than Failed is accepted; the tree is checked again outside the run either
    // way.
    EXPECT_NE(ran, EAsUser::Failed);
    EXPECT_EQ(Snapshot(tmp.Host()), expected);
}

} // namespace
