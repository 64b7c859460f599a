// The Shortcut Properties dialog's values without the window: the hot key list, the
// URL test, the proposed location, and OK's copy, save and move.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "linkfixture.h"
#include "scopedenv.h"
#include "journal/journalstore.h"
#include "journal/undo.h"
#include "platform/environment.h"
#include "platform/winfile.h"
#include "shortcut/hotkeylist.h"
#include "shortcut/shortcut.h"
#include "shortcut/shtpropvalues.h"

namespace {

TEST(ShtPropValues, HotkeyListNamesEveryKeyOnce)
{
    // The list has 107 items, and "(none)" appears at 0, 29 and 65 with code 0.
    const auto& items = HotkeyItems();
    ASSERT_EQ(items.size(), 107u);
    struct Case {
        int item;
        const wchar_t* name;
        int code;
    };
    const Case cases[] = {
        {0, L"(none)", 0}, {1, L"CAPITAL", 0x14}, {2, L"ESCAPE", 0x1B}, {3, L"SPACE", 0x20},
        {19, L"0", 0x30}, {29, L"(none)", 0}, {36, L"A", 0x41}, {61, L"Z", 0x5A},
        {62, L"LWIN", 0x5B}, {65, L"(none)", 0}, {67, L"NUMPAD0", 0x60}, {77, L"MULTIPLY", 0x6A},
        {83, L"F1", 0x70}, {106, L"F24", 0x87},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(items[static_cast<std::size_t>(c.item)], c.name) << c.item;
        EXPECT_EQ(HotkeyItemCode(c.item), c.code) << c.item;
        // The reverse lookup is checked only for real codes, because code 0 belongs to more than
        // one item.
        if (c.code != 0) {
            EXPECT_EQ(HotkeyCodeItem(c.code), c.item) << c.item;
        }
    }
    EXPECT_EQ(HotkeyCodeItem(0x90), 0);  // NUMLOCK is not in the list
    // An index past the last item gives code 0.
    EXPECT_EQ(HotkeyItemCode(107), 0);
}

TEST(ShtPropValues, UrlText)
{
    EXPECT_TRUE(IsUrlText(L"HTTP://example.org"));
    EXPECT_TRUE(IsUrlText(L"ftp://host/file"));
    EXPECT_TRUE(IsUrlText(L"C:\\Tools\\WWW\\app.exe"));  // "www" anywhere, even in a path
    EXPECT_FALSE(IsUrlText(L"https://example.org"));
    EXPECT_FALSE(IsUrlText(L"C:\\Tools\\app.exe"));
}

// The user's home in a temporary folder, with a desktop and a documents folder, and
// no Wine prefix.
class ShtPropFiles : public CLinkTree {
protected:
    void SetUp() override
    {
        // The namespace is cleared and only Z: is mapped to the host root, so host paths convert
        // to Z: paths.
        CPathNamespace::Get().Clear();
        CPathNamespace::Get().MapDrive(L'Z', "/");
        CLinkTree::SetUp();
        m_dir.MakeDir("home/Desktop");
        m_dir.MakeDir("home/Documents");
        // An empty user-dirs file, alongside the Desktop and Documents folders.
        m_dir.WriteFile("home/.config/user-dirs.dirs", "");
    }
    void TearDown() override
    {
        // The namespace and environment overrides are reset so that later tests see the defaults.
        CLinkTree::TearDown();
        CPathNamespace::Get().ResetToDefaults();
        ClearEnvironmentOverrides();
    }
    // The desktop in Windows form with a trailing backslash, as the proposed locations start.
    std::wstring Desktop() const { return CPathNamespace::Get().FromHost(m_dir.HostPath("home/Desktop")) + L"\\"; }

    // The base class's m_dir is constructed before these members, so its paths can be used in
    // their initialisers.
    CScopedEnv m_home{"HOME", m_dir.HostPath("home")};
    CScopedEnv m_config{"XDG_CONFIG_HOME", m_dir.HostPath("home/.config")};
};

TEST_F(ShtPropFiles, ProposedLocationOnTheDesktopNumberedWhileTaken)
{
    CShtPropValues values;
    values.target = L"C:\\Tools\\app.exe";
    // Besides the location, ProposeLocation fills in the working folder and the icon location from
    // the target. It returns the candidate paths, first of all the one chosen.
    std::vector<std::wstring> proposals = ProposeLocation(values, L"Shortcut to ");
    EXPECT_EQ(values.location, Desktop() + L"Shortcut to app.exe.lnk");
    EXPECT_EQ(values.workDir, L"C:\\Tools\\");
    EXPECT_EQ(values.iconLocation, L"C:\\Tools\\app.exe");
    ASSERT_EQ(proposals.size(), 2u);  // desktop and documents; the rest do not exist here
    EXPECT_EQ(proposals[0], values.location);

    m_dir.WriteFile("home/Desktop/Shortcut to app.exe.lnk", "x");
    m_dir.WriteFile("home/Desktop/Shortcut to (2) app.exe.lnk", "x");
    // Files were written straight to the host, so the namespace cache is invalidated before the
    // next lookup.
    CPathNamespace::Get().InvalidateCache();
    values.location.clear();
    ProposeLocation(values, L"Shortcut to ");
    // The plain name and "(2)" are taken, so the number goes up to 3, inserted after the prefix.
    EXPECT_EQ(values.location, Desktop() + L"Shortcut to (3) app.exe.lnk");

    // A URL ending in "/" has no name; a typed location is kept.
    CShtPropValues url;
    url.target = L"http://example.org/";
    ProposeLocation(url, L"Link ");
    // The name after the last "/" is empty, so only the prefix and ".url" remain.
    EXPECT_EQ(url.location, Desktop() + L"Link .url");
    CShtPropValues typed;
    typed.target = L"C:\\Tools\\app.exe";
    typed.location = L"T:\\mine.lnk";
    // An existing location is kept, and no proposals are returned.
    EXPECT_TRUE(ProposeLocation(typed, L"").empty());
    EXPECT_EQ(typed.location, L"T:\\mine.lnk");
}

TEST(ShtPropValues, FileDialogSplit)
{
    std::wstring folder, name;
    SplitForFileDialog(L"C:\\Tools\\app.exe", folder, name);
    // The folder keeps its trailing backslash.
    EXPECT_EQ(folder, L"C:\\Tools\\");
    EXPECT_EQ(name, L"app.exe");
    SplitForFileDialog(L"app.exe", folder, name);
    EXPECT_EQ(folder, L"");
    EXPECT_EQ(name, L"app.exe");
    SplitForFileDialog(L"http://example.org/x", folder, name);
    // A URL gives no file name.
    EXPECT_EQ(name, L"");
}

TEST_F(ShtPropFiles, OkWithNothingChangedWritesNothing)
{
    MakeFile("app.exe", "MZ");
    MakeLink("a.lnk", {Win("app.exe"), Win(""), L"-x", L"", 0, L"note"});
    const auto before = m_dir.ReadFile("a.lnk");
    CShortcut shortcut(Win("a.lnk"), true);
    // Values taken from the shortcut and applied unchanged give Saved with byte-identical content.
    CShtPropValues values = ValuesFromShortcut(shortcut);
    EXPECT_EQ(ApplyShtPropValues(values, shortcut), EShtPropSave::Saved);
    EXPECT_EQ(m_dir.ReadFile("a.lnk"), before);
}

TEST_F(ShtPropFiles, MovingKeepsTheFileAndCaseOnlyWritesInPlace)
{
    MakeFile("app.exe", "MZ");
    MakeLink("a.lnk", {Win("app.exe"), Win(""), L"-x", L"", 0, L"note"});
    const auto before = m_dir.ReadFile("a.lnk");
    {
        CShortcut shortcut(Win("a.lnk"), true);
        CShtPropValues values = ValuesFromShortcut(shortcut);
        // Only the location changes, so the file is moved, and every block of the old file is
        // kept.
        values.location = Win("moved/b.lnk");
        m_dir.MakeDir("moved");
        ASSERT_EQ(ApplyShtPropValues(values, shortcut), EShtPropSave::Saved);
    }
    CPathNamespace::Get().InvalidateCache();
    EXPECT_FALSE(m_dir.Exists("a.lnk"));
    EXPECT_EQ(m_dir.ReadFile("moved/b.lnk"), before);  // every block of the old file

    CShortcut shortcut(Win("moved/b.lnk"), true);
    CShtPropValues values = ValuesFromShortcut(shortcut);
    // The new name differs from the current one only in case, and the description changes. The
    // file is rewritten in place, so the lower-case name still exists.
    values.location = Win("moved/B.lnk");
    values.description = L"changed";
    ASSERT_EQ(ApplyShtPropValues(values, shortcut), EShtPropSave::Saved);
    CPathNamespace::Get().InvalidateCache();
    ASSERT_TRUE(m_dir.Exists("moved/b.lnk"));
    CShortcut reread(Win("moved/b.lnk"), true);
    EXPECT_EQ(reread.m_strDescription, L"changed");
}

// The boxes show %NAME% references expanded; OK saves a box the user did not edit
// exactly as the file stores it, and an edited one as typed.  Keys and show commands
// the lists do not name are kept.
TEST_F(ShtPropFiles, UneditedFieldsAreSavedAsStoredAndUnlistedKeysKept)
{
    // %QVTOOLS% is expanded through the override, not the real environment.
    MakeFile("tools/app.exe", "MZ");
    MakeDir("other");
    SetEnvironmentOverride(L"QVTOOLS", Win("tools"));
    struct Case {
        const char* what;
        bool editDir, editDescription;
        std::wstring dir;  // what the file holds after OK
        std::wstring description;
    } cases[] = {
        {"nothing edited", false, false, L"%QVTOOLS%", L"note"},
        {"another box edited", false, true, L"%QVTOOLS%", L"edited"},
        {"the folder edited", true, false, Win("other"), L"note"},
    };
    for (const Case& c : cases) {
        // The link is rewritten at the start of each row, so every row starts from the same file.
        MakeLink("v.lnk", {L"%QVTOOLS%\\app.exe", L"%QVTOOLS%", L"", L"", 0, L"note"});
        {
            CShellLink link;
            ASSERT_GE(link.Load(Win("v.lnk"), STGM_READ_), 0);
            link.SetHotkey(0x0290);  // Ctrl+NUMLOCK: the list has no item for it
            link.SetShowCmd(7);
            ASSERT_GE(link.Save(Win("v.lnk"), true), 0);
        }
        const auto before = m_dir.ReadFile("v.lnk");
        CShortcut shortcut(Win("v.lnk"), true);
        CShtPropValues values = ValuesFromShortcut(shortcut);
        EXPECT_EQ(values.workDir, Win("tools")) << c.what;
        EXPECT_EQ(values.target, Win("tools/app.exe")) << c.what;
        // The stored show command 7 has no list entry, which gives an index of -1.
        EXPECT_EQ(values.showIndex, -1) << c.what;
        if (c.editDir)
            values.workDir = Win("other");
        if (c.editDescription)
            values.description = L"edited";
        ASSERT_EQ(ApplyShtPropValues(values, shortcut), EShtPropSave::Saved) << c.what;
        // The bytes are compared only when nothing was edited. Any edit rewrites the file.
        if (!c.editDir && !c.editDescription) {
            EXPECT_EQ(m_dir.ReadFile("v.lnk"), before) << c.what;
        }
        CShellLink link;
        ASSERT_GE(link.Load(Win("v.lnk"), STGM_READ_), 0);
        std::wstring dir, description;
        link.GetWorkingDirectory(dir);
        link.GetDescription(description);
        // An edited box is saved as typed, and an unedited box keeps its %QVTOOLS% form.
        EXPECT_EQ(dir, c.dir) << c.what;
        EXPECT_EQ(description, c.description) << c.what;
        std::uint16_t hotkey = 0;
        int show = 0;
        link.GetHotkey(hotkey);
        link.GetShowCmd(show);
        // The unlisted hot key and show command survive every row.
        EXPECT_EQ(hotkey, 0x0290) << c.what;
        EXPECT_EQ(show, 7) << c.what;
    }
}

TEST_F(ShtPropFiles, NewShortcutsAndSaveFailures)
{
    // A "www" target makes an Internet shortcut holding the URL.
    CShtPropValues url;
    url.target = L"www.example.org";
    url.location = Win("site.url");
    // For a "www" target, NewShortcutFor returns an Internet shortcut.
    auto internet = NewShortcutFor(url.target);
    ASSERT_NE(dynamic_cast<CInternetShortcut*>(internet.get()), nullptr);
    ASSERT_EQ(ApplyShtPropValues(url, *internet), EShtPropSave::Saved);
    CPathNamespace::Get().InvalidateCache();
    CInternetShortcut reread(Win("site.url"), true);
    // Checked with find rather than equality: the target need only contain the text that was
    // typed.
    EXPECT_NE(reread.m_strTarget.find(L"www.example.org"), std::wstring::npos);

    // No location: the save fails.  A file that is no link is never overwritten.
    CShtPropValues none;
    none.target = Win("app.exe");
    auto link = NewShortcutFor(none.target);
    // With no location, the save fails.
    EXPECT_EQ(ApplyShtPropValues(none, *link), EShtPropSave::SaveFailed);
    MakeFile("notes.lnk", "my notes");
    none.location = Win("notes.lnk");
    auto again = NewShortcutFor(none.target);
    EXPECT_EQ(ApplyShtPropValues(none, *again), EShtPropSave::SaveFailed);
    // The file that is not a link still holds exactly its eight bytes.
    EXPECT_EQ(m_dir.ReadFile("notes.lnk"), std::vector<std::uint8_t>({'m', 'y', ' ', 'n', 'o', 't', 'e', 's'}));
}

} // namespace

namespace {

// OK with a new location is one journalled run: its undo puts the shortcut back.
TEST_F(ShtPropFiles, AMoveIsTakenBackByOneUndo)
{
    CTempDir data;
    // XDG_DATA_HOME points at a fresh temporary folder while the journal is written and read
    // below.
    CScopedEnv dataHome("XDG_DATA_HOME", data.Host());
    MakeFile("app.exe", "MZ");
    MakeLink("a.lnk", {Win("app.exe"), Win(""), L"-x", L"", 0, L"note"});
    const auto before = m_dir.ReadFile("a.lnk");
    m_dir.MakeDir("moved");
    {
        CShortcut shortcut(Win("a.lnk"), true);
        CShtPropValues values = ValuesFromShortcut(shortcut);
        values.location = Win("moved/b.lnk");
        values.description = L"moved";
        ASSERT_EQ(ApplyShtPropValues(values, shortcut), EShtPropSave::Saved);
    }
    CPathNamespace::Get().InvalidateCache();
    ASSERT_FALSE(m_dir.Exists("a.lnk"));
    CJournalRun run;
    ASSERT_TRUE(LoadJournalRun(LastJournalRun(), run));
    // The run's command text starts with "Properties: ".
    EXPECT_EQ(run.command.rfind("Properties: ", 0), 0u) << run.command;
    // One undo of the planned run recreates a.lnk with its old bytes and removes moved/b.lnk. The
    // report counts 2 restored.
    const CUndoReport report = ApplyUndo(run, PlanUndo(run, false), false);
    EXPECT_EQ(report.restored, 2);
    CPathNamespace::Get().InvalidateCache();
    EXPECT_EQ(m_dir.ReadFile("a.lnk"), before);
    EXPECT_FALSE(m_dir.Exists("moved/b.lnk"));
}

} // namespace
