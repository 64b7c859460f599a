/*
 * Checks CNameBuffer, which packs paths end to end in one block, each followed by a zero, with one
 * more zero closing the whole. Add appends a path, or a folder joined to a name. Rewind and Next
 * read the paths back in order. The block grows in multiples of kGrowStep up to m_nMaxCapacity,
 * and a growth that fails leaves the stored paths as they were.
 */
#include "enum/namebuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads exactly m_nFiles paths after a Rewind, so the count and the stored zeros must agree for
// the paths to come back whole.
std::vector<std::wstring> ReadAll(CNameBuffer& names)
{
    std::vector<std::wstring> out;
    names.Rewind();
    for (int i = 0; i < names.m_nFiles; ++i) {
        std::wstring s;
        names.Next(s);
        out.push_back(s);
    }
    return out;
}

TEST(NameBufferTest, StoresPathsWithZeroAfterEachAndOneMoreAtTheEnd)
{
    CNameBuffer names;
    ASSERT_TRUE(names.Add(L"C:\\a\\", L"x.lnk"));
    ASSERT_TRUE(names.Add(L"C:\\b\\y.url"));
    EXPECT_EQ(names.m_nFiles, 2);
    // Each path is 10 characters plus its zero, so 11 + 11 = 22. The second path starts at offset
    // 11, and index 22 holds the closing extra zero, which m_nLength does not count.
    EXPECT_EQ(names.m_nLength, 11 + 11);
    EXPECT_EQ(names.m_nLastOffset, 11);
    EXPECT_EQ(names.m_nCapacity, CNameBuffer::kGrowStep);
    EXPECT_EQ(names.m_pBuffer[10], 0);
    EXPECT_EQ(names.m_pBuffer[21], 0);
    EXPECT_EQ(names.m_pBuffer[22], 0);
    EXPECT_EQ(ReadAll(names), (std::vector<std::wstring>{L"C:\\a\\x.lnk", L"C:\\b\\y.url"}));
}

TEST(NameBufferTest, ReadingPastTheLastPathGivesEmptyAndStaysInside)
{
    CNameBuffer names;
    std::wstring s = L"junk";
    // Next on a buffer that never had a block must give an empty string rather than leave "junk"
    // in place.
    names.Next(s);
    EXPECT_EQ(s, L"");  // no block at all
    names.Add(L"a");
    names.Rewind();
    names.Next(s);
    EXPECT_EQ(s, L"a");
    // Every read past the last path keeps giving an empty string instead of walking off the end of
    // the block.
    for (int i = 0; i < 5; ++i) {
        names.Next(s);
        EXPECT_EQ(s, L"");
    }
    EXPECT_LE(names.m_nLength, names.m_nCapacity);
}

TEST(NameBufferTest, GrowsByStepsAndKeepsEveryPath)
{
    CNameBuffer names;
    std::vector<std::wstring> expected;
    for (int i = 0; i < 5000; ++i) {
        expected.push_back(L"C:\\Links\\Folder " + std::to_wstring(i) + L"\\shortcut.lnk");
        ASSERT_TRUE(names.Add(expected.back()));
    }
    // Growth always happens in whole steps, whatever the lengths of the paths added.
    EXPECT_EQ(names.m_nCapacity % CNameBuffer::kGrowStep, 0);
    EXPECT_EQ(ReadAll(names), expected);
}

TEST(NameBufferTest, PathLongerThanOneStepStillFits)
{
    CNameBuffer names;
    names.Add(L"C:\\short.lnk");
    // This path holds 3 * kGrowStep + 7 characters, so one Add has to grow the block by more than
    // one step.
    const std::wstring longPath = L"C:\\" + std::wstring(3 * CNameBuffer::kGrowStep, L'x') + L".lnk";
    ASSERT_TRUE(names.Add(longPath));
    EXPECT_GE(names.m_nCapacity, names.m_nLength + 1);
    EXPECT_EQ(ReadAll(names), (std::vector<std::wstring>{L"C:\\short.lnk", longPath}));
}

TEST(NameBufferTest, FailedGrowthKeepsStoredPathsAndWritesNothing)
{
    CNameBuffer names;
    names.m_nMaxCapacity = CNameBuffer::kGrowStep;  // the system grants one block only
    const std::wstring path(1000, L'p');
    int stored = 0;
    while (names.Add(path))
        ++stored;
    // Each path takes 1001 characters and needs room for one more zero after it.
    EXPECT_EQ(stored, static_cast<int>((CNameBuffer::kGrowStep - 1) / 1001));
    EXPECT_EQ(names.m_nFiles, stored);
    EXPECT_EQ(names.m_nCapacity, CNameBuffer::kGrowStep);
    const auto all = ReadAll(names);
    ASSERT_EQ(all.size(), static_cast<std::size_t>(stored));
    for (const auto& s : all) {
        EXPECT_EQ(s, path);
    }
    // The failed add left the block as it was: still able to take a shorter path.
    EXPECT_TRUE(names.Add(L"C:\\x"));
}

} // namespace
