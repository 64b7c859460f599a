#include "platform/codepage.h"

#include <gtest/gtest.h>

#include "platform/wstrings.h"

namespace {

class CodePageTest : public ::testing::Test {
protected:
    void SetUp() override { SetAnsiCodePage(1252); }
    void TearDown() override { SetAnsiCodePage(1252); }
};

TEST_F(CodePageTest, Windows1252BothWays)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    std::wstring wide = AnsiToWide(all);
    ASSERT_EQ(255u, wide.size());
    EXPECT_EQ(L'\x20AC', wide[0x80 - 1]);  // euro sign
    EXPECT_EQ(L'\x0081', wide[0x81 - 1]);  // undefined bytes keep their value
    EXPECT_EQ(L'\x201C', wide[0x93 - 1]);
    EXPECT_EQ(L'\x0178', wide[0x9F - 1]);
    EXPECT_EQ(L'\x00E9', wide[0xE9 - 1]);
    EXPECT_EQ(all, WideToAnsi(wide));  // every byte round-trips

    EXPECT_EQ("caf\xE9 \x80 ? ? ?", WideToAnsi(L"caf\x00E9 \x20AC \x0100 \x4E2D \xD800"));
    EXPECT_EQ(std::string("a\0b", 3), WideToAnsi(std::wstring(L"a\0b", 3)));
}

TEST_F(CodePageTest, OtherCodePagesThroughIconv)
{
    SetAnsiCodePage(1251);
    ASSERT_EQ(1251, GetAnsiCodePage());
    EXPECT_EQ(L"\x041F\x0440\x0438", AnsiToWide("\xCF\xF0\xE8"));  // Cyrillic
    EXPECT_EQ("\xCF\xF0\xE8?", WideToAnsi(L"\x041F\x0440\x0438\x00E9"));

    SetAnsiCodePage(932);
    ASSERT_EQ(932, GetAnsiCodePage());
    EXPECT_EQ(L"\x65E5\x672C", AnsiToWide("\x93\xFA\x96\x7B"));
    EXPECT_EQ("\x93\xFA\x96\x7B", WideToAnsi(L"\x65E5\x672C"));
    EXPECT_EQ(L"a?", AnsiToWide("a\x93"));  // a lead byte cut off

    SetAnsiCodePage(65001);
    EXPECT_EQ(L"\x00E9\xFFFD", AnsiToWide("\xC3\xA9\xFF"));

    SetAnsiCodePage(999999);  // unknown: the code page stays as it was
    EXPECT_EQ(65001, GetAnsiCodePage());

    // Back to the built-in table: the very next conversion uses it.
    SetAnsiCodePage(1252);
    EXPECT_EQ(L"\x20AC\x00E9", AnsiToWide("\x80\xE9"));
}

// Text written for people is valid UTF-8 whatever the string holds: a lone
// surrogate is U+FFFD, a split pair the character it pairs into.
TEST_F(CodePageTest, Utf8TextHasNoLoneSurrogates)
{
    const wchar_t hi = static_cast<wchar_t>(0xD83D), lo = static_cast<wchar_t>(0xDE00);
    struct {
        std::wstring wide;
        std::string utf8;
    } cases[] = {
        {L"plain \u00e9", "plain \xC3\xA9"},
        {{L'a', hi}, "a\xEF\xBF\xBD"},
        {{lo, L'b', hi}, "\xEF\xBF\xBD" "b" "\xEF\xBF\xBD"},
        {{lo, hi}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {{hi, lo}, "\xF0\x9F\x98\x80"},
        {std::wstring(1, static_cast<wchar_t>(0x1F600)), "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.utf8, WideToUtf8Text(c.wide));
    }
    // The file-name form keeps the surrogate, so the two must differ there.
    EXPECT_EQ("\xED\xA0\xBD", WideToUtf8(std::wstring(1, hi)));

    // A report written in the UTF-8 code page is the same text.
    SetAnsiCodePage(65001);
    for (const auto& c : cases) {
        EXPECT_EQ(c.utf8, WideToAnsi(c.wide));
    }
}

} // namespace
