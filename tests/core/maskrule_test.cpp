#include "enum/maskrule.h"

#include <gtest/gtest.h>

#include "platform/wstrings.h"

#include <string>

namespace {

// The four flags are expected as 0 or 1, so they can be compared with EXPECT_EQ against the rule's
// fields.
struct SplitCase {
    const wchar_t* item;
    const wchar_t* name;
    const wchar_t* dir;
    int include;
    int withDir;
    int anyDepth;
    int subdirs;
};

// Some worked rows: "~\*\Temp\*\" gives an exclusion (the ~), any depth (the leading \*),
// subdirectories (the trailing \*) and, with no name after the last backslash, the name "*.*".
// ".lnk" widens to "*.lnk", and "readme" with no dot becomes "readme.".
const SplitCase kSplitCases[] = {
    {L"*.lnk", L"*.lnk", L"", 1, 0, 0, 0},
    {L"\\Temp\\*.lnk", L"*.lnk", L"\\Temp\\", 1, 1, 0, 0},
    {L"\\*\\Temp\\*.lnk", L"*.lnk", L"\\Temp\\", 1, 1, 1, 0},
    {L"\\Temp\\*\\*.lnk", L"*.lnk", L"\\Temp\\*", 1, 1, 0, 1},
    {L"\\*.lnk", L"*.lnk", L"\\", 1, 1, 0, 0},
    {L"~\\*\\Temp\\*\\", L"*.*", L"\\Temp\\*", 0, 1, 1, 1},
    {L"Temp\\*.lnk", L"*.lnk", L"\\Temp\\", 1, 1, 0, 0},  // a leading backslash is implied
    {L"a\\b\\c.lnk", L"c.lnk", L"\\a\\b\\", 1, 1, 0, 0},
    {L".lnk", L"*.lnk", L"", 1, 0, 0, 0},
    {L"readme", L"readme.", L"", 1, 0, 0, 0},
    {L"~readme", L"readme.", L"", 0, 0, 0, 0},
    {L"\\", L"*.*", L"\\", 1, 1, 0, 0},
    {L"\\*\\", L"*.*", L"", 1, 1, 1, 0},                 // every file at any depth
    {L"\\Temp\\", L"*.*", L"\\Temp\\", 1, 1, 0, 0},      // directory-only: all its files
    {L" ~x.lnk", L"~x.lnk", L"", 1, 0, 0, 0},             // the space keeps it an include rule
    {L"  *.url  ", L"*.url", L"", 1, 0, 0, 0},
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << WideToUtf8(c.item); }

class MaskRuleSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(MaskRuleSplitTest, ParsesItemIntoRule)
{
    const SplitCase& c = GetParam();
    CMaskRules rules;
    // true lets an item carry a directory part; the test with false below shows the whole item
    // then stays the name.
    ParseMaskText(c.item, true, rules);
    ASSERT_EQ(rules.size(), 1u) << c.item;
    const CMaskRule& r = *rules[0];
    EXPECT_EQ(r.m_strName, c.name) << c.item;
    EXPECT_EQ(r.m_strDir, c.dir) << c.item;
    EXPECT_EQ(r.m_bInclude, c.include) << c.item;
    EXPECT_EQ(r.m_bWithDir, c.withDir) << c.item;
    EXPECT_EQ(r.m_bAnyDepth, c.anyDepth) << c.item;
    EXPECT_EQ(r.m_bSubdirs, c.subdirs) << c.item;
}

INSTANTIATE_TEST_SUITE_P(Items, MaskRuleSplitTest, ::testing::ValuesIn(kSplitCases));

TEST(ParseMaskTextTest, SkipsEmptyItemsAndKeepsOrder)
{
    CMaskRules rules;
    // Empty items and a bare "~" add no rule. The two rules that remain keep their order in the
    // text.
    ParseMaskText(L";*.lnk;;~;*.url;", true, rules);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0]->m_strName, L"*.lnk");
    EXPECT_EQ(rules[1]->m_strName, L"*.url");
}

TEST(ParseMaskTextTest, WithoutStartPathTheWholeItemIsTheName)
{
    CMaskRules rules;
    ParseMaskText(L"\\Temp\\*.lnk", false, rules);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0]->m_strName, L"\\Temp\\*.lnk");
    EXPECT_EQ(rules[0]->m_strDir, L"");
}

// Decides one file the way the walk does: the directory with its trailing backslash,
// the name with "." added when it has none.
bool Accepts(const std::wstring& mask, const std::wstring& root, const std::wstring& path)
{
    CMaskRules rules;
    ParseMaskText(mask, true, rules);
    // cut is one past the last backslash. For "C:\Start\Temp\a.lnk" that gives the directory
    // "C:\Start\Temp\" and the name "a.lnk". With no backslash, npos + 1 wraps to 0 and the whole
    // path is the name.
    const std::size_t cut = path.rfind(L'\\') + 1;
    std::wstring name = path.substr(cut);
    // "readme" becomes "readme.", so it matches the rule name "readme.", and "*." matches only
    // names without an extension.
    if (name.find(L'.') == std::wstring::npos)
        name += L'.';
    return IsFileAccepted(rules, path.substr(0, cut), name, RootSkip(root));
}

struct AcceptCase {
    const wchar_t* mask;
    const wchar_t* rel;  // below the start directory C:\Start\ .
    bool accepted;
};

// Rows showing the rules: a mask made only of exclusions accepts nothing, a later matching rule
// overrides an earlier one, directory parts match case-insensitively, and "\Temp\*.lnk" matches
// only Temp directly below the start folder.
const AcceptCase kAcceptCases[] = {
    {L"*.lnk;*.url", L"A.LNK", true},
    {L"*.lnk;*.url", L"b.txt", false},
    {L"readme", L"readme", true},
    {L"readme", L"readme.txt", false},
    {L"*.", L"noext", true},
    {L"*.", L"a.txt", false},
    {L"*.lnk;~*Copy*.lnk", L"Link - Copy.lnk", false},
    {L"*.lnk;~*Copy*.lnk", L"Link.lnk", true},
    {L"~*.tmp", L"a.tmp", false},          // only exclusions accept nothing
    {L"~*.tmp", L"a.lnk", false},
    {L"*.lnk; ~x.lnk", L"x.lnk", true},    // " ~x.lnk" is an include rule
    {L"~x.lnk;*.lnk", L"x.lnk", true},     // the last matching rule decides
    {L"*.lnk;~x.lnk", L"x.lnk", false},
    {L"*.lnk;~abc.lnk", L"~abc.lnk", false},  // exclusion covers the "~" copy
    {L"*.lnk;abc.lnk", L"~abc.lnk", true},     // ... but an include rule does not widen
    {L"\\Temp\\*.lnk", L"Temp\\a.lnk", true},
    {L"\\Temp\\*.lnk", L"temp\\a.lnk", true},
    {L"\\Temp\\*.lnk", L"Temp\\Sub\\a.lnk", false},
    {L"\\Temp\\*.lnk", L"Other\\Temp\\a.lnk", false},
    {L"\\Temp\\*\\*.lnk", L"Temp\\Sub\\a.lnk", true},
    {L"\\Temp\\*\\*.lnk", L"Temp\\a.lnk", true},
    {L"\\*\\Temp\\*.lnk", L"Other\\Temp\\a.lnk", true},
    {L"\\*\\Temp\\*.lnk", L"x\\y\\Temp\\a.lnk", true},
    {L"\\*\\Temp\\*.lnk", L"Temp\\a.lnk", true},
    {L"\\*\\Temp\\*.lnk", L"Temp\\Sub\\a.lnk", false},
    {L"\\*.lnk", L"a.lnk", true},
    {L"\\*.lnk", L"Sub\\a.lnk", false},
    {L"*.lnk;~\\*\\Temp\\*\\", L"Temp\\a.lnk", false},
    {L"*.lnk;~\\*\\Temp\\*\\", L"x\\Temp\\y\\a.lnk", false},
    {L"*.lnk;~\\*\\Temp\\*\\", L"Tempo\\a.lnk", true},
    {L"\\Temp\\", L"Temp\\notes.txt", true},
    {L"\\Temp\\", L"notes.txt", false},
};

void PrintTo(const AcceptCase& c, std::ostream* os) { *os << WideToUtf8(c.mask) << " / " << WideToUtf8(c.rel); }

class AcceptanceTest : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(AcceptanceTest, LastMatchingRuleDecides)
{
    const AcceptCase& c = GetParam();
    // Every rel is joined to C:\Start\, which is also passed as the start path.
    EXPECT_EQ(Accepts(c.mask, L"C:\\Start\\", std::wstring(L"C:\\Start\\") + c.rel), c.accepted)
        << c.mask << " / " << c.rel;
}

INSTANTIATE_TEST_SUITE_P(Masks, AcceptanceTest, ::testing::ValuesIn(kAcceptCases));

TEST(RootSkipTest, StartPathWithoutTrailingSeparatorOrWithSlash)
{
    // The start path with no trailing separator, with a backslash, or with forward slashes must
    // give the same answers.
    for (const wchar_t* root : {L"C:\\Start", L"C:\\Start\\", L"C:/Start/"}) {
        EXPECT_TRUE(Accepts(L"\\*.lnk", root, L"C:\\Start\\a.lnk")) << root;
        EXPECT_FALSE(Accepts(L"\\*.lnk", root, L"C:\\Start\\Sub\\a.lnk")) << root;
        EXPECT_TRUE(Accepts(L"\\Sub\\*.lnk", root, L"C:\\Start\\Sub\\a.lnk")) << root;
    }
}

} // namespace
