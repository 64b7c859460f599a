// A Check over a tree of shortcuts, against floors measured in the same run: walking
// the same tree and reading the same bytes, with one thread and with several.  Prints
// each time, its ratio to the serial floor and to the fastest floor, files per second
// and the process's peak memory.  Two trees: "real", copies of the real-world samples
// in ../shared/corpus (what real systems wrote: unmapped drives, profile folders,
// unknown servers), checked with the default drive table; and "ours", links written
// by our own codec onto a mapped drive.
//
//   check_bench [--cold] [--real|--ours] [--passes P] [--jobs J,J..] [--floor-threads T,T..] [N ...]
//                 (default: both trees, 20000 100000, 5 passes, jobs 1,0, floor threads 1,8)
//
// --jobs: the Check's worker counts, one row each (1: file after file; 0: adaptive).
// --floor-threads: the floors' reader counts (the walk lists, T threads read).
// --cold drops the page cache before every timed pass (needs root); without it the
// tree is read once first and every pass finds it cached.  Peak memory is the whole
// process's: to compare the memory of two job counts, run one invocation each.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run/processrun.h"
#include "platform/winpath.h"
#include "results/resultslist.h"
#include "shortcut/processflags.h"
#include "benchhost.h"
#include "treegen.h"

namespace {

// The floor: what any checker must at least do — list every folder and read every file.
long long Floor(const std::string& dir, long long& files)
{
    long long bytes = 0;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return 0;
    std::vector<std::string> subdirs;
    char buf[65536];
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        std::string path = dir + "/" + name;
        if (e->d_type == DT_DIR) {
            subdirs.push_back(path);
            continue;
        }
        int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0)
            bytes += n;
        close(fd);
        ++files;
    }
    closedir(d);
    for (const auto& s : subdirs)
        bytes += Floor(s, files);
    return bytes;
}

// The same walk listing every file first, then `threads` threads reading them: how
// fast the machine itself can read the tree with that many readers at once.
long long ParallelFloor(const std::string& root, int threads, long long& files)
{
    std::vector<std::string> paths;
    std::vector<std::string> pending = {root};
    while (!pending.empty()) {
        const std::string dir = pending.back();
        pending.pop_back();
        DIR* d = opendir(dir.c_str());
        if (!d)
            continue;
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            (e->d_type == DT_DIR ? pending : paths).push_back(dir + "/" + name);
        }
        closedir(d);
    }
    std::atomic<std::size_t> next{0};
    std::atomic<long long> bytes{0};
    auto reader = [&] {
        char buf[65536];
        long long mine = 0;
        for (std::size_t i; (i = next.fetch_add(1)) < paths.size();) {
            int fd = open(paths[i].c_str(), O_RDONLY);
            if (fd < 0)
                continue;
            ssize_t n;
            while ((n = read(fd, buf, sizeof buf)) > 0)
                mine += n;
            close(fd);
        }
        bytes += mine;
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(reader);
    for (std::thread& t : pool)
        t.join();
    files += static_cast<long long>(paths.size());
    return bytes;
}

std::vector<int> ParseList(const std::string& text)
{
    std::vector<int> out;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        out.push_back(std::atoi(item.c_str()));
    return out;
}

struct CResult {
    double seconds = 1e100;
    double user = 0, sys = 0;  // CPU seconds of the process during the run
    long long files = 0;
    long lines = 0;
};

double CpuSeconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

template <typename F>
void Measure(CResult& r, F body)
{
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    auto t0 = std::chrono::steady_clock::now();
    body();
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    getrusage(RUSAGE_SELF, &after);
    r.user = CpuSeconds(after.ru_utime) - CpuSeconds(before.ru_utime);
    r.sys = CpuSeconds(after.ru_stime) - CpuSeconds(before.ru_stime);
}

CResult TimeFloor(const std::string& root, int threads = 1)
{
    CResult r;
    long long files = 0;
    if (threads <= 1)
        Measure(r, [&] { benchmark::DoNotOptimize(Floor(root + "/links", files)); });
    else
        Measure(r, [&] { benchmark::DoNotOptimize(ParallelFloor(root + "/links", threads, files)); });
    r.files = files;
    return r;
}

bool DropCaches()
{
    sync();
    FILE* f = std::fopen("/proc/sys/vm/drop_caches", "w");
    if (!f)
        return false;
    const bool ok = std::fputs("3\n", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

CResult TimeCheck(const std::wstring& path, int jobs)
{
    CResult r;
    CBenchHost host;
    CSearchListModel results;
    CProcessRun run(host, results);
    run.m_nJobs = jobs;
    run.m_process.m_strPath = path;
    run.m_process.m_bSubdirs = 1;
    Measure(r, [&] { run.ProcessFiles(PF_CHECK, nullptr, nullptr); });
    r.lines = results.GetCount();
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    bool cold = false, real = true, ours = true;
    // Timed passes of each, best kept: on a shared virtual machine a single pass may
    // meet a neighbour's burst, and more passes give both sides the same chance of a
    // quiet one.
    int passes = 5;
    std::vector<int> jobs = {1, 0};
    std::vector<int> floorThreads = {1, 8};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--passes" && i + 1 < argc)
            passes = std::max(1, std::atoi(argv[++i]));
        else if (a == "--jobs" && i + 1 < argc)
            jobs = ParseList(argv[++i]);
        else if (a == "--floor-threads" && i + 1 < argc)
            floorThreads = ParseList(argv[++i]);
        else if (a == "--cold")
            cold = true;
        else if (a == "--real")
            ours = false;
        else if (a == "--ours")
            real = false;
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {20000, 100000};
    if (cold && !DropCaches()) {
        std::printf("cannot drop the page cache here (not root?): measuring warm\n");
        cold = false;
    }
    // The serial floor is what every ratio is taken against: it is always measured.
    if (std::find(floorThreads.begin(), floorThreads.end(), 1) == floorThreads.end())
        floorThreads.insert(floorThreads.begin(), 1);
    const char* corpus = std::getenv("QV_CORPUS");
    const std::string corpusDir = corpus ? corpus : "../shared/corpus";

    std::printf("%-5s %-8s %-16s %9s %8s %8s %11s %8s   %s\n", "tree", "links", "what", "seconds", "/serial",
                "/best", "files/s", "lines", "user+sys CPU s");
    for (int n : sizes) {
        for (int kind = 0; kind < 2; ++kind) {
            if ((kind == 0 && !real) || (kind == 1 && !ours))
                continue;
            std::string root = std::string(kind == 0 ? "/tmp/qvbench-real-" : "/tmp/qvbench-") + std::to_string(n);
            std::wstring path;
            if (kind == 0) {
                if (!std::filesystem::exists(root + "/done")) {
                    std::filesystem::remove_all(root);
                    CTreeShape shape;
                    shape.nLinks = n;
                    if (CopyCorpusTree(root, corpusDir, shape) == 0) {
                        std::printf("real  %-8d no samples in %s (set QV_CORPUS)\n", n, corpusDir.c_str());
                        continue;
                    }
                    std::ofstream(root + "/done") << n;
                }
                path = CPathNamespace::Get().FromHost(root + "/links");
            } else {
                if (!std::filesystem::exists(root + "/done")) {
                    std::filesystem::remove_all(root);
                    CTreeShape shape;
                    shape.nLinks = n;
                    GenerateTree(root, L'B', shape);
                    std::ofstream(root + "/done") << n;
                } else {
                    MapTree(root, L'B');
                }
                path = L"B:\\links\\";
            }
            // Best of `passes` of each, alternating so none profits from the others'
            // order; warm: the tree is read once first.
            if (!cold)
                TimeFloor(root);
            std::vector<CResult> floors(floorThreads.size()), checks(jobs.size());
            for (int k = 0; k < passes; ++k) {
                for (std::size_t f = 0; f < floorThreads.size(); ++f) {
                    if (cold)
                        DropCaches();
                    CResult r = TimeFloor(root, floorThreads[f]);
                    if (r.seconds < floors[f].seconds)
                        floors[f] = r;
                }
                for (std::size_t j = 0; j < jobs.size(); ++j) {
                    if (cold)
                        DropCaches();
                    CResult r = TimeCheck(path, jobs[j]);
                    if (r.seconds < checks[j].seconds)
                        checks[j] = r;
                }
            }
            const std::size_t serialIndex =
                std::find(floorThreads.begin(), floorThreads.end(), 1) - floorThreads.begin();
            const double serial = floors[serialIndex].seconds;
            double best = serial;
            for (const CResult& f : floors)
                best = std::min(best, f.seconds);
            const long long files = floors[serialIndex].files;
            auto row = [&](const std::string& what, const CResult& r) {
                std::printf("%-5s %-8d %-16s %9.3f %8.2f %8.2f %11.0f %8ld   %.3f+%.3f%s\n",
                            kind == 0 ? "real" : "ours", n, what.c_str(), r.seconds, r.seconds / serial,
                            r.seconds / best, static_cast<double>(files) / r.seconds, r.lines, r.user, r.sys,
                            cold ? "  cold" : "");
            };
            for (std::size_t f = 0; f < floorThreads.size(); ++f)
                row("floor " + std::to_string(floorThreads[f]) + " thr", floors[f]);
            for (std::size_t j = 0; j < jobs.size(); ++j)
                row(jobs[j] == 0 ? std::string("check adaptive") : "check jobs " + std::to_string(jobs[j]), checks[j]);
            std::fflush(stdout);
        }
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("peak memory: %.1f MB\n", static_cast<double>(ru.ru_maxrss) / 1024.0);
    return 0;
}
