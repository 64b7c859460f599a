/*
 * Tests reading string values from Wine registry text and finding that text through the drive
 * mapping. FindRegistryString parses user.reg text, matches key and value names in any letter
 * case, and decodes Wine's escape and value spellings. GetMappedWinePrefix goes from the C:
 * mapping to the folder above drive_c, and ReadUserRegistryString reads that prefix's user.reg.
 * The fixture clears the global path namespace before each test and restores defaults afterwards,
 * so drive mappings set in one test do not leak into the next.
 */
#include "platform/winereg.h"

#include <gtest/gtest.h>

#include "platform/winpath.h"
#include "support/testutil.h"

namespace {

// The key is given with single backslashes; in the file's headers they are doubled.
const wchar_t kShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// A user.reg as Wine writes it: escaped key names, several keys with the same value
// names, and the value spellings Wine uses.
const char kUserReg[] =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\User Shell Folders] 1700000000\n"
    "#time=1da1b2c3d4e5f60\n"
    "\"Recent\"=str(2):\"%USERPROFILE%\\\\AppData\\\\Roaming\\\\Microsoft\\\\Windows\\\\Recent\"\n"
    "\n"
    "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] 1700000000\n"
    "#time=1da1b2c3d4e5f60\n"
    "\"AppData\"=\"C:\\\\users\\\\ann\\\\AppData\\\\Roaming\"\n"
    "\"Cookies\"=dword:00000001\n"
    "\"Quoted\"=\"say \\\"hi\\\"\"\n"
    "\"Unicode\"=\"C:\\\\users\\\\Ren\\x00e9e\\\\x\\x4e2d1\"\n"
    "\"Expand\"=str(2):\"%USERPROFILE%\\\\Recent\"\n"
    "\"Hex\"=hex(2):25,00,55,00,53,00,45,00,52,00,50,00,52,00,4f,00,46,00,49,00,\\\n"
    "  4c,00,45,00,25,00,5c,00,52,00,00,00\n"
    "\"Recent\"=\"C:\\\\users\\\\ann\\\\AppData\\\\Roaming\\\\Microsoft\\\\Windows\\\\Recent\"\r\n"
    "@=\"default\"\n"
    "\n"
    "[Software\\\\Other] 1700000000\n"
    "\"Missing\"=\"elsewhere\"\n";

// Covers quoted strings with escaped quotes and \x escapes, str(2) strings, hex(2) byte lists
// continued over a trailing backslash, the @ default value read under an empty name, and a line
// ending in "\r\n". A dword value and a value of another key are not found.
TEST(RegistryFileTest, ReadsStringValuesInEverySpelling)
{
    struct Case {
        const wchar_t* key;
        const wchar_t* name;
        bool found;
        const wchar_t* value;
    } cases[] = {
        {kShellFolders, L"Recent", true, L"C:\\users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Recent"},
        // Key and value names in any letter case; the first key of that name's value
        // does not answer for the second.
        {L"software\\microsoft\\windows\\currentversion\\explorer\\shell folders", L"RECENT", true,
         L"C:\\users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Recent"},
        {L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", L"Recent", true,
         L"%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Windows\\Recent"},
        {kShellFolders, L"Quoted", true, L"say \"hi\""},
        // \x takes at most four hex digits: "\x00e9e" is U+00E9 then "e", "\x4e2d1" U+4E2D then "1".
        {kShellFolders, L"Unicode", true, L"C:\\users\\Ren\u00e9e\\x\u4e2d" L"1"},
        {kShellFolders, L"Expand", true, L"%USERPROFILE%\\Recent"},
        {kShellFolders, L"Hex", true, L"%USERPROFILE%\\R"},
        {kShellFolders, L"", true, L"default"},
        {kShellFolders, L"Cookies", false, L""},   // a number, not a string
        {kShellFolders, L"Missing", false, L""},   // in another key
        {L"Software\\Nothing", L"Recent", false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << std::string(c.name, c.name + wcslen(c.name)));
        std::wstring value;
        // The value is compared only on a hit; a miss makes no promise about it.
        EXPECT_EQ(FindRegistryString(kUserReg, c.key, c.name, value), c.found);
        if (c.found) {
            EXPECT_EQ(value, c.value);
        }
    }
}

// An unterminated quote, non-hex bytes and a line without '=' are each skipped without ending the
// scan, so the good line after them is still found.
TEST(RegistryFileTest, DamagedLinesAreSkipped)
{
    const char text[] =
        "[Software\\\\Key] 1\n"
        "\"Recent\"=\"unterminated\n"
        "\"Bad\"=hex(2):zz,00\n"
        "garbage line\n"
        "\"Recent2\"=\"ok\"\n";
    std::wstring value;
    EXPECT_FALSE(FindRegistryString(text, L"Software\\Key", L"Recent", value));
    EXPECT_FALSE(FindRegistryString(text, L"Software\\Key", L"Bad", value));
    EXPECT_TRUE(FindRegistryString(text, L"Software\\Key", L"Recent2", value));
    EXPECT_EQ(value, L"ok");
}

// Clear removes every mapping, and Z: is mapped to the host root, so only the C: mappings each
// test adds decide where the prefix is.
class UserRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPathNamespace::Get().Clear();
        CPathNamespace::Get().MapDrive(L'Z', "/");
    }
    void TearDown() override { CPathNamespace::Get().ResetToDefaults(); }
    CTempDir tmp;
};

TEST_F(UserRegistryTest, ComesFromThePrefixBehindDriveC)
{
    tmp.MakeDir("prefix/drive_c");
    tmp.WriteFile("prefix/user.reg", kUserReg);
    std::wstring value;
    // No C: drive, or one that is no prefix's drive_c: no registry.
    EXPECT_FALSE(ReadUserRegistryString(kShellFolders, L"Recent", value));
    // C: must point at drive_c inside a prefix whose user.reg sits beside it; pointing C: at the
    // prefix folder itself finds nothing.
    CPathNamespace::Get().MapDrive(L'C', tmp.HostPath("prefix"));
    EXPECT_FALSE(ReadUserRegistryString(kShellFolders, L"Recent", value));

    // Once C: points at drive_c, GetMappedWinePrefix reports its parent folder.
    CPathNamespace::Get().MapDrive(L'C', tmp.HostPath("prefix/drive_c"));
    std::string prefix;
    ASSERT_TRUE(GetMappedWinePrefix(prefix));
    EXPECT_EQ(prefix, tmp.HostPath("prefix"));
    ASSERT_TRUE(ReadUserRegistryString(kShellFolders, L"Recent", value));
    EXPECT_EQ(value, L"C:\\users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Recent");
}

// A drive_c without a user.reg next to it is not taken for a prefix, so the lookup fails at
// GetMappedWinePrefix already.
TEST_F(UserRegistryTest, APrefixWithoutUserRegHasNoValues)
{
    tmp.MakeDir("prefix/drive_c");
    CPathNamespace::Get().MapDrive(L'C', tmp.HostPath("prefix/drive_c"));
    std::string prefix;
    EXPECT_FALSE(GetMappedWinePrefix(prefix));
    std::wstring value;
    EXPECT_FALSE(ReadUserRegistryString(kShellFolders, L"Recent", value));
}

}  // namespace
