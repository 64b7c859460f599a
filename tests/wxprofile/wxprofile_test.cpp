/*
 * Tests CWxConfigProfile against a file in a temporary folder. Values written and flushed by one
 * profile object are read back by a fresh object opened on the same path. Missing or unparsable
 * values fall back to the caller's default, and section and key names match regardless of case.
 * With no path given, the file sits under XDG_CONFIG_HOME. Each test owns its CTempDir, so no file
 * outlives its test.
 */
#include "platform/wxprofile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "support/testutil.h"

namespace {

// Reads the whole file as narrow text so a test can search the saved form directly; a path that
// cannot be opened gives an empty string.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(WxProfileTest, ValuesRoundTripThroughTheFile)
{
    CTempDir tmp;
    const std::string file = tmp.HostPath("Quorvel.conf");
    // Names and values carry line breaks, spaces at the ends, quotes, comment and group
    // characters, equals signs, backslashes, percent and dollar signs and non-ASCII characters, so
    // the stored form must keep each of them intact to read back unchanged.
    const std::vector<std::pair<std::wstring, std::wstring>> strings = {
        {L"Search_string", L"C:\\Old\r\nD:\\New"},
        {L"Prompt on replace", L"  spaced  "},
        {L"ProgramFiles(x86)", L"\"quoted\" ; # [not a group] = x"},
        {L"Path/With%Slash", L"$HOME and %TEMP% stay"},
        {L"[odd]=name", L"tab\there \\ back\\slash"},
        {L"Unicode \x00E9\x4E2D", L"\x00E9t\x00E9 \x4E2D\x6587 \x1F600"},
        {L"Empty", L""},
    };
    // The bytes cover zero, the ASCII edge, values above 127 and a CR LF pair.
    const std::vector<std::uint8_t> bytes = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0x0D, 0x0A};
    {
        // The writer lives in its own scope, so it is flushed and destroyed before a second object
        // reads the file.
        CWxConfigProfile p(file);
        for (auto& [name, value] : strings) {
            EXPECT_TRUE(p.WriteString(L"Settings", name, value));
        }
        EXPECT_TRUE(p.WriteInt(L"Flags", L"Search fields", 15));
        EXPECT_TRUE(p.WriteInt(L"Flags", L"Negative", -7));
        // INT_MIN checks that the smallest int survives being stored as text and parsed back.
        EXPECT_TRUE(p.WriteInt(L"Flags", L"Smallest", INT_MIN));
        EXPECT_TRUE(p.WriteBinary(L"Settings", L"ToolBar", bytes));
        // An empty vector must still be stored, because reading it back below must succeed with
        // nothing.
        EXPECT_TRUE(p.WriteBinary(L"Settings", L"Nothing", {}));
        EXPECT_TRUE(p.Flush());
    }
    CWxConfigProfile p(file);
    for (auto& [name, value] : strings) {
        EXPECT_EQ(value, p.GetString(L"Settings", name, L"default")) << testing::PrintToString(name);
    }
    EXPECT_EQ(15, p.GetInt(L"Flags", L"Search fields", 0));
    EXPECT_EQ(-7, p.GetInt(L"Flags", L"Negative", 0));
    EXPECT_EQ(INT_MIN, p.GetInt(L"Flags", L"Smallest", 0));
    std::vector<std::uint8_t> got;
    ASSERT_TRUE(p.GetBinary(L"Settings", L"ToolBar", got));
    EXPECT_EQ(bytes, got);
    ASSERT_TRUE(p.GetBinary(L"Settings", L"Nothing", got));
    EXPECT_TRUE(got.empty());

    // The file has no kinds: a number reads back as its text.
    EXPECT_EQ(L"15", p.GetString(L"Flags", L"Search fields"));
}

TEST(WxProfileTest, MissingAndMistypedValuesGiveDefaults)
{
    CTempDir tmp;
    CWxConfigProfile p(tmp.HostPath("q.conf"));
    EXPECT_EQ(L"*.lnk;*.url", p.GetString(L"Settings", L"Mask", L"*.lnk;*.url"));
    EXPECT_EQ(5, p.GetInt(L"Options", L"Max Items Saved", 5));
    p.WriteString(L"Options", L"String Color", L"not a number");
    // The text exceeds the int range, so GetInt must return the default rather than a truncated
    // value.
    p.WriteString(L"Options", L"Overflow", L"99999999999");
    p.WriteString(L"Settings", L"Broken bytes", L"0G");
    EXPECT_EQ(255, p.GetInt(L"Options", L"String Color", 255));
    EXPECT_EQ(3, p.GetInt(L"Options", L"Overflow", 3));
    // got starts as {1} so the final check proves that a failed GetBinary leaves its output
    // untouched.
    std::vector<std::uint8_t> got = {1};
    EXPECT_FALSE(p.GetBinary(L"Settings", L"Broken bytes", got));
    EXPECT_FALSE(p.GetBinary(L"Settings", L"Absent", got));
    EXPECT_EQ(std::vector<std::uint8_t>{1}, got);
}

TEST(WxProfileTest, NamesIgnoreCaseAndDeleteRemoves)
{
    CTempDir tmp;
    const std::string file = tmp.HostPath("q.conf");
    {
        CWxConfigProfile p(file);
        p.WriteString(L"Settings", L"Path1", L"C:\\Links");
        p.WriteString(L"SETTINGS", L"PATH1", L"D:\\Other");  // the same value, not a second one
        p.WriteInt(L"Flags", L"Show All", 1);
        EXPECT_EQ(L"D:\\Other", p.GetString(L"settings", L"path1"));
        EXPECT_TRUE(p.DeleteEntry(L"flags", L"SHOW ALL"));
        EXPECT_EQ(0, p.GetInt(L"Flags", L"Show All", 0));
    }
    // The saved file keeps the spelling written first, so the upper-case names from the second
    // write must not appear in it.
    std::string text = ReadText(file);
    EXPECT_EQ(std::string::npos, text.find("SETTINGS")) << text;
    EXPECT_EQ(std::string::npos, text.find("PATH1")) << text;
    EXPECT_EQ(L"D:\\Other", CWxConfigProfile(file).GetString(L"Settings", L"Path1"));
}

TEST(WxProfileTest, DefaultFileLivesInTheXdgConfigFolder)
{
    CTempDir tmp;
    // The old value is kept so the variable can be restored once the profile is gone, leaving
    // later tests in this process with their starting environment.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::optional<std::string> saved;
    if (old)
        saved = old;
    // Neither cfg nor cfg/sub exists yet, so the flush below must create both folders.
    setenv("XDG_CONFIG_HOME", tmp.HostPath("cfg/sub").c_str(), 1);
    {
        CWxConfigProfile p;
        EXPECT_EQ(tmp.HostPath("cfg/sub/Quorvel.conf"), p.FilePath());
        p.WriteString(L"Settings", L"Path", L"C:\\");
        EXPECT_TRUE(p.Flush());  // creates the missing folders
    }
    if (saved)
        setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    EXPECT_TRUE(tmp.Exists("cfg/sub/Quorvel.conf"));
}

} // namespace
