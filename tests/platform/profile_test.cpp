/*
 * Checks the in-memory profile store. Section and key names match regardless of case, and each
 * value keeps the kind it was last written with, so reading it as another kind yields the caller's
 * default. Rewriting a value changes its kind, and deleting it brings the default back. The second
 * test swaps the process-wide store behind Profile with SetProfile, and passing null restores the
 * built-in store.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>

namespace {

TEST(MemoryProfileTest, ValuesKeepTheKindTheyWereWrittenWith)
{
    CMemoryProfile p;
    p.WriteString(L"Options", L"String Color", L"65280");
    p.WriteInt(L"Options", L"File Color", 16711680);
    p.WriteBinary(L"Settings", L"ToolBar", {1, 2, 3});

    EXPECT_EQ(L"65280", p.GetString(L"options", L"STRING COLOR"));
    EXPECT_EQ(255, p.GetInt(L"Options", L"String Color", 255));            // a string is no number
    EXPECT_EQ(16711680, p.GetInt(L"OPTIONS", L"file color", 0));
    EXPECT_EQ(L"dflt", p.GetString(L"Options", L"File Color", L"dflt"));   // a number is no string
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(p.GetBinary(L"Options", L"File Color", bytes));
    ASSERT_TRUE(p.GetBinary(L"settings", L"toolbar", bytes));
    EXPECT_EQ((std::vector<std::uint8_t>{1, 2, 3}), bytes);
    // A binary value read as a string with no default given comes back empty.
    EXPECT_EQ(L"", p.GetString(L"Settings", L"ToolBar"));

    // Writing again replaces value and kind; deleting brings the default back.
    p.WriteInt(L"Options", L"String Color", 65280);
    EXPECT_EQ(65280, p.GetInt(L"Options", L"String Color", 255));
    EXPECT_TRUE(p.DeleteEntry(L"Options", L"string color"));
    // A second delete of the same entry finds nothing and reports false.
    EXPECT_FALSE(p.DeleteEntry(L"Options", L"string color"));
    EXPECT_EQ(255, p.GetInt(L"Options", L"String Color", 255));
    EXPECT_EQ(L"*.lnk;*.url", p.GetString(L"Settings", L"Mask", L"*.lnk;*.url"));
}

TEST(MemoryProfileTest, TheProcessWideStoreCanBeReplaced)
{
    CMemoryProfile mine;
    IProfileStore& builtIn = Profile();
    SetProfile(&mine);
    Profile().WriteInt(L"Flags", L"Show All", 1);
    EXPECT_EQ(1, mine.GetInt(L"Flags", L"Show All", 0));
    SetProfile(nullptr);
    EXPECT_EQ(&builtIn, &Profile());
    // The write went only to the replacement store, so the built-in one still gives the default.
    EXPECT_EQ(0, Profile().GetInt(L"Flags", L"Show All", 0));
}

} // namespace
