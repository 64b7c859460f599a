/*
 * Tests the option pieces that need no dialog. These are the colour palette's default cells, its
 * age ordering and the placement of its popup, the field checks and the gathering and applying of
 * option values, and the last open tab kept in a profile. They also cover the drive and share
 * table: its entry checks, its defaults and its round trip through the path namespace and a
 * profile. Each namespace test resets the global namespace at its end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/processinfo.h"
#include "app/settings.h"
#include "options/colorpalette.h"
#include "options/drivetable.h"
#include "options/optionsvalues.h"
#include "platform/wstrings.h"
#include "platform/profile.h"
#include "results/contrast.h"
#include "support/testutil.h"

namespace {

TEST(ColorPalette, StartsAsTheWindowsDefaultPalette)
{
    CColorPalette p;
    EXPECT_EQ(p.Colour(0), 0x000000u);
    EXPECT_EQ(p.Colour(1), 0x000080u);   // red 128 in the low byte
    EXPECT_EQ(p.Colour(9), 0xF0CAA6u);   // 166, 202, 240
    EXPECT_EQ(p.Colour(10), 0xF0FBFFu);  // 255, 251, 240
    EXPECT_EQ(p.Colour(19), 0xFFFFFFu);
    // Ages per cell, indexed by cell. Cell 0 is the youngest with 1, and cell 10 is the oldest
    // with 20.
    const int ages[] = {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2};
    for (int i = 0; i < CColorPalette::kCells; ++i) {
        EXPECT_EQ(p.Age(i), ages[i]) << "cell " << i;
    }
}

// The ages always stay a permutation of 1..20; using a cell makes it the youngest and
// ages only the cells that were younger than it.
TEST(ColorPalette, RecentColoursAge)
{
    CColorPalette p;
    p.Use(10);  // the oldest
    EXPECT_EQ(p.Age(10), 1);
    // Cell 0 had age 1, younger than cell 10's 20, so it moves up to 2. Cell 9 moves from 19 to
    // 20.
    EXPECT_EQ(p.Age(0), 2);
    EXPECT_EQ(p.Age(9), 20) << "the cell that had age 19 is now the oldest";
    p.Use(0);  // age 2: only cell 10 was younger
    EXPECT_EQ(p.Age(0), 1);
    EXPECT_EQ(p.Age(10), 2);
    EXPECT_EQ(p.Age(19), 3);
    // Indexed by age, so slot 0 stays unused and slots 1 to 20 must all be seen once.
    std::vector<bool> seen(21, false);
    for (int i = 0; i < CColorPalette::kCells; ++i)
        seen[static_cast<std::size_t>(p.Age(i))] = true;
    for (int age = 1; age <= 20; ++age) {
        EXPECT_TRUE(seen[static_cast<std::size_t>(age)]) << age;
    }
}

TEST(ColorPalette, OtherColourSelectsOrReplacesTheOldestCell)
{
    CColorPalette p;
    // A colour already there only selects and rejuvenates its cell.
    EXPECT_EQ(p.Adopt(0x0000FF), 13);
    EXPECT_EQ(p.Colour(13), 0x0000FFu);
    EXPECT_EQ(p.Age(13), 1);
    // A new one overwrites the oldest cell (10), which becomes the youngest.
    EXPECT_EQ(p.Adopt(0x123456), 10);
    EXPECT_EQ(p.Colour(10), 0x123456u);
    EXPECT_EQ(p.Age(10), 1);
    // Find returns -1 because no cell holds cell 10's old colour any more.
    EXPECT_EQ(p.Find(0xF0FBFF), -1);
    // The next new colour takes the next oldest (9, age 20 now).
    EXPECT_EQ(p.Adopt(0x654321), 9);
}

// Cells as light or as dark as the popup's face get a frame that shows them; the
// others are drawn as they are.
TEST(ColorPalette, CellsThatVanishOnTheFaceGetAFrame)
{
    const std::uint32_t lightFace = 0x00F4F5F6, darkFace = 0x00353535;
    const struct {
        std::uint32_t cell, face;
        bool framed;
    } cases[] = {
        {0x00FFFFFF, lightFace, true},   // white on Adwaita's face
        {0x00F0FBFF, lightFace, true},   // cell 10, 255,251,240
        {0x00000000, lightFace, false},  // black stands out
        {0x00000000, darkFace, true},
        {0x00FFFFFF, darkFace, false},
        {0x00FF0000, darkFace, true},    // pure blue on dark grey
        {0x000000FF, darkFace, false},   // pure red stands out there
    };
    for (const auto& c : cases) {
        // An empty optional means the cell is drawn without a frame.
        const auto frame = CellFrameColour(c.cell, c.face);
        EXPECT_EQ(frame.has_value(), c.framed) << std::hex << c.cell << " on " << c.face;
        if (frame) {
            // Any frame chosen must reach kGraphicContrast against the face, measured on the
            // colours converted from COLORREF.
            EXPECT_GE(ContrastRatio(RgbFromColorRef(*frame), RgbFromColorRef(c.face)), kGraphicContrast);
        }
    }
}

TEST(OptionsValues, RecentPathCountField)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* message;
        int value;
    };
    // An empty message means success with value set. The messages show the range kMinRecentPaths
    // to kMaxRecentPaths as 5 to 50. Surrounding spaces are accepted. Trailing letters, an empty
    // field and a number too big for an int all count as no integer, and value reads 0 after any
    // failure.
    const Case cases[] = {
        {L"5", L"", 5},
        {L"50", L"", 50},
        {L" 12 ", L"", 12},
        {L"4", L"Enter an integer between 5 and 50.", 0},
        {L"51", L"Enter an integer between 5 and 50.", 0},
        {L"-7", L"Enter an integer between 5 and 50.", 0},
        {L"", L"Enter an integer.", 0},
        {L"ten", L"Enter an integer.", 0},
        {L"12a", L"Enter an integer.", 0},
        {L"99999999999999999999", L"Enter an integer.", 0},
    };
    for (const Case& c : cases) {
        int value = 0;
        EXPECT_EQ(CheckIntegerField(c.text, kMinRecentPaths, kMaxRecentPaths, value), c.message)
            << std::wstring(c.text);
        EXPECT_EQ(value, c.value) << std::wstring(c.text);
    }
}

TEST(OptionsValues, GatherAndApplyEveryValue)
{
    CAppSettings settings;
    CProcessInfo process;
    std::wstring ignore = L"C:\\old";
    // Gathers the values from the settings, the process and the ignore list. Before any apply, the
    // mask and the found colour are still their defaults.
    COptionsValues v = GatherOptions(settings, process, ignore);
    EXPECT_EQ(v.m_strMask, L"*.lnk;*.url");
    EXPECT_EQ(v.m_crFound, kDefaultFoundColour);

    // Every value differs from the defaults, so each change flag checked below has a reason to be
    // set.
    v = {17, 0x00FF00, 0x800080, L"Clipboard", 1, 1, L"*.lnk;~*Copy*", L"Link to ", L"D:\\\r\nE:\\x"};
    const COptionsChanges changes = ApplyOptions(v, settings, process, ignore);
    EXPECT_TRUE(changes.m_bFoundColour && changes.m_bFileColour && changes.m_bMaxItems);
    // Gathering again must return exactly what was applied, so each field is written where it is
    // read.
    EXPECT_EQ(GatherOptions(settings, process, ignore), v);
    EXPECT_EQ(process.m_strOutputFile, L"Clipboard");
    EXPECT_EQ(ignore, L"D:\\\r\nE:\\x");

    // Applying the same values a second time reports no change at all.
    const COptionsChanges none = ApplyOptions(v, settings, process, ignore);
    EXPECT_FALSE(none.m_bFoundColour || none.m_bFileColour || none.m_bMaxItems);
}

TEST(OptionsValues, LastTab)
{
    CMemoryProfile profile;
    // The profile is a local, so SetProfile(nullptr) at the end keeps later tests from using it
    // after it is gone.
    SetProfile(&profile);
    // The argument is the number of pages. Nothing stored gives 0, and so does a stored page
    // outside that count, such as 7 out of 3.
    EXPECT_EQ(ReadLastTab(3), 0);
    WriteLastTab(2);
    EXPECT_EQ(ReadLastTab(3), 2);
    WriteLastTab(7);  // a page this sheet does not have
    EXPECT_EQ(ReadLastTab(3), 0);
    SetProfile(nullptr);
}

// The defaults map Z: to the root, C: to a temporary folder and one share. RestoreDefaults then
// fills the table from them before each test.
class DriveTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        defaults.drives[L'Z'] = "/";
        defaults.drives[L'C'] = tmp.HostPath("c");
        defaults.shares.emplace_back(L"\\\\srv\\Public", tmp.HostPath("pub"));
        tmp.MakeDir("c");
        tmp.MakeDir("pub");
        tmp.MakeDir("d");
        table.m_defaults = defaults;
        table.RestoreDefaults();
    }
    std::wstring Dir(const std::string& rel) const { return Utf8ToWide(tmp.HostPath(rel)); }

    CTempDir tmp;
    CPathNamespace::CDefaultTables defaults;
    CDriveTable table;
};

TEST_F(DriveTableTest, EntriesAreCheckedWithAClearMessage)
{
    struct Case {
        bool share;
        std::wstring name;
        std::wstring folder;
        int editing;
        std::wstring message;
        std::wstring normalised;
    };
    const std::wstring d = Dir("d");
    // A drive name is normalised to an upper-case letter with a colon. Editing index 0 lets C:
    // keep its own name. The folder must exist and be absolute. Share names take either slash and
    // lose a trailing one. A share that differs only in case counts as a duplicate.
    const Case cases[] = {
        {false, L"d", d, -1, L"", L"D:"},
        {false, L"e:\\", d, -1, L"", L"E:"},
        {false, L"C:", d, -1, L"The drive C: is already in the table.", L""},
        {false, L"c", d, 0, L"", L"C:"},  // editing C: itself
        {false, L"CD", d, -1, L"A drive is one letter from A to Z, followed by a colon (C:).", L""},
        {false, L"1:", d, -1, L"A drive is one letter from A to Z, followed by a colon (C:).", L""},
        {false, L"D:", d + L"/missing", -1, L"The folder \"" + d + L"/missing\" does not exist.", L""},
        {false, L"D:", L"relative/dir", -1, L"Enter the full path of a folder on this computer (it begins with /).", L""},
        {true, L"\\\\nas\\media", d, -1, L"", L"\\\\nas\\media"},
        {true, L"//nas/media/", d, -1, L"", L"\\\\nas\\media"},
        {true, L"\\\\SRV\\public", d, -1, L"The share \\\\SRV\\public is already in the table.", L""},
        {true, L"\\\\media", d, -1, L"", L""},
        {true, L"\\media", d, -1, L"", L""},
        {true, L"\\\\\\media", d, -1, L"", L""},
        {true, L"\\\\nas\\a\\b", d, -1, L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.name));
        CDriveEntry e{c.name, c.folder};
        const std::wstring message = c.share ? table.CheckShare(e, c.editing) : table.CheckDrive(e, c.editing);
        // A malformed share name has no exact expected text, only a message that begins with "A
        // share is named".
        if (c.share && c.normalised.empty() && c.message.empty()) {
            EXPECT_EQ(message.rfind(L"A share is named", 0), 0u) << std::wstring(message);
        } else {
            EXPECT_EQ(message, c.message);
        }
        if (message.empty()) {
            EXPECT_EQ(e.m_strName, c.normalised);
        }
    }
}

TEST_F(DriveTableTest, DefaultsAreMarkedAndRestorable)
{
    // After RestoreDefaults, index 0 is C: and the last drive is Z:, so pop_back below removes Z:.
    ASSERT_EQ(table.m_drives.size(), 2u);
    EXPECT_TRUE(table.IsDefaultDrive(table.m_drives[0]));  // C:
    EXPECT_TRUE(table.IsDefaultShare(table.m_shares[0]));
    // C: moved elsewhere is no default any more; Z: removed.
    table.m_drives[0].m_strFolder = Dir("d");
    EXPECT_FALSE(table.IsDefaultDrive(table.m_drives[0]));
    table.m_drives.pop_back();
    table.m_drives.push_back({L"D:", Dir("d")});
    // RestoreDefaults puts Z: back and C: on its default folder, keeps the added D:, and sorts by
    // letter.
    table.RestoreDefaults();
    EXPECT_EQ(table.m_drives, (std::vector<CDriveEntry>{{L"C:", Dir("c")}, {L"D:", Dir("d")}, {L"Z:", L"/"}}));
}

TEST_F(DriveTableTest, TablesGoIntoTheNamespaceAndSurviveARestart)
{
    CMemoryProfile profile;
    CPathNamespace& names = CPathNamespace::Get();
    table.m_drives.erase(table.m_drives.begin());  // the default C: goes
    table.m_drives.push_back({L"D:", Dir("d")});
    table.Sort();
    table.ApplyTo(names);
    names.SaveTo(profile);
    EXPECT_FALSE(names.IsDriveMapped(L'C'));
    EXPECT_TRUE(names.IsDriveMapped(L'D'));

    // The next start: defaults first, then what was saved.
    names.ResetToDefaults();
    names.MapDrive(L'C', tmp.HostPath("c"));
    names.LoadFrom(profile);
    EXPECT_FALSE(names.IsDriveMapped(L'C')) << "a removed default stays removed";
    EXPECT_TRUE(names.IsDriveMapped(L'D'));
    // Rebuilding the table from the namespace must give back the same drives, and the default
    // share is unchanged.
    CDriveTable again = CDriveTable::FromNamespace(names, defaults);
    EXPECT_EQ(again.m_drives, table.m_drives);
    ASSERT_EQ(again.m_shares.size(), 1u);
    EXPECT_EQ(again.m_shares[0].m_strName, L"\\\\srv\\Public");
    // Clears the global namespace so that D: does not reach later tests.
    names.ResetToDefaults();
}

} // namespace

namespace {
// The arguments are the button's left, top and bottom, then the popup's width and height, then the
// screen's size.
TEST(ColorPalette, PopupOpensBelowOrAboveAndStaysOnTheScreen)
{
    // Button at (100, 200)-(160, 228), popup 98 x 155, screen 1280 x 1024.
    CPopupPlace p = PlaceColourPopup(100, 200, 228, 98, 155, 1280, 1024);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 228);
    // Opening below would end at 928 + 155 = 1083, past 1024, so the popup opens above at 745.
    p = PlaceColourPopup(100, 900, 928, 98, 155, 1280, 1024);
    EXPECT_EQ(p.y, 900 - 155) << "near the bottom it opens above the button";
    // Placed at 1250, the popup would end at 1348, past 1280, so it shifts to 1182.
    p = PlaceColourPopup(1250, 200, 228, 98, 155, 1280, 1024);
    EXPECT_EQ(p.x, 1280 - 98) << "near the right edge it moves left";
}
} // namespace
