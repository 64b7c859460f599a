// The shortcut object over real link files: loading, icons, saving over the file the
// user already has, resolving, and the ignore list.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "linkfixture.h"
#include "platform/shelllink/shelllink.h"
#include "shortcut/shortcut.h"

namespace {

// A one-image .ico file (16 px, 32 bpp, opaque blue).
std::vector<std::uint8_t> SmallIco()
{
    // The header bytes of the icon, taken as given.
    std::vector<std::uint8_t> f = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0};
    // Appends v low byte first. For example, add32(22) pushes 22, 0, 0, 0.
    auto add32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // Equals exactly the bytes appended after this word and the next. 12 + 4 + 24 = 40 bytes of
    // words follow, then 16 × 16 × 4 = 1024 pixel bytes, then 16 × 4 = 64 zero bytes, for 1128 in
    // total.
    const std::uint32_t imageSize = 40 + 16 * 16 * 4 + 16 * 4;
    add32(imageSize);
    // 22 is the vector's size once this word has been written: the 14 literal bytes plus two
    // 4-byte words. It is therefore the offset of the data that follows.
    add32(22);
    add32(40);
    add32(16);
    add32(32);
    f.insert(f.end(), {1, 0, 32, 0});
    for (int i = 0; i < 6; ++i)
        add32(0);
    // One 32-bit word per pixel, 256 in all.
    for (int i = 0; i < 16 * 16; ++i)
        add32(0xFF0000FF);
    // Pads the file with 64 zero bytes after the pixels.
    f.resize(f.size() + 16 * 4, 0);
    return f;
}

struct stat StatOf(const std::string& host)
{
    struct stat st {};
    // The return value is not checked. If stat fails, the zero-initialised struct is returned.
    stat(host.c_str(), &st);
    return st;
}

// Before each test, places an "MZ" program, a plain text document, a work folder and the small
// icon in the temporary tree. The tests use these as link targets and icon sources.
class ShortcutTest : public CLinkTree {
protected:
    void SetUp() override
    {
        CLinkTree::SetUp();
        MakeFile("apps/app.exe", "MZ");
        MakeFile("apps/notes.txt", "text");
        MakeDir("work");
        m_dir.WriteFile("icons/blue.ico", SmallIco());
    }
    // A link written through the codec with a hot key and show command as well.
    void MakeFullLink(const std::string& rel, const CLinkFields& fields, std::uint16_t hotkey, int show)
    {
        MakeLink(rel, fields);
        CShellLink link;
        // A fatal assertion inside this void helper ends only the helper. The calling test goes on
        // and fails at its own checks.
        ASSERT_EQ(link.Load(Win(rel), STGM_READ_), S_OK);
        link.SetHotkey(hotkey);
        link.SetShowCmd(show);
        ASSERT_EQ(link.Save(Win(rel), true), S_OK);
    }
};

} // namespace

TEST_F(ShortcutTest, LoadReadsTheSevenPropertiesAndTheIcons)
{
    // The CLinkFields order, as the checks below confirm, is target, working folder, arguments,
    // icon location, icon index and description.
    MakeFullLink("l/app.lnk", {Win("apps/app.exe"), Win("work"), L"-x \"a b\"", Win("icons/blue.ico"), 0, L"My app"},
                 0x0641, 3);
    CShortcut s(Win("l/app.lnk"), true);
    EXPECT_EQ(s.m_strFile, Win("l/app.lnk"));
    EXPECT_EQ(s.m_strTarget, Win("apps/app.exe"));
    EXPECT_EQ(s.m_strWorkDir, Win("work"));
    EXPECT_EQ(s.m_strArguments, L"-x \"a b\"");
    EXPECT_EQ(s.m_strDescription, L"My app");
    EXPECT_EQ(s.m_strIconLocation, Win("icons/blue.ico"));
    EXPECT_EQ(s.m_nIconIndex, 0);
    EXPECT_EQ(s.m_wHotkey, 0x0641);
    EXPECT_EQ(s.m_nShowCmd, 3);
    ASSERT_TRUE(s.m_hLargeIcon && s.m_hSmallIcon);
    // Both icon handles come from the single 16 px image. The large one is 32 px wide.
    EXPECT_EQ(s.m_hLargeIcon->width, 32);
    EXPECT_EQ(s.m_hSmallIcon->width, 16);
    EXPECT_EQ(s.m_bDirty, 0);
    EXPECT_TRUE(s.Load());
}

TEST_F(ShortcutTest, LoadFailsBeforeTouchingAnythingButALinkFile)
{
    MakeDir("l/folder.lnk");
    MakeFile("l/text.lnk", "just some text");
    for (const char* rel : {"l/missing.lnk", "l/folder.lnk", "l/text.lnk"}) {
        SCOPED_TRACE(rel);
        // Constructed with false, so only the explicit Load below touches the file.
        CShortcut s(Win(rel), false);
        EXPECT_FALSE(s.Load());
        EXPECT_TRUE(s.m_strTarget.empty());
        // After a failed Load, the target stays empty and the show command keeps its default of 1.
        EXPECT_EQ(s.m_nShowCmd, 1);
    }
}

TEST_F(ShortcutTest, NoIconAnywhereFailsTheLoadButKeepsWhatWasRead)
{
    // A document target without an icon of its own: the extractor names nothing.
    MakeFullLink("l/notes.lnk", {Win("apps/notes.txt"), L"", L"", L"", 0, L"Notes"}, 0x0254, 7);
    CShortcut s(Win("l/notes.lnk"), false);
    // Load returns false only because no icon was found. Every property read before that point is
    // kept.
    EXPECT_FALSE(s.Load());
    EXPECT_EQ(s.m_strTarget, Win("apps/notes.txt"));
    EXPECT_EQ(s.m_strDescription, L"Notes");
    // Read all the same, so that a later save does not reset them.
    EXPECT_EQ(s.m_wHotkey, 0x0254);
    EXPECT_EQ(s.m_nShowCmd, 7);
}

TEST_F(ShortcutTest, ReadIconFallsBackToTheTarget)
{
    // Rows give a link's target, icon location and index, and what Load leaves in the icon fields
    // and handles.
    struct Case {
        const char* name;
        std::wstring target, icon;
        int index;
        std::wstring wantLocation;
        int wantIndex;
        bool large, small;
    } cases[] = {
        {"icon file without icons, target is one", Win("icons/blue.ico"), Win("apps/notes.txt"), 4,
         Win("icons/blue.ico"), 0, false, true},
        {"neither has an icon", Win("apps/notes.txt"), Win("apps/app.exe"), 2, Win("apps/app.exe"), 0, false,
         false},
        {"no location: the extractor names the target", Win("icons/blue.ico"), L"", 0, L"", 0, true, true},
        {"a shell image-list icon", Win("apps/app.exe"), L"*", 3, L"*", 0, false, false},
    };
    // Trace of the first row: notes.txt holds no icon, so the location falls back to the target
    // blue.ico with index 0, and only a small icon results. With "*" the location is kept, the
    // index becomes 0 and no handle is made. Load returns true in every row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row rewrites the same link file. The description is left out of these fields.
        MakeLink("l/icon.lnk", {c.target, L"", L"", c.icon, c.index});
        CShortcut s(Win("l/icon.lnk"), false);
        EXPECT_TRUE(s.Load());
        EXPECT_EQ(s.m_strIconLocation, c.wantLocation);
        EXPECT_EQ(s.m_nIconIndex, c.wantIndex);
        EXPECT_EQ(static_cast<bool>(s.m_hLargeIcon), c.large);
        EXPECT_EQ(static_cast<bool>(s.m_hSmallIcon), c.small);
    }
}

TEST_F(ShortcutTest, SaveWithoutChangesLeavesTheFileAlone)
{
    // The icon location points at a DLL that is not in the tree, and its stored index is 7.
    MakeLink("l/app.lnk", {Win("apps/app.exe"), Win("work"), L"", L"%SystemRoot%\\system32\\gone.dll", 7});
    const std::vector<std::uint8_t> bytes = m_dir.ReadFile("l/app.lnk");
    struct stat before = StatOf(m_dir.HostPath("l/app.lnk"));
    CShortcut s(Win("l/app.lnk"), true);
    // The icon file is not there: the object shows index 0, the file keeps its 7.
    EXPECT_EQ(s.m_nIconIndex, 0);
    EXPECT_TRUE(s.Save());
    struct stat after = StatOf(m_dir.HostPath("l/app.lnk"));
    // The same inode and modification time show that the file was neither replaced nor rewritten.
    EXPECT_EQ(after.st_ino, before.st_ino) << "not even rewritten";
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    // Marked as changed, yet nothing differs from the file: the same bytes go back.
    s.m_bDirty = 1;
    EXPECT_TRUE(s.Save());
    EXPECT_EQ(s.m_bDirty, 0);
    EXPECT_EQ(m_dir.ReadFile("l/app.lnk"), bytes);
}

TEST_F(ShortcutTest, SaveWritesOnlyWhatChangedAndKeepsTheRest)
{
    MakeFullLink("l/app.lnk", {Win("apps/app.exe"), Win("work"), L"-a", Win("icons/blue.ico"), 0, L"Old"}, 0x0641,
                 3);
    CShortcut s(Win("l/app.lnk"), true);
    s.m_strDescription = L"New description";
    s.m_strArguments = L"-b";
    s.m_strIconLocation = Win("apps/app.exe");
    s.m_nIconIndex = 3;
    s.m_bDirty = 1;
    ASSERT_TRUE(s.Save());
    CShellLink raw;
    ASSERT_EQ(raw.Load(Win("l/app.lnk"), STGM_READ_), S_OK);
    std::wstring icon;
    int index = 0;
    raw.GetIconLocation(icon, index);
    EXPECT_EQ(icon, Win("apps/app.exe"));
    EXPECT_EQ(index, 3);
    // The changed fields come back, and the target, working folder, hot key and show command are
    // unchanged from the first write.
    CShortcut back(Win("l/app.lnk"), true);
    EXPECT_EQ(back.m_strDescription, L"New description");
    EXPECT_EQ(back.m_strArguments, L"-b");
    EXPECT_EQ(back.m_strTarget, Win("apps/app.exe"));
    EXPECT_EQ(back.m_strWorkDir, Win("work"));
    EXPECT_EQ(back.m_wHotkey, 0x0641);
    EXPECT_EQ(back.m_nShowCmd, 3);
}

TEST_F(ShortcutTest, SaveCreatesANewLink)
{
    // The object is built before its folder exists, which is why it is filled by hand and marked
    // dirty.
    CShortcut s(Win("l/new.lnk"), true);
    MakeDir("l");
    s.m_strTarget = Win("apps/app.exe");
    s.m_strWorkDir = Win("work");
    s.m_strArguments = L"--go";
    s.m_strDescription = L"Fresh";
    s.m_strIconLocation = Win("icons/blue.ico");
    s.m_wHotkey = 0x0341;
    s.m_nShowCmd = 7;
    s.m_bDirty = 1;
    ASSERT_TRUE(s.Save());
    CShortcut back(Win("l/new.lnk"), true);
    EXPECT_EQ(back.m_strTarget, s.m_strTarget);
    EXPECT_EQ(back.m_strWorkDir, s.m_strWorkDir);
    EXPECT_EQ(back.m_strArguments, L"--go");
    EXPECT_EQ(back.m_strDescription, L"Fresh");
    EXPECT_EQ(back.m_strIconLocation, s.m_strIconLocation);
    EXPECT_EQ(back.m_wHotkey, 0x0341);
    EXPECT_EQ(back.m_nShowCmd, 7);

    CShortcut nowhere(Win("no such folder/x.lnk"), false);
    nowhere.m_strTarget = Win("apps/app.exe");
    nowhere.m_bDirty = 1;
    // Saving into a folder that does not exist fails, and m_bDirty stays 1 so the change is not
    // lost.
    EXPECT_FALSE(nowhere.Save());
    EXPECT_EQ(nowhere.m_bDirty, 1);
}

TEST_F(ShortcutTest, SaveNeverOverwritesAFileThatIsNotALink)
{
    MakeFile("l/report.lnk", "quarterly figures, not a shortcut");
    CShortcut s(Win("l/report.lnk"), true);
    s.m_strTarget = Win("apps/app.exe");
    s.m_bDirty = 1;
    // The existing file does not read as a link, so Save refuses and its text stays as it was.
    EXPECT_FALSE(s.Save());
    std::vector<std::uint8_t> now = m_dir.ReadFile("l/report.lnk");
    EXPECT_EQ(std::string(now.begin(), now.end()), "quarterly figures, not a shortcut");

    // A link whose body is damaged is still a link the user wants fixed.
    MakeLink("l/damaged.lnk", {Win("apps/notes.txt")});
    std::vector<std::uint8_t> head = m_dir.ReadFile("l/damaged.lnk");
    // Keeps only the first 0x4C + 3 bytes of a valid link. Unlike the text file above, this one is
    // overwritten with the new target.
    head.resize(0x4C + 3);
    m_dir.WriteFile("l/damaged.lnk", head);
    CShortcut d(Win("l/damaged.lnk"), true);
    d.m_strTarget = Win("apps/app.exe");
    d.m_bDirty = 1;
    EXPECT_TRUE(d.Save());
    EXPECT_EQ(CShortcut(Win("l/damaged.lnk"), true).m_strTarget, Win("apps/app.exe"));
}

TEST_F(ShortcutTest, SaveKeepsEveryBlockOfRealLinks)
{
    std::vector<std::string> files = CorpusFiles("lnk");
    // Runs only when the sample corpus is present.
    if (files.empty())
        GTEST_SKIP() << "sample corpus not present";
    int tried = 0;
    for (const std::string& host : files) {
        SCOPED_TRACE(host);
        CShellLink original;
        std::vector<std::uint8_t> bytes = ReadHostFile(host);
        // Samples that the codec itself cannot parse are skipped and not counted.
        if (FAILED(original.LoadFromBytes(bytes.data(), bytes.size())))
            continue;
        m_dir.WriteFile("c/sample.lnk", bytes);
        CShortcut s(Win("c/sample.lnk"), true);
        s.m_strDescription = L"Changed by the test";
        s.m_bDirty = 1;
        ASSERT_TRUE(s.Save());
        ++tried;

        CShellLink saved;
        ASSERT_EQ(saved.Load(Win("c/sample.lnk"), STGM_READ_), S_OK);
        std::wstring text, was;
        saved.GetDescription(text);
        EXPECT_EQ(text, L"Changed by the test");
        // Compares the parsed details of the original and the saved file, not their bytes, because
        // the description change alters the size.
        CLinkDetails a = original.Details(), b = saved.Details();
        EXPECT_EQ(b.blockSignatures, a.blockSignatures);
        EXPECT_EQ(b.idListPath, a.idListPath);
        EXPECT_EQ(b.localPath, a.localPath);
        EXPECT_EQ(b.networkPath, a.networkPath);
        EXPECT_EQ(b.relativePath, a.relativePath);
        // OR-ing 0x4 into both sides sets that bit on each, so a difference in it alone cannot
        // fail the check.
        EXPECT_EQ(b.linkFlags | 0x4, a.linkFlags | 0x4) << "only the has-description flag may change";
        original.GetArguments(was);
        saved.GetArguments(text);
        EXPECT_EQ(text, was);
    }
    // Requires that more than 20 samples were actually saved, so a corpus the codec mostly rejects
    // cannot pass.
    EXPECT_GT(tried, 20);
}

TEST_F(ShortcutTest, ResolveRewritesTargetAndIcon)
{
    MakeLink("l/notes.lnk", {Win("apps/notes.txt"), Win("work")});
    // Default-constructed: the link path is given to Resolve instead.
    CShortcut s;
    std::wstring result = L"earlier";
    ASSERT_TRUE(s.Resolve(Win("l/notes.lnk"), result));
    // Resolve appends a newline and a line naming the new target to whatever result already held.
    EXPECT_EQ(result, L"earlier\nChanged target: " + Win("apps/notes.txt"));
    // Without an icon of its own the target becomes the icon location.
    CShellLink saved;
    ASSERT_EQ(saved.Load(Win("l/notes.lnk"), STGM_READ_), S_OK);
    std::wstring icon;
    int index = -1;
    saved.GetIconLocation(icon, index);
    EXPECT_EQ(icon, Win("apps/notes.txt"));
    // With no icon of its own, the target's path is written as the icon location, with index 0.
    EXPECT_EQ(index, 0);

    result.clear();
    // For a missing link, Resolve returns false and appends nothing to result.
    EXPECT_FALSE(s.Resolve(Win("l/missing.lnk"), result));
    EXPECT_TRUE(result.empty());
}

TEST(Shortcut, ConstructionClearsThePerShortcutAnswers)
{
    // Clears the shared answer flags first so that values left by other tests cannot leak into
    // this one.
    ResetConfirmState();
    g_bReplRestOfFile = g_bSkipRestOfFile = g_bReplAll = 1;
    CShortcut s;
    // Constructing a shortcut clears the two per-file flags but leaves g_bReplAll alone.
    EXPECT_EQ(g_bReplRestOfFile, 0);
    EXPECT_EQ(g_bSkipRestOfFile, 0);
    EXPECT_EQ(g_bReplAll, 1) << "a run-wide answer outlives the shortcut";
    EXPECT_EQ(s.m_bPrompt, 1);
    EXPECT_EQ(s.m_nSearchFields, 15);
    EXPECT_EQ(s.m_nShowCmd, 1);
    // Cleared again so the flags set here do not reach later tests.
    ResetConfirmState();
}

// Matching ignores case and finds the entry anywhere in the path. "C:\\Temp2\\" matches at the
// start, and "D:\\old\\c:\\temp" in the middle. One matching entry is enough, and an empty entry
// matches any path.
TEST(Shortcut, IgnoreList)
{
    struct Case {
        std::vector<std::wstring> list;
        const wchar_t* path;
        bool ignored;
    } cases[] = {
        {{}, L"C:\\TEMP\\a.exe", false},
        {{L"C:\\TEMP"}, L"c:\\temp\\a.exe", true},
        {{L"C:\\TEMP"}, L"C:\\Temp2\\a.exe", true},
        {{L"C:\\TEMP"}, L"D:\\old\\c:\\temp", true},
        {{L"C:\\TEMP"}, L"C:\\TMP\\a.exe", false},
        {{L"X:", L"\\\\SERVER\\"}, L"\\\\server\\share\\a", true},
        {{L""}, L"anything at all", true},
    };
    for (const Case& c : cases) {
        CShortcut s;
        // The list is assigned directly, so no profile is needed and this test uses no fixture.
        s.m_ignoreList = c.list;
        EXPECT_EQ(s.IsIgnored(c.path), c.ignored) << WideToUtf8(c.path);
    }
}

TEST(ConfirmState, AnswersWriteTheSharedState)
{
    // The expected flag values and saved folder after each answer, plus whether the current
    // replacement goes ahead.
    struct Case {
        EReplAnswer answer;
        bool apply;
        int replRest, replAll, skipRest, cancel, skipInDir;
        const wchar_t* dir;
    } cases[] = {
        {EReplAnswer::ReplaceThis, true, 0, 0, 0, 0, 0, L""},
        {EReplAnswer::ReplRestOfFile, true, 1, 0, 0, 0, 0, L""},
        {EReplAnswer::ReplRestInDir, true, 1, 0, 0, 0, 0, L"C:\\Links\\"},
        {EReplAnswer::ReplAll, true, 0, 1, 0, 0, 0, L""},
        {EReplAnswer::SkipThis, false, 0, 0, 0, 0, 0, L""},
        {EReplAnswer::SkipRestOfFile, false, 0, 0, 1, 0, 0, L""},
        {EReplAnswer::SkipRestInDir, false, 0, 0, 1, 0, 1, L"C:\\Links\\"},
        {EReplAnswer::CancelRemaining, false, 0, 0, 0, 1, 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        ResetConfirmState();
        // Set to 1 only before ReplRestInDir, to show that this answer clears it. Every other row
        // starts from the reset value of 0.
        g_bSkipRestInDir = c.answer == EReplAnswer::ReplRestInDir;  // cleared by that answer
        // The two "in dir" answers save the folder of the given path with its trailing backslash.
        // Every other answer leaves it empty.
        EXPECT_EQ(ApplyReplAnswer(c.answer, L"C:\\Links\\a.lnk"), c.apply);
        EXPECT_EQ(g_bReplRestOfFile, c.replRest);
        EXPECT_EQ(g_bReplAll, c.replAll);
        EXPECT_EQ(g_bSkipRestOfFile, c.skipRest);
        EXPECT_EQ(g_bCancelRemaining, c.cancel);
        EXPECT_EQ(g_bSkipRestInDir, c.skipInDir);
        EXPECT_EQ(g_strReplDir, c.dir);
    }
    ResetConfirmState();
}
