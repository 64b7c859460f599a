#include "run/readahead.h"

#include <time.h>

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

// Gives the window the files it has room for.  The slots filled here are beyond
// every worker's reach until the count of files fed says otherwise.
void CReadAhead::TopUp()
{
    std::size_t fed, next;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bFeedEnded || m_bStop)
            return;
        fed = m_nFed;
        next = m_nNext;
    }
    std::size_t added = 0;
    bool ended = false;
    while (fed + added - next < m_slots.size()) {
        CSlot& slot = m_slots[(fed + added) % m_slots.size()];
        slot.outcome.ClearResults();
        slot.ready = false;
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
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bHolding) {
            ++m_nNext;
            m_bHolding = false;
        }
    }
    TopUp();
    bool starved = false;
    CFileOutcome* out = nullptr;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_bStop || m_nNext >= m_nFed)
            return nullptr;
        CSlot& slot = m_slots[m_nNext % m_slots.size()];
        if (!slot.ready) {
            starved = true;
            m_readyWaiting.wait_for(lock, wait, [&] { return slot.ready || m_bStop; });
        }
        if (slot.ready && !m_bStop) {
            m_bHolding = true;
            if (slot.failure) {
                const std::exception_ptr failure = slot.failure;
                slot.failure = nullptr;
                std::rethrow_exception(failure);
            }
            out = &slot.outcome;
        }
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
        const std::size_t index = m_nClaimed++;
        CSlot& slot = m_slots[index % m_slots.size()];
        lock.unlock();
        const long long wall = SteadyNs();
        const long long cpu = ThreadCpuNs();
        std::exception_ptr failure;
        try {
            work(slot.outcome);
        } catch (...) {
            failure = std::current_exception();
        }
        // Whatever the look at the file left open is closed with it.
        ForgetFileLook();
        m_busyNs.fetch_add(SteadyNs() - wall, std::memory_order_relaxed);
        m_cpuNs.fetch_add(ThreadCpuNs() - cpu, std::memory_order_relaxed);
        lock.lock();
        slot.failure = failure;
        slot.ready = true;
        if (index == m_nNext)
            m_readyWaiting.notify_one();
    }
}
