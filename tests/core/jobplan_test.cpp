// How many workers a run that only reads gets: the runner's count before the
// profile's, 1 for a run file after file, a bound on what it is told, and more to
// start with where the files lie behind a network.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/profile.h"
#include "platform/winpath.h"
#include "run/jobplan.h"
#include "testutil.h"

namespace {

class JobPlanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetProfile(&m_profile);
        m_local = m_dir.MapAsDrive(L'T');
    }
    void TearDown() override
    {
        CPathNamespace::Get().UnmapDrive(L'T');
        SetProfile(nullptr);
    }

    CMemoryProfile m_profile;
    CTempDir m_dir;
    std::wstring m_local;
};

TEST_F(JobPlanTest, CountComesFromTheRunnerThenTheProfile)
{
    struct CCase {
        int requested;
        int profile;  // -1: no value
        bool parallel;
        int workers, maxWorkers;
    } cases[] = {
        {1, 8, false, 0, 0},    // the runner's 1 wins over the profile
        {-1, 1, false, 0, 0},   // the profile's 1
        {3, -1, true, 3, 3},
        {-1, 6, true, 6, 6},
        {5, 2, true, 5, 5},
        {-1, 500, true, kMaxJobs, kMaxJobs},  // a hand-edited profile is bounded
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.requested) + " / " + std::to_string(c.profile));
        if (c.profile >= 0)
            m_profile.WriteInt(L"Settings", L"Jobs", c.profile);
        else
            m_profile.DeleteEntry(L"Settings", L"Jobs");
        const CJobChoice choice = ChooseJobs(c.requested, {m_local}, 4);
        EXPECT_EQ(choice.m_bParallel, c.parallel);
        if (c.parallel) {
            EXPECT_EQ(choice.m_plan.m_nWorkers, c.workers);
            EXPECT_EQ(choice.m_plan.m_nMaxWorkers, c.maxWorkers);
        }
        EXPECT_GT(choice.m_plan.m_nWindow, 0u);
        EXPECT_LE(choice.m_plan.m_nWindow, 4096u);
    }
}

TEST_F(JobPlanTest, AdaptiveStartsNearTheProcessorsAndWithMoreBehindANetwork)
{
    for (int processors : {1, 2, 16}) {
        SCOPED_TRACE(processors);
        const CJobChoice local = ChooseJobs(0, {m_local}, processors);
        const CJobChoice network = ChooseJobs(0, {m_local, L"\\\\server\\share\\links\\"}, processors);
        ASSERT_TRUE(local.m_bParallel);
        EXPECT_EQ(local.m_plan.m_nWorkers, std::max(2, processors));
        EXPECT_GT(local.m_plan.m_nMaxWorkers, local.m_plan.m_nWorkers);
        EXPECT_GT(network.m_plan.m_nWorkers, local.m_plan.m_nWorkers);
        EXPECT_LE(network.m_plan.m_nWorkers, network.m_plan.m_nMaxWorkers);
        EXPECT_LE(network.m_plan.m_nMaxWorkers, kMaxJobs);
    }
}

} // namespace
