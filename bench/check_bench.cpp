// A Check over a generated tree of shortcuts, against a floor measured in the same
// run: walking the same tree and reading the same bytes.  Prints the ratio, files per
// second and the process's peak memory.
//
//   check_bench [N ...]          (default: 20000 100000)
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run/processrun.h"
#include "results/resultslist.h"
#include "shortcut/processflags.h"
#include "treegen.h"

namespace {

class CBenchHost : public IRunHost {
public:
    bool ReadControls(CProcessInfo&) override { return true; }
    void WriteControls(const CProcessInfo&) override {}
    void AddRecentPath(const std::wstring&) override {}
    void SetPathText(const std::wstring&) override {}
    void SetResultsLabel(const std::wstring&) override {}
    void ShowMessage(const std::wstring&) override {}
    void PostCommand(ERunCommand) override {}
    EChangePathsResult ShowChangePaths(CChangePathsValues&) override { return EChangePathsResult::Cancel; }
    EReplAnswer ConfirmReplace(const std::wstring&, const std::wstring&) override { return EReplAnswer::SkipThis; }
};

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

CResult TimeCheck()
{
    CResult r;
    CBenchHost host;
    CSearchListModel results;
    CProcessRun run(host, results);
    run.m_process.m_strPath = L"B:\\links\\";
    run.m_process.m_bSubdirs = 1;
    Measure(r, [&] { run.ProcessFiles(PF_CHECK, nullptr, nullptr); });
    r.lines = results.GetCount();
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {20000, 100000};

    std::printf("%-8s %10s %10s %7s %12s %8s   %s\n", "links", "floor s", "check s", "ratio", "files/s", "lines",
                "(user+sys CPU s: floor / check)");
    for (int n : sizes) {
        std::string root = "/tmp/qvbench-" + std::to_string(n);
        if (!std::filesystem::exists(root + "/done")) {
            std::filesystem::remove_all(root);
            CTreeShape shape;
            shape.nLinks = n;
            GenerateTree(root, L'B', shape);
            std::ofstream(root + "/done") << n;
        } else {
            MapTree(root, L'B');
        }
        // Warm the page cache for both, then take the best of three of each,
        // alternating so neither profits from the other's order.
        TimeFloor(root);
        CResult floor, check;
        for (int k = 0; k < 3; ++k) {
            CResult f = TimeFloor(root);
            if (f.seconds < floor.seconds)
                floor = f;
            CResult c = TimeCheck();
            if (c.seconds < check.seconds)
                check = c;
        }
        std::printf("%-8d %10.3f %10.3f %7.2f %12.0f %8ld   %.3f+%.3f / %.3f+%.3f\n", n, floor.seconds,
                    check.seconds, check.seconds / floor.seconds, static_cast<double>(floor.files) / check.seconds,
                    check.lines, floor.user, floor.sys, check.user, check.sys);
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("peak memory: %.1f MB\n", static_cast<double>(ru.ru_maxrss) / 1024.0);
    return 0;
}
