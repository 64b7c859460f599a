// The settings store: value formats (colours, window rectangle), the recent-paths
// list, and a load / save-all round trip over an in-memory profile.
#include <gtest/gtest.h>

#include "app/processinfo.h"
#include "app/recentpaths.h"
#include "app/settings.h"
#include "platform/profile.h"

namespace {

// Every test gets a fresh in-memory profile.
class SettingsTest : public ::testing::Test {
protected:
    // SetUp hands m_profile to the code under test, so every Load, SaveAll and Save call in these
    // tests reads and writes this object. TearDown sets the profile back to nullptr so that
    // nothing keeps pointing at a member that is about to be destroyed.
    void SetUp() override { SetProfile(&m_profile); }
    void TearDown() override { SetProfile(nullptr); }
    // gtest builds a new fixture for each test, so each test starts with an empty profile.
    CMemoryProfile m_profile;
};

// One parameter row: a value stored under the "Options" section in one of two forms, and the
// colour that Load must produce from it. The name becomes the test's name suffix.
struct ColourCase {
    const char* name;
    const wchar_t* entry;
    bool storeString;
    // Read only when storeString is true. In the other case, number is written with WriteInt.
    const wchar_t* text;  // when storeString
    int number;           // otherwise
    std::uint32_t expected;
};

// Combines the profile fixture with the parameter, so each row runs against a fresh profile.
class ColourTest : public SettingsTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourTest, ReadsAsTheLoadDoes)
{
    const ColourCase& c = GetParam();
    // Only one form is written per row, so Load sees either text or a number for the entry, never
    // both.
    if (c.storeString)
        m_profile.WriteString(L"Options", c.entry, c.text);
    else
        m_profile.WriteInt(L"Options", c.entry, c.number);
    CAppSettings settings;
    CProcessInfo process;
    // Load also fills an ignore-list string. These tests do not check it, so it goes into a
    // throwaway variable.
    std::wstring ignore;
    settings.Load(process, ignore);
    std::uint32_t actual = 0;
    // Maps the entry name to the field that Load fills. Any entry other than these two is read
    // from m_crSelected.
    if (std::wstring(c.entry) == L"String Color")
        actual = settings.m_crString;
    else if (std::wstring(c.entry) == L"File Color")
        actual = settings.m_crFile;
    else
        actual = settings.m_crSelected;
    EXPECT_EQ(actual, c.expected);
}

// The 255 expected for "green" and for empty text is the String Color default checked in
// EmptyProfileGivesTheDefaults. "42 px" gives 42 because only the leading digits are converted.
// Selected Color is read only as text: a stored number is not seen, so it gives the default
// 12632256, and junk text gives 0. The lambda turns each row's name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Formats, ColourTest,
    ::testing::Values(
        // Text and stored number give the same colour.
        ColourCase{"FoundAsText", L"String Color", true, L"65280", 0, 65280u},
        ColourCase{"FoundAsNumber", L"String Color", false, nullptr, 65280, 65280u},
        ColourCase{"FileAsNumber", L"File Color", false, nullptr, 128, 128u},
        // Text that is no number falls back to the stored number, i.e. the default.
        ColourCase{"FoundNotANumber", L"String Color", true, L"green", 0, 255u},
        ColourCase{"FoundEmptyText", L"String Color", true, L"", 0, 255u},
        ColourCase{"FileTextWithTail", L"File Color", true, L"42 px", 0, 42u},
        // The grey that is only kept: no number fallback; junk converts to 0.
        ColourCase{"SelectedEmpty", L"Selected Color", true, L"", 0, 12632256u},
        ColourCase{"SelectedJunk", L"Selected Color", true, L"grey", 0, 0u},
        ColourCase{"SelectedNumberIgnored", L"Selected Color", false, nullptr, 7, 12632256u}),
    [](const ::testing::TestParamInfo<ColourCase>& info) { return info.param.name; });

TEST(WindowRectTest, FormatsAndParses)
{
    // The negative left edge checks that a minus sign survives both formatting and parsing.
    const CWindowRect rect{-8, 20, 1200, 900};
    EXPECT_EQ(FormatWindowRect(rect), L"-8,20,1200,900");
    EXPECT_EQ(ParseWindowRect(L"-8,20,1200,900"), rect);
    // An empty string yields a null rectangle, which is the same state an empty profile leaves in
    // m_rcWindow.
    EXPECT_TRUE(ParseWindowRect(L"").IsNull());
    // One character is skipped after each number, whatever it is.
    EXPECT_EQ(ParseWindowRect(L"1;2;3;4"), (CWindowRect{1, 2, 3, 4}));
    // Malformed parts give what the number conversion gives, and never read past the end.
    EXPECT_EQ(ParseWindowRect(L"10,x,30"), (CWindowRect{10, 0, 0, 30}));
    // Trace of "10,x,30": 10 is read and ',' skipped. At "x,30" the conversion gives 0 and 'x' is
    // skipped. At ",30" it gives 0 and ',' is skipped. Then 30 is read, giving {10,0,0,30}. "5,6"
    // runs out after two numbers, so the last two fields stay 0.
    EXPECT_EQ(ParseWindowRect(L"5,6"), (CWindowRect{5, 6, 0, 0}));
    // Trace: 1 is read, then the conversion at ",3,4" gives 0 and consumes the second comma as its
    // skipped character. The result is 3 and 4 in the last two fields.
    EXPECT_EQ(ParseWindowRect(L"1,,3,4"), (CWindowRect{1, 0, 3, 4}));
}

TEST_F(SettingsTest, EmptyProfileGivesTheDefaults)
{
    CAppSettings settings;
    CProcessInfo process;
    // Starts as "stale" to prove that Load overwrites the ignore text with empty rather than
    // leaving the caller's value in place.
    std::wstring ignore = L"stale";
    settings.Load(process, ignore);
    EXPECT_EQ(settings.m_crString, 255u);
    EXPECT_EQ(settings.m_crSelected, 12632256u);
    EXPECT_EQ(settings.m_crFile, 16711680u);
    EXPECT_TRUE(settings.m_rcWindow.IsNull());
    EXPECT_EQ(settings.m_nMaxItems, 5);
    EXPECT_EQ(settings.m_bFlatToolbar, 1);
    EXPECT_EQ(settings.m_strStartWith, L"");
    EXPECT_EQ(ignore, L"");
    // The processing options were loaded too: their loading defaults.
    EXPECT_EQ(process.m_bSubdirs, 1);
    EXPECT_EQ(process.m_bPrompt, 0);
    // Asserted first because calling back() on an empty string would be undefined behaviour.
    ASSERT_FALSE(process.m_strPath.empty());
    EXPECT_EQ(process.m_strPath.back(), L'\\');
}

TEST_F(SettingsTest, SaveAllThenLoadRestoresEverything)
{
    // Every field set here differs from its default, so a field that fails to round-trip cannot
    // pass by matching the default.
    CAppSettings saved;
    saved.m_strStartWith = L"Link to ";
    saved.m_bShowTree = 1;
    saved.m_bLoadTreeClosed = 1;
    saved.m_crString = 65280;
    saved.m_crSelected = 3;
    saved.m_crFile = 128;
    saved.m_nMaxItems = 7;
    CProcessInfo process;
    process.m_strPath = L"D:\\Links";
    process.m_strMask = L"*.lnk";
    process.m_bShowAll = 1;
    CRecentPaths recent;
    recent.Add(L"C:\\Old\\");
    recent.Add(L"D:\\Links");
    const CWindowRect rect{10, 20, 610, 470};
    saved.SaveAll(process, L"C:\\\r\nD:\\Tmp", recent, &rect);

    CAppSettings loaded;
    CProcessInfo loadedProcess;
    std::wstring ignore;
    loaded.Load(loadedProcess, ignore);
    EXPECT_EQ(loaded.m_strStartWith, L"Link to ");
    EXPECT_EQ(loaded.m_bShowTree, 1);
    EXPECT_EQ(loaded.m_bLoadTreeClosed, 1);
    EXPECT_EQ(loaded.m_crString, 65280u);
    EXPECT_EQ(loaded.m_crSelected, 3u);
    EXPECT_EQ(loaded.m_crFile, 128u);
    EXPECT_EQ(loaded.m_nMaxItems, 7);
    EXPECT_EQ(loaded.m_rcWindow, rect);
    EXPECT_EQ(ignore, L"C:\\\r\nD:\\Tmp");
    EXPECT_EQ(loadedProcess.m_strPath, L"D:\\Links");
    EXPECT_EQ(loadedProcess.m_strMask, L"*.lnk");
    EXPECT_EQ(loadedProcess.m_bShowAll, 1);
    // Colours are written as decimal text.
    EXPECT_EQ(m_profile.GetString(L"Options", L"String Color"), L"65280");

    // SaveAll also wrote the recent list. It is read back with the count that Load just restored,
    // which is 7.
    CRecentPaths loadedRecent;
    loadedRecent.Load(loaded.m_nMaxItems);
    ASSERT_EQ(loadedRecent.GetCount(), 2);
    // Entries are newest first, so the path added last comes back at index 0, and that is also the
    // selected entry.
    EXPECT_EQ(loadedRecent.Entries()[0], L"D:\\Links");
    EXPECT_EQ(loadedRecent.GetSelection(), 0);
}

TEST_F(SettingsTest, MinimisedOrMaximisedWindowKeepsTheStoredRectangle)
{
    // A static call that stores a rectangle ahead of SaveAll. When SaveAll receives nullptr
    // instead of a rectangle, it writes this stored one, formatted as four comma-separated
    // numbers.
    CAppSettings::SaveWindowPosition(CWindowRect{1, 2, 600, 500});
    CAppSettings settings;
    CProcessInfo process;
    CRecentPaths recent;
    settings.SaveAll(process, L"", recent, nullptr);
    EXPECT_EQ(m_profile.GetString(L"Options", L"Window Position"), L"1,2,600,500");
}

// ---- recent paths

TEST_F(SettingsTest, AddingAPathWithABackslashReplacesTheBareOne)
{
    // Paths are compared ignoring case and a trailing backslash. The fourth Add matches
    // "C:\\Links", removes it and puts its own spelling at the front. The count stays at 3, and
    // the newest entry is selected.
    CRecentPaths recent;
    recent.Add(L"C:\\Other");
    recent.Add(L"C:\\Links");
    recent.Add(L"D:\\Data\\");
    recent.Add(L"c:\\links\\");
    ASSERT_EQ(recent.GetCount(), 3);
    EXPECT_EQ(recent.Entries()[0], L"c:\\links\\");
    EXPECT_EQ(recent.Entries()[1], L"D:\\Data\\");
    EXPECT_EQ(recent.Entries()[2], L"C:\\Other");
    EXPECT_EQ(recent.GetSelection(), 0);
    // And the other way round: the bare path replaces the one with a backslash.
    recent.Add(L"D:\\DATA");
    ASSERT_EQ(recent.GetCount(), 3);
    EXPECT_EQ(recent.Entries()[0], L"D:\\DATA");
    // An empty path changes nothing.
    recent.Add(L"");
    // Adding an empty path leaves the list and its count as they were.
    EXPECT_EQ(recent.GetCount(), 3);
}

TEST_F(SettingsTest, LoadSkipsEmptyValuesAndSelectsTheCurrentPath)
{
    m_profile.WriteString(L"Settings", L"Path1", L"C:\\A\\");
    m_profile.WriteString(L"Settings", L"Path2", L"");
    m_profile.WriteString(L"Settings", L"Path3", L"C:\\B\\");
    m_profile.WriteString(L"Settings", L"Path6", L"C:\\Beyond\\");  // past the count of 5
    m_profile.WriteString(L"Settings", L"Path", L"c:\\b\\");
    CRecentPaths recent;
    recent.Load(5);
    ASSERT_EQ(recent.GetCount(), 2);
    EXPECT_EQ(recent.GetSelection(), 1);  // found ignoring case, not inserted again

    m_profile.WriteString(L"Settings", L"Path", L"E:\\New\\");
    // Loading again replaces the list rather than appending to it. The current path is not in the
    // list this time, so it is put in front, giving 3 entries with selection 0.
    recent.Load(5);
    ASSERT_EQ(recent.GetCount(), 3);
    EXPECT_EQ(recent.Entries()[0], L"E:\\New\\");
    EXPECT_EQ(recent.GetSelection(), 0);
}

TEST_F(SettingsTest, ZeroItemsKeepsOnlyTheCurrentPath)
{
    m_profile.WriteString(L"Settings", L"Path1", L"C:\\A\\");
    m_profile.WriteString(L"Settings", L"Path", L"C:\\Cur\\");
    CRecentPaths recent;
    // With a count of 0, no PathN values are read, and the current path is the only entry.
    recent.Load(0);
    ASSERT_EQ(recent.GetCount(), 1);
    EXPECT_EQ(recent.Entries()[0], L"C:\\Cur\\");
    recent.Add(L"C:\\Next\\");
    // Save(0) writes no PathN value, so the Path1 written before the test keeps its old text.
    recent.Save(0);
    EXPECT_EQ(m_profile.GetString(L"Settings", L"Path1"), L"C:\\A\\");  // untouched
}

TEST_F(SettingsTest, SaveWritesAtMostTheCountAndLeavesHigherValues)
{
    m_profile.WriteString(L"Settings", L"Path4", L"C:\\Old4\\");
    CRecentPaths recent;
    for (const wchar_t* p : {L"C:\\1\\", L"C:\\2\\", L"C:\\3\\", L"C:\\4\\", L"C:\\5\\", L"C:\\6\\"})
        recent.Add(p);
    // Save(3) writes the three newest entries, newest first: Path1=6, Path2=5, Path3=4. Path4 is
    // beyond the count and keeps what the profile already held.
    recent.Save(3);
    EXPECT_EQ(m_profile.GetString(L"Settings", L"Path1"), L"C:\\6\\");
    EXPECT_EQ(m_profile.GetString(L"Settings", L"Path3"), L"C:\\4\\");
    EXPECT_EQ(m_profile.GetString(L"Settings", L"Path4"), L"C:\\Old4\\");
}

TEST_F(SettingsTest, AHugeStoredCountIsBounded)
{
    m_profile.WriteInt(L"Options", L"Max Items Saved", 2000000000);
    CAppSettings settings;
    CProcessInfo process;
    std::wstring ignore;
    settings.Load(process, ignore);
    // Load stores the huge number as it is. Only RecentPathCount clamps it, to kRecentPathsLimit.
    EXPECT_EQ(settings.m_nMaxItems, 2000000000);
    EXPECT_EQ(settings.RecentPathCount(), CAppSettings::kRecentPathsLimit);
    CRecentPaths recent;
    recent.Load(settings.m_nMaxItems);  // returns at once instead of reading two billion values
    EXPECT_EQ(recent.GetCount(), 0);
}

} // namespace
