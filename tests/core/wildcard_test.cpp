#include "enum/wildcard.h"

#include <gtest/gtest.h>

#include "platform/wstrings.h"

#include <string>

namespace {

struct WildcardCase {
    const wchar_t* pattern;
    const wchar_t* text;
    bool match;
};

// The matcher is greedy and never backtracks; these answers are what existing mask
// texts rely on, including the ones that look surprising.
const WildcardCase kCases[] = {
    {L"*aa", L"aaa", false},          // occurrences of the last segment never overlap
    {L"*a?c", L"xabc", true},
    {L"abc**", L"abc", false},        // two trailing stars are not an empty run
    {L"abc*", L"abc", true},
    {L"*.lnk", L"A.LNK", true},       // case does not matter
    {L"*LNK", L"a.lnk", true},        // nor in the segment search
    {L"*.lnk", L"a.lnk.txt", false},
    {L"*.lnk", L"a.lnk.lnk", true},   // the last segment is searched again to the end
    {L"readme.", L"readme.", true},
    {L"*.", L"readme.", true},        // names without a dot are matched with one added
    {L"*.", L"readme.txt", false},
    {L"*.*", L"readme.", true},
    {L"*x*y", L"axbycy", true},
    {L"a?c", L"abc", true},
    {L"a?c", L"ac", false},
    {L"*??", L"ab", true},            // a "?" run after "*" still needs its characters
    {L"*??", L"a", false},
    {L"?", L"", false},
    {L"", L"", true},
    {L"*", L"", true},
    {L"", L"a", false},
    {L"*Copy*", L"Link - copy (2).lnk", true},
    {L"*.lnk", L"*x.lnk", true},      // a "*" in a name is not taken literally
    {L"\\Temp\\", L"\\temp\\", true},
    {L"\\Temp\\*", L"\\Temp\\", true},
    {L"\\Temp\\*", L"\\Temp\\Sub\\", true},
    {L"\\Temp\\", L"\\Temp\\Sub\\", false},
};

void PrintTo(const WildcardCase& c, std::ostream* os) { *os << WideToUtf8(c.pattern) << " / " << WideToUtf8(c.text); }

class MatchWildcardTest : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(MatchWildcardTest, GivesTheGreedyAnswer)
{
    const WildcardCase& c = GetParam();
    EXPECT_EQ(MatchWildcard(c.pattern, c.text), c.match)
        << "pattern " << c.pattern << " text " << c.text;
}

INSTANTIATE_TEST_SUITE_P(Cases, MatchWildcardTest, ::testing::ValuesIn(kCases));

TEST(FindNoCaseFromTest, StartPastTheEndFindsNothing)
{
    EXPECT_EQ(FindNoCaseFrom(L"abc", L"c", 2), 2u);
    EXPECT_EQ(FindNoCaseFrom(L"abc", L"c", 3), std::wstring_view::npos);
    EXPECT_EQ(FindNoCaseFrom(L"abc", L"c", 7), std::wstring_view::npos);
}

} // namespace
