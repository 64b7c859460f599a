#include "results/printlayout.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace {

// Every character is 10 pixels wide, as in a fixed-pitch font.
int TenPerChar(const std::wstring& text) { return static_cast<int>(text.size()) * 10; }

std::vector<std::wstring> Numbered(int count)
{
    std::vector<std::wstring> lines;
    for (int i = 1; i <= count; ++i)
        lines.push_back(L"line " + std::to_wstring(i));
    return lines;
}

TEST(PrintLayoutTest, LinesPerPageAndTabStops)
{
    EXPECT_EQ(PrintLinesPerPage({10, 50, 400}), 4);   // 50 / 10 - 1
    EXPECT_EQ(PrintLinesPerPage({12, 6600, 5100}), 549);
    EXPECT_EQ(PrintLinesPerPage({100, 150, 400}), 1);  // a font taller than half the page
    EXPECT_EQ(PrintTabStops(1000), (std::array<int, 4>{250, 400, 600, 1000}));
}

TEST(PrintLayoutTest, PagesBreakAfterTheirLinesOneLineHeightApart)
{
    const CPrintMetrics metrics{10, 50, 400};  // 4 lines per page
    const auto pages = LayOutPrintPages(Numbered(9), metrics, TenPerChar);
    ASSERT_EQ(pages.size(), 3u);
    ASSERT_EQ(pages[0].size(), 4u);
    ASSERT_EQ(pages[1].size(), 4u);
    ASSERT_EQ(pages[2].size(), 1u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pages[1][i].y, (i + 1) * 10);  // the first line one line height below the top
    EXPECT_EQ(pages[1][0].text, L"line 5");
    EXPECT_EQ(pages[2][0].text, L"line 9");

    // A report that fills its last page exactly prints no blank page after it; an
    // empty one still prints its page.
    EXPECT_EQ(LayOutPrintPages(Numbered(8), metrics, TenPerChar).size(), 2u);
    const auto empty = LayOutPrintPages({}, metrics, TenPerChar);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_TRUE(empty[0].empty());
}

TEST(PrintLayoutTest, WideLinesAreCutAtAnyCharacterAndTheRestGoesOn)
{
    const CPrintMetrics metrics{10, 50, 200};  // room for 14 characters: 140 + 50 < 200
    const std::wstring fits(15, L'a');           // 150 + 50 is not more than 200: one line
    const std::wstring wide = L"abcdefghijklmnopqrstuvwxyz0123456789";  // 36 characters
    const auto pages = LayOutPrintPages({fits, wide, L"after"}, metrics, TenPerChar);
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].size(), 4u);
    EXPECT_EQ(pages[0][0].text, fits);
    EXPECT_EQ(pages[0][1].text, L"abcdefghijklmn");
    EXPECT_EQ(pages[0][2].text, L"opqrstuvwxyz01");
    EXPECT_EQ(pages[0][3].text, L"23456789");
    EXPECT_EQ(pages[1][0].text, L"after");
    EXPECT_EQ(pages[1][0].y, 10);

    // The cut itself may break the page; a character wider than the page goes alone.
    const auto cutAcross = LayOutPrintPages({L"x", L"y", L"z", wide}, metrics, TenPerChar);
    ASSERT_EQ(cutAcross.size(), 2u);
    EXPECT_EQ(cutAcross[0][3].text, L"abcdefghijklmn");
    EXPECT_EQ(cutAcross[1][0].text, L"opqrstuvwxyz01");
    auto huge = [](const std::wstring& text) { return static_cast<int>(text.size()) * 500; };
    const auto alone = LayOutPrintPages({L"ab"}, metrics, huge);
    ASSERT_EQ(alone[0].size(), 2u);
    EXPECT_EQ(alone[0][0].text, L"a");
    EXPECT_EQ(alone[0][1].text, L"b");
}

TEST(PrintLayoutTest, TabsMoveToTheNextStop)
{
    const auto stops = PrintTabStops(1000);  // 250, 400, 600, 1000
    const auto pieces = PlaceTabPieces(L"ab\tcd\t\tef", stops, TenPerChar);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0].x, 0);
    EXPECT_EQ(pieces[1].x, 250);
    EXPECT_EQ(pieces[1].text, L"cd");
    EXPECT_EQ(pieces[2].x, 400);
    EXPECT_TRUE(pieces[2].text.empty());
    EXPECT_EQ(pieces[3].x, 600);
    EXPECT_EQ(TabbedWidth(L"ab\tcd\t\tef", stops, TenPerChar), 620);
    // Past the last stop a tab is one space wide.
    EXPECT_EQ(TabbedWidth(std::wstring(100, L'x') + L"\ty", stops, TenPerChar), 1020);
    // Tabs count for the cut: on a 400 page the text after three tabs starts at 240,
    // so ten more characters fit before the margin.
    const auto pages = LayOutPrintPages({L"a\t\t\t" + std::wstring(16, L'b')}, {10, 100, 400}, TenPerChar);
    ASSERT_EQ(pages[0].size(), 2u);
    EXPECT_EQ(pages[0][0].text, L"a\t\t\t" + std::wstring(10, L'b'));
    EXPECT_EQ(pages[0][1].text, std::wstring(6, L'b'));
}

TEST(PrintLayoutTest, ReadsTheFileAsATextModeReadWould)
{
    SetAnsiCodePage(1252);
    EXPECT_EQ(ReadPrintLines("one\r\ntwo\r\n\r\nlast"),
              (std::vector<std::wstring>{L"one", L"two", L"", L"last"}));
    EXPECT_EQ(ReadPrintLines("a\rb\n"), (std::vector<std::wstring>{L"a\rb"}));  // a lone CR stays
    EXPECT_EQ(ReadPrintLines("caf\xe9\r\n"), (std::vector<std::wstring>{L"caf\u00e9"}));
    EXPECT_TRUE(ReadPrintLines("").empty());
    // A line longer than one read goes on as the next line.
    const auto lines = ReadPrintLines(std::string(kPrintLineMax + 5, 'x') + "\r\nnext\r\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), kPrintLineMax);
    EXPECT_EQ(lines[1], L"xxxxx");
    EXPECT_EQ(lines[2], L"next");
    EXPECT_EQ(ReadPrintLines(std::string(kPrintLineMax, 'x') + "\n").size(), 1u);
}

}  // namespace
