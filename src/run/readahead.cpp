#include "run/readahead.h"

#include <time.h>

#include <algorithm>

#include "platform/winfile.h"
#include "run/runcontext.h"

namespace {

long long ThreadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

long long SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// How often the workers' waiting is looked at, and how much of their time on files
// they must spend waiting (not computing) for another to be worth its while.
constexpr std::chrono::milliseconds kGrowInterval(100);
constexpr double kWaitingShare = 0.5;

// Files given to the window at once, and taken by a worker at once.
constexpr std::size_t kFeedBatch = 64;
constexpr std::size_t kClaimBatch = 16;

} // namespace

CReadAhead::CReadAhead(const CPlan& plan, const CRunContext& run, MakeWorker makeWorker, Feed feed)
    : m_plan{std::max(1, plan.m_nWorkers), std::max(plan.m_nWorkers, plan.m_nMaxWorkers),
             std::max<std::size_t>(plan.m_nWindow, 1)},
      m_run(run), m_makeWorker(std::move(makeWorker)), m_feed(std::move(feed)), m_slots(m_plan.m_nWindow)
{
    m_lastLook = std::chrono::steady_clock::now();
    TopUp();
    for (int i = 0; i < m_plan.m_nWorkers; ++i)
        AddWorker();
}

CReadAhead::~CReadAhead() { Stop(); }

void CReadAhead::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_workWaiting.notify_all();
    for (std::thread& thread : m_threads)
        if (thread.joinable())
            thread.join();
}

void CReadAhead::AddWorker()
{
    m_threads.emplace_back([this] { WorkerMain(); });
}

// Gives the window the files it has room for, a batch at a time (each batch costs
// the workers' lock once).  The slots filled here are beyond every worker's reach
// until the count of files fed says otherwise.
void CReadAhead::TopUp()
{
    if (m_bFeedEnded || m_bStop)
        return;
    const std::size_t inFlight = m_nFed - m_nNext;
    const std::size_t room = m_slots.size() - inFlight;
    const std::size_t batch = std::max<std::size_t>(1, std::min(kFeedBatch, m_slots.size() / 4));
    if (inFlight > 0 && room < batch)
        return;
    std::size_t added = 0;
    bool ended = false;
    while (added < room && added < kFeedBatch) {
        CSlot& slot = m_slots[(m_nFed + added) % m_slots.size()];
        slot.outcome.ClearResults();
        slot.ready.store(false, std::memory_order_relaxed);
        slot.failure = nullptr;
        if (!m_feed(slot.outcome)) {
            ended = true;
            break;
        }
        ++added;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nFed += added;
        m_bFeedEnded = ended;
    }
    if (added > 0)
        m_workWaiting.notify_all();
}

CFileOutcome* CReadAhead::Next(std::chrono::milliseconds wait)
{
    if (m_bHolding) {
        ++m_nNext;
        m_bHolding = false;
    }
    TopUp();
    if (m_bStop || m_nNext >= m_nFed)
        return nullptr;
    CSlot& slot = m_slots[m_nNext % m_slots.size()];
    bool starved = false;
    // Most outcomes are ready when asked for: those cost no lock.  The run sleeps
    // only on one that is not, and says which, so that only its worker wakes it.
    if (!slot.ready.load()) {
        starved = true;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_nWaitedFor = m_nNext;
        m_readyWaiting.wait_for(lock, wait, [&] { return slot.ready.load() || m_bStop; });
        m_nWaitedFor = kNoneWaited;
    }
    CFileOutcome* out = nullptr;
    if (slot.ready.load() && !m_bStop) {
        m_bHolding = true;
        if (slot.failure) {
            const std::exception_ptr failure = slot.failure;
            slot.failure = nullptr;
            std::rethrow_exception(failure);
        }
        out = &slot.outcome;
    }
    MaybeGrow(starved);
    return out;
}

void CReadAhead::MaybeGrow(bool starved)
{
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastLook < kGrowInterval)
        return;
    m_lastLook = now;
    const long long busy = m_busyNs.load(std::memory_order_relaxed);
    const long long cpu = m_cpuNs.load(std::memory_order_relaxed);
    const long long busyDelta = busy - m_lastBusy;
    const long long cpuDelta = cpu - m_lastCpu;
    m_lastBusy = busy;
    m_lastCpu = cpu;
    // Workers that keep the run waiting while they themselves wait on the file
    // system: one more can wait beside them.
    if (starved && busyDelta > 0 && Workers() < m_plan.m_nMaxWorkers &&
        static_cast<double>(cpuDelta) < (1.0 - kWaitingShare) * static_cast<double>(busyDelta)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bStop)
            return;
        AddWorker();
    }
}

void CReadAhead::WorkerMain()
{
    const CRunContext::CWorkerScope scope(m_run);
    Worker work = m_makeWorker();
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_workWaiting.wait(lock, [this] { return m_bStop || m_nClaimed < m_nFed; });
        if (m_bStop)
            return;
        // A few files at a time: one lock and one look at the clocks for all of them,
        // while every worker still finds some left.
        const std::size_t unclaimed = m_nFed - m_nClaimed;
        const std::size_t share = unclaimed / (4 * static_cast<std::size_t>(m_plan.m_nMaxWorkers));
        const std::size_t count = std::clamp<std::size_t>(share, 1, kClaimBatch);
        const std::size_t first = m_nClaimed;
        m_nClaimed += count;
        lock.unlock();
        const long long wall = SteadyNs();
        const long long cpu = ThreadCpuNs();
        for (std::size_t index = first; index < first + count && !m_bStop; ++index) {
            CSlot& slot = m_slots[index % m_slots.size()];
            std::exception_ptr failure;
            try {
                work(slot.outcome);
            } catch (...) {
                failure = std::current_exception();
            }
            // Whatever the look at the file left open is closed with it.
            ForgetFileLook();
            slot.failure = failure;
            slot.ready.store(true);
            // Both sequentially consistent: either the run sees the file ready before
            // it sleeps, or this sees the run waiting for it.
            if (m_nWaitedFor.load() == index) {
                std::lock_guard<std::mutex> wake(m_mutex);
                m_readyWaiting.notify_one();
            }
        }
        m_busyNs.fetch_add(SteadyNs() - wall, std::memory_order_relaxed);
        m_cpuNs.fetch_add(ThreadCpuNs() - cpu, std::memory_order_relaxed);
        lock.lock();
    }
}
