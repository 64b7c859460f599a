// A Check over a tree of shortcuts, against a floor measured in the same run: walking
// the same tree and reading the same bytes.  Prints the ratio, files per second and
// the process's peak memory.  Two trees: "real", copies of the real-world samples in
// ../shared/corpus (what real systems wrote: unmapped drives, profile folders,
// unknown servers), checked with the default drive table; and "ours", links written
// by our own codec onto a mapped drive.
//
//   check_bench [--cold] [--real|--ours] [--passes P] [N ...]
//                                   (default: both trees, 20000 100000, 5 passes)
//
// --cold drops the page cache before every timed pass (needs root); without it the
// tree is read once first and every pass finds it cached.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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

CResult TimeFloor(const std::string& root)
{
    CResult r;
    long long files = 0;
    Measure(r, [&] { benchmark::DoNotOptimize(Floor(root + "/links", files)); });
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

CResult TimeCheck(const std::wstring& path)
{
    CResult r;
    CBenchHost host;
    CSearchListModel results;
    CProcessRun run(host, results);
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
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--passes" && i + 1 < argc)
            passes = std::max(1, std::atoi(argv[++i]));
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
    const char* corpus = std::getenv("QV_CORPUS");
    const std::string corpusDir = corpus ? corpus : "../shared/corpus";

    std::printf("%-5s %-8s %10s %10s %7s %12s %8s   %s\n", "tree", "links", "floor s", "check s", "ratio", "files/s",
                "lines", "(user+sys CPU s: floor / check)");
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
            // Best of `passes` of each, alternating so neither profits from the other's
            // order; warm: the tree is read once first.
            if (!cold)
                TimeFloor(root);
            CResult floor, check;
            for (int k = 0; k < passes; ++k) {
                if (cold)
                    DropCaches();
                CResult f = TimeFloor(root);
                if (f.seconds < floor.seconds)
                    floor = f;
                if (cold)
                    DropCaches();
                CResult c = TimeCheck(path);
                if (c.seconds < check.seconds)
                    check = c;
            }
            std::printf("%-5s %-8d %10.3f %10.3f %7.2f %12.0f %8ld   %.3f+%.3f / %.3f+%.3f%s\n",
                        kind == 0 ? "real" : "ours", n, floor.seconds, check.seconds, check.seconds / floor.seconds,
                        static_cast<double>(floor.files) / check.seconds, check.lines, floor.user, floor.sys,
                        check.user, check.sys, cold ? "  cold" : "");
            std::fflush(stdout);
        }
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("peak memory: %.1f MB\n", static_cast<double>(ru.ru_maxrss) / 1024.0);
    return 0;
}
