#include <gtest/gtest.h>

#include "linkfixture.h"
#include "shortcut/searchreplace.h"
#include "shortcut/tracking.h"

namespace {

class TrackingTest : public CLinkTree {
protected:
    void SetUp() override
    {
        CLinkTree::SetUp();
        MakeLink("net.lnk", {L"\\\\SRV\\share\\app.exe", L"", L"", L""});
        MakeLink("local.lnk", {Win("app.exe"), L"", L"", L""});
    }
};

TEST_F(TrackingTest, FlipsOnlyTheLowestBitOfByte21OfANetworkLink)
{
    const auto before = m_dir.ReadFile("net.lnk");
    ASSERT_GT(before.size(), 22u);
    ASSERT_EQ(before[21] & 1, 0);
    std::wstring result;
    EXPECT_EQ(SetTracking(Win("net.lnk"), result, true), 0);
    EXPECT_EQ(result, L"");
    auto after = m_dir.ReadFile("net.lnk");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[21], before[21] | 1);
    after[21] = before[21];
    EXPECT_EQ(after, before);

    // Back again.
    EXPECT_EQ(SetTracking(Win("net.lnk"), result, false), 0);
    EXPECT_EQ(m_dir.ReadFile("net.lnk"), before);
}

TEST_F(TrackingTest, LeavesLocalLinksAndLinksAlreadyInStateByteIdentical)
{
    const auto local = m_dir.ReadFile("local.lnk");
    std::wstring result;
    EXPECT_EQ(SetTracking(Win("local.lnk"), result, true), 1);
    EXPECT_EQ(m_dir.ReadFile("local.lnk"), local);

    // Already tracking: nothing to write, not reported as local.
    const auto net = m_dir.ReadFile("net.lnk");
    EXPECT_EQ(SetTracking(Win("net.lnk"), result, false), 0);
    EXPECT_EQ(result, L"");
    EXPECT_EQ(m_dir.ReadFile("net.lnk"), net);
}

TEST_F(TrackingTest, DryRunReportsButDoesNotWrite)
{
    const auto before = m_dir.ReadFile("net.lnk");
    g_bDryRun = true;
    std::wstring result;
    EXPECT_EQ(SetTracking(Win("net.lnk"), result, true), 0);
    g_bDryRun = false;
    EXPECT_EQ(m_dir.ReadFile("net.lnk"), before);
}

TEST_F(TrackingTest, FileErrorsBecomeAResultLineWithThePath)
{
    std::wstring result;
    EXPECT_EQ(SetTracking(Win("missing.lnk"), result, true), 0);
    EXPECT_NE(result.find(Found(Win("missing.lnk"))), std::wstring::npos);
    // Too short to hold the flags: left alone.
    MakeFile("short.lnk", std::string("L\0\0\0", 4));
    result.clear();
    EXPECT_EQ(SetTracking(Win("short.lnk"), result, true), 0);
    EXPECT_EQ(result, L"");
    EXPECT_EQ(m_dir.ReadFile("short.lnk").size(), 4u);
}

} // namespace
