#pragma once
// Works a run's files ahead of it on worker threads and hands the outcomes back one
// by one in the order the walk listed them, so that what the run reports is what a
// run working file after file would report.  At most a window of files is in flight,
// whatever the tree's size.  More workers are added while the ones there spend their
// time waiting on the file system rather than working (a cold cache, a network share).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "run/filework.h"

class CRunContext;

class CReadAhead {
public:
    // The work of one worker, made on its own thread (so that what it keeps per thread
    // is its own).
    using Worker = std::function<void(CFileOutcome&)>;
    using MakeWorker = std::function<Worker()>;
    // Fills in the next file's path and listing flag; false when no file is left.
    // Called on the run's thread only.
    using Feed = std::function<bool(CFileOutcome&)>;

    struct CPlan {
        int m_nWorkers = 2;       // to start with
        int m_nMaxWorkers = 2;    // at most, while they wait on the file system
        std::size_t m_nWindow = 1024;  // files in flight (worked, not yet reported) at most
    };

    CReadAhead(const CPlan& plan, const CRunContext& run, MakeWorker makeWorker, Feed feed);
    ~CReadAhead();
    CReadAhead(const CReadAhead&) = delete;
    CReadAhead& operator=(const CReadAhead&) = delete;

    // The next file's outcome in list order, valid until the next call; null when it
    // is not ready within `wait` (the run pumps its messages and looks at its stop
    // flag in between) or when no file is left (Done).  A worker's exception comes
    // out here, on the run's thread, as it would from a run without workers.
    CFileOutcome* Next(std::chrono::milliseconds wait);
    bool Done() const { return m_bFeedEnded && m_nNext == m_nFed && !m_bHolding; }
    // No worker begins another file; those at work finish theirs.  Nothing is handed
    // out afterwards.
    void Stop();
    int Workers() const { return static_cast<int>(m_threads.size()); }

private:
    struct CSlot {
        CFileOutcome outcome;
        // Set by the worker once the outcome is complete; the run reads the outcome
        // only after it sees this, without taking the lock.
        std::atomic<bool> ready{false};
        std::exception_ptr failure;
    };
    void TopUp();
    void AddWorker();
    void WorkerMain();
    void MaybeGrow(bool starved);

    const CPlan m_plan;
    const CRunContext& m_run;
    MakeWorker m_makeWorker;
    Feed m_feed;
    std::vector<CSlot> m_slots;
    std::vector<std::thread> m_threads;

    std::mutex m_mutex;
    std::condition_variable m_workWaiting;  // workers wait for files
    std::condition_variable m_readyWaiting;  // the run waits for the next outcome
    std::size_t m_nFed = 0;      // files given to the window (written by the run's thread)
    std::size_t m_nClaimed = 0;  // files workers took (under the lock)
    std::size_t m_nNext = 0;     // the next file to hand out (the run's thread only)
    bool m_bHolding = false;     // the outcome of m_nNext is out with the run
    bool m_bFeedEnded = false;
    std::atomic<bool> m_bStop{false};
    // The file the run sleeps on, or none: a worker that finishes it wakes the run;
    // any other finished file costs no wake-up.
    static constexpr std::size_t kNoneWaited = static_cast<std::size_t>(-1);
    std::atomic<std::size_t> m_nWaitedFor{kNoneWaited};

    // Time the workers spent on files, and the processor time they used meanwhile.
    std::atomic<long long> m_busyNs{0};
    std::atomic<long long> m_cpuNs{0};
    std::chrono::steady_clock::time_point m_lastLook;
    long long m_lastBusy = 0;
    long long m_lastCpu = 0;
};
