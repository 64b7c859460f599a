#include "enum/incexclrules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/messagepump.h"
#include "enum/filelist.h"
#include "platform/profile.h"
#include "platform/winpath.h"
#include "support/testutil.h"

namespace {

// One rule line, the fields it loads as, and the line the fields store back to.
struct RuleCase {
    const wchar_t* line;
    int type;
    int dirMode;
    int anyLevels;
    int alsoSubdirs;
    const wchar_t* dir;
    const wchar_t* files;
    const wchar_t* storedBack;
};

const RuleCase kRuleCases[] = {
    {L"*.lnk", 0, 0, 0, 0, L"", L"*.lnk", L"*.lnk"},
    {L"~*Copy*", 1, 0, 0, 0, L"", L"*Copy*", L"~*Copy*"},
    {L"\\Temp\\*.lnk", 0, 1, 0, 0, L"\\Temp\\", L"*.lnk", L"\\Temp\\*.lnk"},
    {L"\\*\\Temp\\*\\*.lnk", 0, 1, 1, 1, L"\\Temp\\", L"*.lnk", L"\\*\\Temp\\*\\*.lnk"},
    {L"~\\*\\Temp\\*\\*.tmp", 1, 1, 1, 1, L"\\Temp\\", L"*.tmp", L"~\\*\\Temp\\*\\*.tmp"},
    {L"\\Temp\\*\\*.lnk", 0, 1, 0, 1, L"\\Temp\\", L"*.lnk", L"\\Temp\\*\\*.lnk"},
    // Both prefix and suffix tests need four characters: "\*\" is a directory.
    {L"\\*\\", 0, 1, 0, 0, L"\\*\\", L"", L"\\*\\"},
    {L"~\\*.tmp", 1, 1, 0, 0, L"\\", L"*.tmp", L"~\\*.tmp"},
    {L"a\\b\\c.lnk", 0, 1, 0, 0, L"a\\b\\", L"c.lnk", L"\\a\\b\\c.lnk"},
    {L" ", 0, 0, 0, 0, L"", L"", L""},
    {L"", 0, 0, 0, 0, L"", L"", L""},
};

TEST(IncExclRules, LinesLoadIntoFieldsAndStoreBack)
{
    for (const RuleCase& c : kRuleCases) {
        SCOPED_TRACE(testing::Message() << "line \"" << std::wstring(c.line) << "\"");
        CIncExclFields f = RuleFieldsFromText(c.line);
        EXPECT_EQ(f.m_nType, c.type);
        EXPECT_EQ(f.m_nDirMode, c.dirMode);
        EXPECT_EQ(f.m_bAnyLevels, c.anyLevels);
        EXPECT_EQ(f.m_bAlsoSubdirs, c.alsoSubdirs);
        EXPECT_EQ(f.m_strDirMatch, c.dir);
        EXPECT_EQ(f.m_strFiles, c.files);
        EXPECT_EQ(RuleTextFromFields(f), c.storedBack);
    }
}

TEST(IncExclRules, FieldsBuildTheRuleText)
{
    struct Case {
        CIncExclFields fields;
        const wchar_t* text;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, L"", L"*.lnk"}, L"*.lnk"},
        {{0, 1, 0, 0, L"", L"*Copy*"}, L"~*Copy*"},
        {{1, 0, 0, 0, L"Temp", L"*.lnk"}, L"\\Temp\\*.lnk"},
        {{1, 0, 1, 1, L"Temp", L"*.lnk"}, L"\\*\\Temp\\*\\*.lnk"},
        // The start directory itself: both boxes are cleared.
        {{1, 1, 1, 1, L"\\", L"*.tmp"}, L"~\\*.tmp"},
        // "All" ignores a directory still typed in the field.
        {{0, 0, 1, 1, L"Temp", L"*.lnk"}, L"*.lnk"},
        // Neither radio chosen counts as include, all.
        {{-1, -1, 0, 0, L"", L"*.url"}, L"*.url"},
        {{1, 1, 0, 0, L"", L""}, L""},
    };
    for (const Case& c : cases) {
        CIncExclFields f = c.fields;
        EXPECT_EQ(RuleTextFromFields(f), c.text);
        if (f.m_strDirMatch == L"\\") {
            EXPECT_EQ(f.m_bAnyLevels + f.m_bAlsoSubdirs, 0);
        }
    }
}

// Mask text in, what the dialog shows, and what OK gives back without changes.
TEST(IncExclRules, MaskTextRoundTrip)
{
    struct Case {
        const wchar_t* mask;
        std::vector<std::wstring> lines;
        const wchar_t* afterOk;
    };
    const Case cases[] = {
        {L"*.lnk;*.url", {L"*.lnk", L"*.url"}, L"*.lnk;*.url"},
        {L"", {}, L""},
        // The empty first line is selected; storing its empty fields removes it.
        {L";*.lnk", {L"", L"*.lnk"}, L"*.lnk"},
        {L"*.lnk;", {L"*.lnk"}, L"*.lnk"},
        {L"*.lnk;~*Copy*;\\*\\Temp\\*\\*.tmp", {L"*.lnk", L"~*Copy*", L"\\*\\Temp\\*\\*.tmp"},
         L"*.lnk;~*Copy*;\\*\\Temp\\*\\*.tmp"},
        // Rule texts are kept as typed, spaces included.
        {L"*.lnk; ~x.lnk", {L"*.lnk", L" ~x.lnk"}, L"*.lnk; ~x.lnk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask \"" << std::wstring(c.mask) << "\"");
        CIncExclEditor editor(c.mask);
        EXPECT_EQ(editor.Lines(), c.lines);
        EXPECT_EQ(editor.GetSel(), c.lines.empty() ? -1 : 0);
        editor.Ok();
        EXPECT_EQ(editor.Mask(), c.afterOk);
    }
}

TEST(IncExclRules, EmptyMiddleLineSurvivesWhenAnotherIsSelected)
{
    CIncExclEditor editor(L"*.lnk;;*.url");
    editor.SelectLine(2);
    EXPECT_EQ(editor.m_fields.m_strFiles, L"*.url");
    editor.Ok();
    EXPECT_EQ(editor.Mask(), L"*.lnk;;*.url");
}

TEST(IncExclRules, FieldsGoOnlyIntoASelectedLine)
{
    CIncExclEditor editor(L"");
    editor.m_fields.m_strFiles = L"*.lnk";
    editor.Ok();
    EXPECT_EQ(editor.Mask(), L"");
}

TEST(IncExclRules, AddInsertApplyDelete)
{
    CIncExclEditor editor(L"*.lnk;*.url");
    // Add with the fields of the selected rule appends a copy and selects it.
    editor.Add();
    EXPECT_EQ(editor.Lines(), (std::vector<std::wstring>{L"*.lnk", L"*.url", L"*.lnk"}));
    EXPECT_EQ(editor.GetSel(), 2);
    // Edited fields become a new rule; the line they came from keeps its text.
    editor.SelectLine(0);
    editor.m_fields.m_nType = 1;
    editor.m_fields.m_strFiles = L"*Copy*";
    editor.Add();
    EXPECT_EQ(editor.Lines(), (std::vector<std::wstring>{L"*.lnk", L"*.url", L"*.lnk", L"~*Copy*"}));
    // Insert puts the fields before the selection.
    editor.SelectLine(1);
    editor.m_fields.m_nDirMode = 1;
    editor.m_fields.m_strDirMatch = L"Temp";
    editor.m_fields.m_strFiles = L"*.lnk";
    editor.Insert();
    EXPECT_EQ(editor.Lines()[1], L"\\Temp\\*.lnk");
    EXPECT_EQ(editor.Lines()[2], L"*.url");
    EXPECT_EQ(editor.GetSel(), 1);
    // Apply rewrites the selected line.
    editor.m_fields.m_bAlsoSubdirs = 1;
    editor.Apply();
    EXPECT_EQ(editor.Lines()[1], L"\\Temp\\*\\*.lnk");
    // Delete keeps the index, or takes the new last line.
    editor.Delete();
    EXPECT_EQ(editor.Lines()[1], L"*.url");
    EXPECT_EQ(editor.GetSel(), 1);
    editor.SelectLine(3);
    editor.Delete();
    EXPECT_EQ(editor.GetSel(), 2);
    EXPECT_EQ(editor.m_fields.m_strFiles, L"*.lnk");
    // Add with empty fields leaves no placeholder behind, and the selected line its text.
    const auto before = editor.Lines();
    editor.m_fields = CIncExclFields{};
    editor.Add();
    EXPECT_EQ(editor.Lines(), before);
}

TEST(IncExclRules, ClearedLineGoesWhenAnotherIsClicked)
{
    CIncExclEditor editor(L"a.lnk;b.lnk;c.lnk");
    editor.SelectLine(0);
    editor.m_fields.m_strFiles.clear();
    editor.SelectLine(2);
    EXPECT_EQ(editor.Lines(), (std::vector<std::wstring>{L"b.lnk", L"c.lnk"}));
    EXPECT_EQ(editor.GetSel(), 1);
    EXPECT_EQ(editor.m_fields.m_strFiles, L"c.lnk");
}

TEST(IncExclRules, MovingRulesKeepsEveryLine)
{
    CIncExclEditor editor(L"a;b;c");
    editor.SelectLine(2);
    editor.Up();
    EXPECT_EQ(editor.Lines(), (std::vector<std::wstring>{L"a", L"c", L"b"}));
    EXPECT_EQ(editor.GetSel(), 1);
    editor.Up();
    editor.Up();  // already first
    EXPECT_EQ(editor.Lines(), (std::vector<std::wstring>{L"c", L"a", L"b"}));
    EXPECT_FALSE(editor.CanMoveUp());
    editor.Down();
    editor.Down();
    editor.Down();  // already last: the line must not be lost
    EXPECT_EQ(editor.Lines(), (std::vector<std::wstring>{L"a", L"b", L"c"}));
    EXPECT_FALSE(editor.CanMoveDown());
    // Edited fields travel with the line they belong to.
    editor.m_fields.m_strFiles = L"d";
    editor.Up();
    EXPECT_EQ(editor.Lines(), (std::vector<std::wstring>{L"a", L"d", L"b"}));
    // A cleared line is removed, and nothing else moves.
    editor.m_fields.m_strFiles.clear();
    editor.Down();
    EXPECT_EQ(editor.Lines(), (std::vector<std::wstring>{L"a", L"b"}));
    editor.Ok();
    EXPECT_EQ(editor.Mask(), L"a;b");
}

// The mask the editor builds decides a real walk as the rules say.
TEST(IncExclRules, BuiltMaskSelectsTheRightFilesOfATree)
{
    CMemoryProfile profile;
    SetProfile(&profile);
    SetMessagePump(nullptr);
    CPathNamespace::Get().Clear();
    CTempDir tmp;
    for (const char* f : {"a.lnk", "a - Copy.lnk", "b.url", "notes.txt", "Temp/t.lnk", "Temp/Sub/s.lnk",
                          "Other/Temp/o.lnk", "Other/x.lnk"})
        tmp.WriteFile(f, "x");
    const std::wstring root = tmp.MapAsDrive(L'W');

    CIncExclEditor editor(L"*.lnk");
    editor.m_fields = {0, 0, 0, 0, L"", L"*.url"};
    editor.Add();
    editor.m_fields = {0, 1, 0, 0, L"", L"*Copy*"};
    editor.Add();
    // Exclude everything in any Temp folder and below it...
    editor.m_fields = {1, 1, 1, 1, L"Temp", L"*.*"};
    editor.Add();
    // ...except its direct .lnk files in the Temp folder right under the start.
    editor.m_fields = {1, 0, 0, 0, L"Temp", L"*.lnk"};
    editor.Add();
    editor.Ok();
    ASSERT_EQ(editor.Mask(), L"*.lnk;*.url;~*Copy*;~\\*\\Temp\\*\\*.*;\\Temp\\*.lnk");

    CFileList list;
    list.Build(root, editor.Mask(), 1);
    std::vector<std::wstring> names;
    for (int i = 0; i < list.m_nFiles; ++i) {
        std::wstring s;
        list.NextName(s);
        names.push_back(s.substr(root.size()));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Other\\x.lnk", L"Temp\\t.lnk", L"a.lnk", L"b.url"}));

    CPathNamespace::Get().ResetToDefaults();
    SetProfile(nullptr);
}

} // namespace
