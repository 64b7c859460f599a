#include "shortcut/scriptfile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <string>
#include <vector>

#include "app/pathnormalizer.h"
#include "app/processinfo.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "support/testutil.h"

namespace {

// Copies each char as one byte with no encoding, so "\xE9" in a literal reaches the loader as the
// single byte 0xE9.
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The FF FE prefix is the UTF-16 little-endian byte order mark, and it is what makes the loader
// set m_bUnicode.
std::vector<std::uint8_t> Utf16File(const std::wstring& text)
{
    std::vector<std::uint8_t> out = {0xFF, 0xFE};
    const auto body = WideToUtf16Le(text);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

TEST(ScriptReaderTest, SectionsLinesAndWhatIsSkipped)
{
    CScriptFile file;
    // The expected results show what the reader drops: the line before any header, "just a comment
    // line", the empty line and "[Broken". Text after "]" is not part of the name, and an unclosed
    // header starts no section, so Path=C:\y still lands in Action1.
    ASSERT_TRUE(file.LoadFromBytes(Bytes("comment=before any section\r\n"
                                          "[Default]\r\n"
                                          "just a comment line\r\n"
                                          "\r\n"
                                          "Mask=*.lnk\r\n"
                                          "[Action1] trailing text\n"
                                          "Path = C:\\x\n"
                                          "[Broken\n"
                                          "Path=C:\\y\n"
                                          "no equals on the last line")));
    // No FF FE prefix, so the bytes were read as ANSI.
    EXPECT_FALSE(file.m_bUnicode);
    ASSERT_EQ(file.m_sections.size(), 2u);
    EXPECT_EQ(file.m_sections[0]->m_strName, L"Default");
    EXPECT_EQ(file.m_sections[0]->m_lines, std::vector<std::wstring>{L"Mask=*.lnk"});
    EXPECT_EQ(file.m_sections[1]->m_strName, L"Action1");
    EXPECT_EQ(file.m_sections[1]->m_lines,
              (std::vector<std::wstring>{L"Path = C:\\x", L"Path=C:\\y", L"no equals on the last line"}));
    // Nothing is trimmed: "Path = C:\x" holds the key "Path ", so "Path" finds the
    // line after it.
    std::wstring path;
    // The key is matched case-insensitively: "path" finds "Path=".
    EXPECT_TRUE(file.m_sections[1]->GetText(L"path", path));
    EXPECT_EQ(path, L"C:\\y");
}

TEST(ScriptReaderTest, EmptyFileIsNotAScript)
{
    CScriptFile file;
    // Zero bytes make the load fail rather than yield a script with no sections.
    EXPECT_FALSE(file.LoadFromBytes({}));
}

TEST(ScriptReaderTest, Utf16WithByteOrderMark)
{
    CScriptFile file;
    ASSERT_TRUE(file.LoadFromBytes(Utf16File(L"[Default]\r\nSearch_string=C:\\Ünïcode\r\n")));
    EXPECT_TRUE(file.m_bUnicode);
    // Section names are matched case-insensitively as well: "default" finds "Default".
    const CSection* s = file.FindSection(L"default");
    ASSERT_NE(s, nullptr);
    std::wstring value;
    EXPECT_TRUE(s->GetText(L"SEARCH_STRING", value));
    EXPECT_EQ(value, L"C:\\Ünïcode");
}

TEST(ScriptReaderTest, AnsiBytesGoThroughTheCodePage)
{
    CScriptFile file;
    // The single byte 0xE9 must come out as U+00E9 after the code page conversion.
    ASSERT_TRUE(file.LoadFromBytes(Bytes("[Default]\nPath=C:\\Caf\xE9\n")));
    std::wstring value;
    ASSERT_TRUE(file.FindSection(L"Default")->GetText(L"Path", value));
    EXPECT_EQ(value, L"C:\\Caf\u00E9");
}

TEST(ScriptReaderTest, KeyLookup)
{
    CSection s;
    s.m_lines = {L"Mask", L"Mask=", L"Mask=*.url", L"MaskX=1", L"Show All=7"};
    std::wstring text = L"x";
    // text starts as "x", so an empty result proves GetText overwrites the output with the empty
    // value of "Mask=".
    EXPECT_TRUE(s.GetText(L"mask", text));
    EXPECT_EQ(text, L"");  // the first line longer than the key with "=" after it
    int n = -1;
    EXPECT_TRUE(s.GetNumber(L"show all", n));
    EXPECT_EQ(n, 7);
    // "Show" does not match "Show All=7", because the character after the key must be "=". On a
    // miss, n keeps its earlier value of 7.
    EXPECT_FALSE(s.GetNumber(L"Show", n));
    EXPECT_EQ(n, 7);
}

TEST(ScriptReaderTest, NumbersAreReadLikeTheCLibrary)
{
    struct Case {
        const wchar_t* text;
        int value;
    } cases[] = {
        {L"1", 1},        {L"  +12abc", 12}, {L"-3", -3},        {L"abc", 0},
        {L"", 0},         {L" 0x10", 0},     {L"99999999999", INT_MAX},
        {L"-99999999999", INT_MIN},
    };
    // Leading spaces and a sign are accepted, and reading stops at the first non-digit, so
    // "+12abc" gives 12. No digits at all gives 0, and " 0x10" reads "0" and stops at "x". Values
    // out of range clamp to INT_MAX or INT_MIN.
    for (const auto& c : cases) {
        EXPECT_EQ(ParseScriptNumber(c.text), c.value) << c.text;
    }
}

TEST(ScriptReaderTest, EveryKeyReachesItsField)
{
    CScriptFile file;
    // Key names are written exactly as scripts spell them, with spaces ("Show All") and
    // underscores ("Search_string"). Each key must reach its own CProcessInfo field.
    ASSERT_TRUE(file.LoadFromBytes(Bytes("[A]\n"
                                          "Search_string=s1|s2\nReplace_string=r1|r2\nMask=*.x\n"
                                          "Path=C:\\p\nSearch_subdir=1\nShow All=1\nIgnore Drives=A:|B:\n"
                                          "Prompt on replace=0\nSearch fields=3\nOutput_File=C:\\o.txt\n"
                                          "Append to output file=1\nShow Progress=1\nUNC left=0\n"
                                          "Check before replace=0\nMake tracking=1\nMake Non Tracking=1\n")));
    CProcessInfo info;
    ApplyScriptSection(*file.FindSection(L"A"), info);
    EXPECT_EQ(info.m_strSearch, L"s1|s2");
    EXPECT_EQ(info.m_strReplace, L"r1|r2");
    EXPECT_EQ(info.m_strMask, L"*.x");
    EXPECT_EQ(info.m_strPath, L"C:\\p");
    EXPECT_EQ(info.m_bSubdirs, 1);
    EXPECT_EQ(info.m_bShowAll, 1);
    EXPECT_EQ(info.m_strIgnoreDrives, L"A:|B:");
    EXPECT_EQ(info.m_bPrompt, 0);
    EXPECT_EQ(info.m_nSearchFields, 3);
    EXPECT_EQ(info.m_strOutputFile, L"C:\\o.txt");
    EXPECT_EQ(info.m_bAppend, 1);
    EXPECT_EQ(info.m_bShowProgress, 1);
    EXPECT_EQ(info.m_bUncLeft, 0);
    EXPECT_EQ(info.m_bCheckBeforeReplace, 0);
    EXPECT_EQ(info.m_bMakeTracking, 1);
    EXPECT_EQ(info.m_bMakeNonTracking, 1);
}

class ScriptActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPathNamespace::Get().Clear();
        tmp.MapAsDrive(L'S');
        ASSERT_TRUE(CCurrentDirectory::Get().Set(L"S:\\"));
    }
    void TearDown() override
    {
        CPathNamespace::Get().ResetToDefaults();
        CCurrentDirectory::Get().ResetFromHost();
    }
    // Writes the text to the same script.srs each time, so a test may reload several scripts in
    // turn. Returns the number of actions Load built.
    int Load(const std::string& text)
    {
        tmp.WriteFile("script.srs", text);
        return actions.Load(L"S:\\script.srs");
    }
    CTempDir tmp;
    CProcessArray actions;
};

TEST_F(ScriptActionsTest, ActionsInNumberOrderWithDefaults)
{
    // Action3 comes first in the file but becomes index 1, and the missing Action2 leaves no gap.
    // "[default]" and "search_string" in lower case still count.
    ASSERT_EQ(Load("[Action3]\nSearch_string=three\nMask=*.url\n"
                   "[default]\nsearch_string=def\nMask=*.lnk\nShow All=1\n"
                   "[Action1]\nPath=C:\\one\n"),
              2);
    const CProcessInfo* a1 = actions.GetAt(0);
    const CProcessInfo* a3 = actions.GetAt(1);
    EXPECT_EQ(a1->m_strPath, L"C:\\one");
    EXPECT_EQ(a1->m_strSearch, L"def");    // from Default
    EXPECT_EQ(a1->m_strMask, L"*.lnk");
    EXPECT_EQ(a3->m_strSearch, L"three");  // the action's own value wins
    EXPECT_EQ(a3->m_strMask, L"*.url");
    EXPECT_EQ(a3->m_bShowAll, 1);
    EXPECT_EQ(a3->m_bPrompt, 1);           // a fresh record's defaults, not the profile's
    EXPECT_EQ(a3->m_bSubdirs, 0);
    // Load puts the queue back at its first action.
    EXPECT_EQ(actions.m_nCurrent, 0);
}

TEST_F(ScriptActionsTest, SectionsThatAreNotPlainActionNumbers)
{
    EXPECT_EQ(Load("[Default]\nMask=*.lnk\n"), 0);
    EXPECT_EQ(Load("[Action01]\nPath=C:\\x\n"), 0);  // raises the bound, never read
    // Only ACTION1 becomes an action; the section prefix is matched without regard to case.
    EXPECT_EQ(Load("[Action01]\nPath=C:\\x\n[ACTION1]\nPath=C:\\y\n"), 1);
    EXPECT_EQ(actions.GetAt(0)->m_strPath, L"C:\\y");
    // None of these section names is "Action" followed directly by a positive number, so none
    // becomes an action.
    EXPECT_EQ(Load("[Action]\n[Action0]\n[Action-2]\n[Action 1]\n[Actions1]\n"), 0);
    // The first section of a number counts.
    EXPECT_EQ(Load("[Action1]\nPath=first\n[Action1]\nPath=second\n"), 1);
    EXPECT_EQ(actions.GetAt(0)->m_strPath, L"first");
}

TEST_F(ScriptActionsTest, HugeActionNumberLoadsAtOnce)
{
    const auto start = std::chrono::steady_clock::now();
    // 2147483647 is INT_MAX. The two-second bound shows Load does not step through every number up
    // to the highest one. The huge action still sorts after Action1.
    EXPECT_EQ(Load("[Action2147483647]\nPath=C:\\last\n[Action1]\n"), 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(actions.GetAt(1)->m_strPath, L"C:\\last");
}

TEST_F(ScriptActionsTest, UnreadableOrEmptyFileGivesNoAction)
{
    CScriptFile file;
    // A missing file fails LoadScript and leaves an error message behind.
    EXPECT_FALSE(file.LoadScript(L"S:\\missing.srs"));
    EXPECT_FALSE(file.m_strError.empty());
    EXPECT_EQ(actions.Load(L"S:\\missing.srs"), 0);
    // An empty file and a folder named like a script both give zero actions.
    EXPECT_EQ(Load(""), 0);
    tmp.MakeDir("folder.srs");
    EXPECT_EQ(actions.Load(L"S:\\folder.srs"), 0);
}

TEST_F(ScriptActionsTest, RelativeNameIsFoundInTheCurrentDirectory)
{
    tmp.WriteFile("sub/run.srs", "[Action1]\nPath=x\n");
    ASSERT_TRUE(CCurrentDirectory::Get().Set(L"S:\\sub"));
    // The bare name is resolved against the current directory S:\sub.
    EXPECT_EQ(actions.Load(L"run.srs"), 1);
}

TEST_F(ScriptActionsTest, LoadEmptiesTheQueueFirst)
{
    ASSERT_EQ(Load("[Action1]\n[Action2]\n"), 2);
    // Moving the queue along by hand checks that a later Load resets it.
    actions.m_nCurrent = 2;
    ASSERT_EQ(Load("[Action1]\n"), 1);
    EXPECT_EQ(actions.m_nCurrent, 0);
}

} // namespace
