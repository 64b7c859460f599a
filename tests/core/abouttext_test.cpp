// The About box's texts: memory and free space in their units, the copyright year,
// and the Internet shortcuts its links save.
#include "controls/abouttext.h"

#include <gtest/gtest.h>

#include "app/messages.h"
#include "controls/linkshortcut.h"

namespace {

TEST(AboutText, DiskSpaceFollowsTheSizeRulesAtEveryBoundary)
{
    const std::uint64_t KB = 1024, MB = KB * 1024, GB = MB * 1024;
    const struct {
        std::uint64_t bytes;
        const wchar_t* text;
    } cases[] = {
        {0, L"0 bytes"},
        {1023, L"1023 bytes"},
        {1024, L"1 KB"},
        {1535, L"1 KB"},
        {1536, L"2 KB"},
        {MB - 1, L"1024 KB"},  // rounded, still below 1 MB
        {MB, L"1.00 MB"},
        {MB + MB / 2, L"1.50 MB"},
        {GB, L"1024.00 MB"},  // exactly 1 GB is not above it
        {GB + 1, L"1.00 GB"},
        {5 * GB + GB / 4, L"5.25 GB"},
        {4096 * GB, L"4096.00 GB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DiskSpaceText(c.bytes), c.text) << c.bytes;
    }
}

TEST(AboutText, MemoryFollowsTheSizeRules)
{
    const std::uint64_t MB = 1024 * 1024, GB = MB * 1024;
    const struct {
        std::uint64_t bytes;
        const wchar_t* text;
    } cases[] = {
        {512 * MB, L"512.00 MB"},
        {24683568ull * 1024, L"23.54 GB"},  // was "24683568 KB"
        {16 * GB, L"16.00 GB"},
        {1ull << 52, L"4194304.00 GB"},  // beyond 32 bits of kilobytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MemoryText(c.bytes), c.text) << c.bytes;
    }
    EXPECT_NE(MachineMemoryText(), L"");
}

TEST(AboutText, TranslationWithOtherConversionsFallsBackToTheProgramsText)
{
    SetMessageTranslator([](unsigned id, const std::wstring& text) -> std::wstring {
        if (id == 2175)
            return L"%s octets";  // would read the number as a pointer
        if (id == 2177)
            return L"%.1lf Mo";
        return text;
    });
    EXPECT_EQ(DiskSpaceText(12), L"12 bytes");
    EXPECT_EQ(DiskSpaceText(3 * 1024 * 1024), L"3.0 Mo");
    SetMessageTranslator({});
}

TEST(AboutText, CopyrightYearBecomesTheCurrentOne)
{
    const struct {
        const wchar_t* in;
        const wchar_t* out;
        bool changed;
    } cases[] = {
        {L"Copyright 2009 Tallowby", L"Copyright 2026 Tallowby", true},
        {L"2010-2010 and 2010", L"2026-2026 and 2026", true},
        {L"2008 to 2011", L"2026 to 2011", true},  // only the first year found
        {L"2011, 2009", L"2011, 2026", true},      // "2009" is looked for before "2011"
        {L"Version 4.1 (2012)", L"Version 4.1 (2012)", false},
    };
    for (const auto& c : cases) {
        std::wstring text = c.in;
        EXPECT_EQ(ReplaceCopyrightYear(text, 2026), c.changed) << c.in;
        EXPECT_EQ(text, c.out);
    }
}

TEST(LinkShortcutName, LabelPartsAndUnsafeNames)
{
    const struct {
        const wchar_t* label;
        const wchar_t* name;
    } cases[] = {
        {L"Visit our web site", L"Visit our web site.URL"},  // no "/", ":" or "\"
        {L"quorvel.example.org/tools/more", L"more.URL"},
        {L"mailto:info@example.org", L"info@example.org.URL"},
        {L"C:\\Links\\here", L"here.URL"},
        {L"http://x/a:b", L"b.URL"},  // a ":" after the last "/" cuts again
        {L"x:..\\..\\evil", L"evil.URL"},  // never outside the folder
        {L"a/..\\..\\evil", L"evil.URL"},
        {L"what? <now> | \"x\" *", L"what_ _now_ _ _x_ _.URL"},
        {L"trailing. . ", L"trailing.URL"},
        {L"http://example.org/", L""},  // nothing after the last "/"
        {L"...", L""},
        {L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LinkShortcutName(c.label), c.name) << c.label;
    }
}

} // namespace
