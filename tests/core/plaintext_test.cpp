/*
 * Checks that ToPlainText strips the file, found-begin and found-end markers from result lines in
 * place. A table of cases pins down how a heading's first file marker, whole segments, empty
 * segments, and unmatched or stray markers are handled. A second test feeds a long malformed run
 * of markers and checks that the call returns with no begin marker left.
 */
#include <gtest/gtest.h>

#include <string>

#include "results/markup.h"
#include "results/plaintext.h"

namespace {

// Holding the markers as strings lets each case be built by concatenation.
const std::wstring F = MARK_FILE;
const std::wstring B = MARK_FOUND_BEGIN;
const std::wstring E = MARK_FOUND_END;

TEST(PlainTextTest, MarkersAreRemovedAsTheOutputExpects)
{
    struct Case {
        const char* name;
        std::wstring line, plain;
    } cases[] = {
        {"file line", L"Processing file : " + F + L"C:\\a.lnk", L"Processing file : C:\\a.lnk"},
        {"summary line", F + L"Found 3 files in 1 directories", L"Found 3 files in 1 directories"},
        {"file line keeps everything but its first file marker",
         L"x" + F + L"C:\\a" + B + L"v" + E + F, L"xC:\\a" + B + L"v" + E + F},
        {"plain line", L"Shortcut is valid", L"Shortcut is valid"},
        {"no segment text", L"", L""},
        {"one segment", L"Target not found: " + B + L"C:\\x.exe" + E, L"Target not found: C:\\x.exe"},
        {"two segments", L"Changed " + B + L"C:\\old" + E + L" to " + B + L"D:\\new" + E,
         L"Changed C:\\old to D:\\new"},
        {"empty segment goes whole", L"Arguments: " + B + E + L" removed", L"Arguments:  removed"},
        {"only the first empty segment goes whole, the next loses its markers",
         L"a" + B + E + L"b" + B + E, L"ab"},
        {"begin without end", L"Label: " + B + L"rest of line", L"Label: rest of line"},
        {"stray end before a segment is the one removed", L"a" + E + L"b" + B + L"c" + E,
         L"abc" + E},
        {"end without begin stays", L"a" + E + L"b", L"a" + E + L"b"},
        {"a lone marker character stays", L"a\x0001" L"b", L"a\x0001" L"b"},
    };
    for (const Case& c : cases) {
        std::wstring line = c.line;
        ToPlainText(line);
        // The case name reports which row failed.
        EXPECT_EQ(line, c.plain) << c.name;
    }
}

TEST(PlainTextTest, MalformedRunsOfMarkersEnd)
{
    std::wstring line;
    // The pattern B, E, "x" repeats every three characters for 2000 pieces.
    for (int i = 0; i < 2000; ++i)
        line += (i % 3 == 0) ? B : (i % 3 == 1 ? E : std::wstring(L"x"));
    ToPlainText(line);
    // Only begin markers are checked; that the call returns at all is the other half of the test.
    EXPECT_EQ(line.find(B), std::wstring::npos);
}

} // namespace
