#include "run/jobplan.h"

#include <sched.h>

#include <algorithm>
#include <thread>

#include "platform/profile.h"
#include "platform/winpath.h"

namespace {

// A start path on a network share or a drive that is not a local disk: its opens
// wait on the network.
bool LiesOnNetwork(const std::wstring& root)
{
    if (winpath::IsUnc(root))
        return true;
    return winpath::HasDriveLetter(root) && !CPathNamespace::Get().IsFixedDrive(root[0]);
}

// Files in flight at most: enough to keep every worker busy past a slow file, and a
// bound on the memory of a tree of any size.
constexpr std::size_t kWindow = 2048;

} // namespace

int UsableProcessors()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

CJobChoice ChooseJobs(int requested, const std::vector<std::wstring>& roots, int processors)
{
    int jobs = requested;
    if (jobs < 0)
        jobs = Profile().GetInt(L"Settings", L"Jobs", 0);
    CJobChoice choice;
    choice.m_plan.m_nWindow = kWindow;
    if (jobs == 1)
        return choice;
    choice.m_bParallel = true;
    if (jobs > 1) {
        jobs = std::min(jobs, kMaxJobs);
        choice.m_plan.m_nWorkers = jobs;
        choice.m_plan.m_nMaxWorkers = jobs;
        return choice;
    }
    // Adaptive.  Warm files cost processor time: about one worker per processor (the
    // run's own thread reports meanwhile).  Files behind a network wait: more start
    // waiting at once, and more still join while they all wait.
    const int cores = std::max(1, processors);
    const bool network = std::any_of(roots.begin(), roots.end(), LiesOnNetwork);
    choice.m_plan.m_nMaxWorkers = std::min(kMaxJobs, std::max(8, 4 * cores));
    choice.m_plan.m_nWorkers = network ? std::min(choice.m_plan.m_nMaxWorkers, 4 * cores) : std::max(2, cores);
    return choice;
}
