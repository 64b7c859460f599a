/*
 * Checks how a results line carrying markers is split into coloured runs, and how the outline box
 * in the margin is sized. Describe turns each run into one "text|colour|gap" string, so a whole
 * layout is compared with one EXPECT_EQ against a table row. Each row also fixes the file-box and
 * connector flags that LayoutLine sets beside the runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/linelayout.h"
#include "results/markup.h"

namespace {

// Short names for the marker strings, so the table rows below stay readable.
const std::wstring F = MARK_FILE;
const std::wstring B = MARK_FOUND_BEGIN;
const std::wstring E = MARK_FOUND_END;

// "text|colour|gap" per run; colour N, F (file) or H (found).
std::vector<std::wstring> Describe(const CLineLayout& layout)
{
    std::vector<std::wstring> out;
    for (const CLineRun& run : layout.m_runs) {
        // Any colour other than Normal and File prints as H.
        wchar_t colour = run.m_colour == ERunColour::Normal ? L'N' : run.m_colour == ERunColour::File ? L'F' : L'H';
        out.push_back(run.m_strText + L"|" + colour + L"|" + std::to_wstring(run.m_nGap));
    }
    return out;
}

TEST(LineLayoutTest, RunsColoursAndGaps)
{
    struct Case {
        const char* name;
        std::wstring line;
        std::vector<std::wstring> runs;
        bool box, connector;
    } cases[] = {
        {"plain", L"Shortcut is valid", {L"Shortcut is valid|N|0"}, false, false},
        {"file line", L"Processing file : " + F + L"C:\\a.lnk", {L"Processing file : |N|0", L"C:\\a.lnk|F|0"}, true, false},
        {"summary: all in the file colour, no box", F + L"Found 2 files", {L"Found 2 files|F|0"}, false, false},
        {"hit line: label, 1 pixel, found value", L"Target not found: " + B + L"C:\\x" + E,
         {L"Target not found: |N|0", L"C:\\x|H|1"}, false, true},
        {"two segments with normal text between",
         L"Changed " + B + L"old" + E + L" to " + B + L"new" + E,
         {L"Changed |N|0", L"old|H|1", L" to |N|1", L"new|H|1"}, false, true},
        {"text after the last segment", L"L" + B + L"v" + E + L" tail", {L"L|N|0", L"v|H|1", L" tail|N|1"}, false, true},
        {"begin without end: rest in normal colour 1 pixel on", L"Label: " + B + L"rest",
         {L"Label: |N|0", L"rest|N|1"}, false, false},
        {"segment then begin without end", L"L" + B + L"v" + E + L" x " + B + L"rest",
         {L"L|N|0", L"v|H|1", L" x |N|1", L"rest|N|1"}, false, true},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE puts the case name on every failure inside this iteration.
        SCOPED_TRACE(c.name);
        CLineLayout layout = LayoutLine(c.line);
        EXPECT_EQ(Describe(layout), c.runs);
        EXPECT_EQ(layout.m_bFileBox, c.box);
        EXPECT_EQ(layout.m_bConnector, c.connector);
    }
}

TEST(LineLayoutTest, OutlineBoxHasACentrePixel)
{
    // For every margin from 0 to 63: the left edge is a quarter of the margin, the width is odd so
    // the box has a centre pixel, and the right edge never passes three quarters of the margin
    // plus one.
    for (int margin = 0; margin < 64; ++margin) {
        COutlineBox box = OutlineBoxFor(margin);
        EXPECT_EQ(box.m_nLeft, margin / 4);
        EXPECT_EQ((box.m_nRight - box.m_nLeft) % 2, 1) << margin;
        EXPECT_LE(box.m_nRight, (3 * margin) / 4 + 1);
    }
    EXPECT_EQ(OutlineBoxFor(18).m_nRight, 13);  // 3*18/4 = 13, 13 - 4 odd
    EXPECT_EQ(OutlineBoxFor(16).m_nRight, 13);  // 12 - 4 even: one more
}
}  // namespace
