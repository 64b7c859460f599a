// The read-ahead hands outcomes back in the order they were fed, keeps no more than
// its window in flight, brings a worker's failure to the run's thread and, once
// stopped, hands out nothing more.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "run/readahead.h"
#include "run/runcontext.h"

namespace {

constexpr std::chrono::milliseconds kWait(20);

struct CFeeder {
    long total = 0;
    long fed = 0;
    bool operator()(CFileOutcome& outcome)
    {
        if (fed == total)
            return false;
        outcome.m_strPath = std::to_wstring(fed++);
        return true;
    }
};

// Workers that take longer for some files than for others, so that they finish out
// of order.
CReadAhead::MakeWorker UnevenWorker(std::atomic<int>* calls = nullptr)
{
    return [calls]() -> CReadAhead::Worker {
        return [calls](CFileOutcome& outcome) {
            if (calls)
                ++*calls;
            const long n = std::stol(outcome.m_strPath);
            if (n % 7 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            outcome.m_strResult = L"done " + outcome.m_strPath;
        };
    };
}

CFileOutcome* NextReady(CReadAhead& ahead)
{
    CFileOutcome* outcome = ahead.Next(kWait);
    while (!outcome && !ahead.Done())
        outcome = ahead.Next(kWait);
    return outcome;
}

TEST(ReadAheadTest, HandsOutInFeedOrderWithinTheWindow)
{
    const CRunContext run;
    struct CCase {
        int workers, maxWorkers;
        std::size_t window;
        long files;
    } cases[] = {{1, 1, 1, 40}, {3, 3, 4, 500}, {2, 8, 16, 2000}, {8, 8, 64, 30}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.workers) + " workers, window " + std::to_string(c.window));
        CFeeder feeder{c.files};
        CFeeder* feed = &feeder;
        CReadAhead ahead({c.workers, c.maxWorkers, c.window}, run, UnevenWorker(),
                         [feed](CFileOutcome& outcome) { return (*feed)(outcome); });
        for (long i = 0; i < c.files; ++i) {
            CFileOutcome* outcome = NextReady(ahead);
            ASSERT_NE(outcome, nullptr);
            EXPECT_EQ(outcome->m_strResult, L"done " + std::to_wstring(i));
            // The file handed out is still in the window: at most window - 1 beyond it.
            EXPECT_LE(feeder.fed - i, static_cast<long>(c.window));
        }
        EXPECT_EQ(NextReady(ahead), nullptr);
        EXPECT_TRUE(ahead.Done());
    }
}

TEST(ReadAheadTest, WorkersFailureComesOutOnTheRunsThreadInItsPlace)
{
    const CRunContext run;
    CFeeder feeder{50};
    CReadAhead ahead({3, 3, 8}, run,
                     []() -> CReadAhead::Worker {
                         return [](CFileOutcome& outcome) {
                             if (outcome.m_strPath == L"17")
                                 throw std::runtime_error("worker failed");
                         };
                     },
                     [&feeder](CFileOutcome& outcome) { return feeder(outcome); });
    for (int i = 0; i < 17; ++i)
        ASSERT_NE(NextReady(ahead), nullptr);
    EXPECT_THROW(NextReady(ahead), std::runtime_error);
}

TEST(ReadAheadTest, StopEndsTheWorkAndHandsOutNothingMore)
{
    const CRunContext run;
    CFeeder feeder{100000};
    std::atomic<int> calls{0};
    CReadAhead ahead({4, 4, 32}, run, UnevenWorker(&calls), [&feeder](CFileOutcome& outcome) { return feeder(outcome); });
    ASSERT_NE(NextReady(ahead), nullptr);
    ahead.Stop();
    const int worked = calls.load();
    EXPECT_EQ(ahead.Next(kWait), nullptr);
    EXPECT_EQ(calls.load(), worked);
    // Nothing beyond the window was ever worked.
    EXPECT_LE(worked, 32 + 1);
}

} // namespace
