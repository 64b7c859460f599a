// A Replace that changes about 10 000 shortcuts, atomic saves included, against a
// floor measured in the same run: walking the same tree, reading every file and
// rewriting the files the Replace changes, with the very bytes it wrote, the way the
// program saves (a temporary file beside the original, fsync, rename, fsync of the
// folder).  Every pass, floor or Replace, starts on a fresh copy of the tree; the copy
// is not timed and is synced to disk before the clock starts.
//
//   replace_bench [--real|--ours] [--passes N] [--only floor|replace] [--dir DIR] [N]
//
// Two trees.  "ours": N links written by our own codec (bench/treegen) on drive B:,
// replaced "B:\targets\" -> "D:\targets\" (D: maps the same folder), new paths
// checked before they replace the old ones, as the program's default is.  "real":
// copies of the real-world samples of ../shared/corpus (QV_CORPUS), replaced
// "C:\" -> "D:\" with the check off: those targets exist on no drive here.
// --only runs one side alone (for strace -c or callgrind).
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/messages.h"
#include "platform/winpath.h"
#include "results/resultslist.h"
#include "run/processrun.h"
#include "shortcut/processflags.h"
#include "benchhost.h"
#include "treegen.h"

namespace fs = std::filesystem;

namespace {

using CBytes = std::vector<char>;

CBytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return CBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Relative path under links/ -> the bytes the Replace wrote there.
using CChanges = std::map<std::string, CBytes>;

// What a fresh copy looks like after the Replace: the files whose bytes differ.
CChanges Differences(const std::string& original, const std::string& replaced)
{
    CChanges changes;
    for (const auto& e : fs::recursive_directory_iterator(replaced)) {
        if (!e.is_regular_file())
            continue;
        const std::string rel = fs::relative(e.path(), replaced).string();
        CBytes after = ReadBytes(e.path().string());
        if (after != ReadBytes(original + "/" + rel))
            changes.emplace(rel, std::move(after));
    }
    return changes;
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The least a saving Replace must do to one changed file once it has its new bytes.
bool SaveBeside(const std::string& dir, const std::string& path, const CBytes& bytes, int serial)
{
    const std::string temp = dir + "/.floor-" + std::to_string(serial) + ".tmp";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return ok;
}

// The floor: list every folder, read every file, save the changed ones.
void Floor(const std::string& root, const std::string& rel, const CChanges& changes, long& files, long& saved)
{
    const std::string dir = rel.empty() ? root : root + "/" + rel;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    std::vector<std::string> subdirs;
    char buf[65536];
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string relName = rel.empty() ? name : rel + "/" + name;
        if (e->d_type == DT_DIR) {
            subdirs.push_back(relName);
            continue;
        }
        const std::string path = dir + "/" + name;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        while (read(fd, buf, sizeof buf) > 0) {
        }
        close(fd);
        ++files;
        const auto change = changes.find(relName);
        if (change != changes.end() && SaveBeside(dir, path, change->second, static_cast<int>(saved)))
            ++saved;
    }
    closedir(d);
    for (const std::string& s : subdirs)
        Floor(root, s, changes, files, saved);
}

struct CResult {
    double seconds = 1e100;
    double user = 0, sys = 0;
    long files = 0;  // files read (floor) or shortcut lines reported (Replace)
    long saved = 0;  // files rewritten
    long notSaved = 0;
    std::wstring firstFailure;  // the reason given for the first link not saved
};

double CpuSeconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

template <typename F>
void Measure(CResult& r, F body)
{
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const auto t0 = std::chrono::steady_clock::now();
    body();
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    getrusage(RUSAGE_SELF, &after);
    r.user = CpuSeconds(after.ru_utime) - CpuSeconds(before.ru_utime);
    r.sys = CpuSeconds(after.ru_stime) - CpuSeconds(before.ru_stime);
}

struct CTree {
    bool real = false;
    std::string original;  // the tree as written, never changed
    std::string work;      // the fresh copy a pass runs on
};

// A fresh copy of the tree, on disk before any pass starts its clock.
void FreshCopy(const CTree& tree)
{
    fs::remove_all(tree.work);
    fs::copy(tree.original, tree.work, fs::copy_options::recursive);
    sync();
    if (!tree.real) {
        MapTree(tree.work, L'B');
        CPathNamespace::Get().MapDrive(L'D', tree.work);
    }
}

CResult TimeReplace(const CTree& tree)
{
    FreshCopy(tree);
    CBenchHost host;
    CSearchListModel results;
    CProcessRun run(host, results);
    run.m_process.m_strPath =
        tree.real ? CPathNamespace::Get().FromHost(tree.work + "/links") : std::wstring(L"B:\\links\\");
    run.m_process.m_bSubdirs = 1;
    run.m_process.m_bPrompt = 0;
    unsigned flags = PF_FIND | PF_REPLACE;
    if (tree.real)
        flags |= PF_NO_PATH_CHECK;
    const std::vector<std::wstring> find{tree.real ? L"C:\\" : L"B:\\TARGETS\\"};
    const std::vector<std::wstring> replace{tree.real ? L"D:\\" : L"D:\\targets\\"};
    CResult r;
    Measure(r, [&] { run.ProcessFiles(flags, &find, &replace); });
    r.files = run.m_nReportedFiles;
    r.notSaved = run.m_nNotSaved;
    const std::wstring failed = LoadMessage(2250).substr(1, 20), refused = LoadMessage(2251).substr(1, 20);
    for (int i = 0; i < results.GetCount() && r.notSaved > 0 && r.firstFailure.empty(); ++i) {
        const std::wstring line = results.GetText(i);
        if (line.rfind(failed, 0) == 0 || line.rfind(refused, 0) == 0)
            r.firstFailure = results.GetText(i - 1) + L": " + line;
    }
    return r;
}

CResult TimeFloor(const CTree& tree, const CChanges& changes)
{
    FreshCopy(tree);
    CResult r;
    Measure(r, [&] { Floor(tree.work + "/links", "", changes, r.files, r.saved); });
    return r;
}

// Writes the tree once and keeps it for later runs.
bool PrepareTree(CTree& tree, int n, const std::string& base, const std::string& corpusDir)
{
    const std::string root = base + (tree.real ? "/qvbench-replace-real-" : "/qvbench-replace-") + std::to_string(n);
    tree.original = root + "/tree";
    tree.work = root + "/pass";
    if (fs::exists(root + "/done"))
        return true;
    fs::remove_all(root);
    CTreeShape shape;
    shape.nLinks = n;
    if (tree.real) {
        if (CopyCorpusTree(tree.original, corpusDir, shape) == 0)
            return false;
        // The samples may come without write bits; a user's links have them.
        for (const auto& e : fs::recursive_directory_iterator(tree.original))
            fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
    } else {
        GenerateTree(tree.original, L'B', shape);
    }
    std::ofstream(root + "/done") << n;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    bool real = true, ours = true, floorSide = true, replaceSide = true;
    int passes = 3;
    std::string base = "/tmp";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--real")
            ours = false;
        else if (a == "--ours")
            real = false;
        else if (a == "--passes" && i + 1 < argc)
            passes = std::max(1, std::atoi(argv[++i]));
        else if (a == "--dir" && i + 1 < argc)
            base = argv[++i];
        else if (a == "--only" && i + 1 < argc) {
            const std::string side = argv[++i];
            floorSide = side == "floor";
            replaceSide = side == "replace";
        } else
            sizes.push_back(std::atoi(argv[i]));
    }
    const char* corpus = std::getenv("QV_CORPUS");
    const std::string corpusDir = corpus ? corpus : "../shared/corpus";

    std::printf("%-5s %7s %8s %9s %10s %7s   %s\n", "tree", "links", "changed", "floor s", "replace s", "ratio",
                "(user+sys CPU s: floor / replace)");
    int rc = 0;
    for (int kind = 0; kind < 2; ++kind) {
        CTree tree;
        tree.real = kind == 0;
        if ((tree.real && !real) || (!tree.real && !ours))
            continue;
        // About 10 000 changed links: all of ours but the 5 % Internet shortcuts;
        // of the real samples, those naming C:\ somewhere.
        std::vector<int> ns = sizes;
        if (ns.empty())
            ns.push_back(tree.real ? 20200 : 10530);
        for (int n : ns) {
            if (!PrepareTree(tree, n, base, corpusDir)) {
                std::printf("real  no samples in %s (set QV_CORPUS)\n", corpusDir.c_str());
                continue;
            }
            // A first Replace learns which files change and into what; the floor
            // writes exactly those bytes.
            CResult first = TimeReplace(tree);
            const CChanges changes = Differences(tree.original + "/links", tree.work + "/links");
            if (first.notSaved > 0) {
                std::printf("%-5s %7d the Replace could not save %ld links, the first: %ls\n",
                            tree.real ? "real" : "ours", n, first.notSaved, first.firstFailure.c_str());
                rc = 1;
            }
            CResult floor, replace;
            for (int k = 0; k < passes; ++k) {
                if (floorSide) {
                    CResult f = TimeFloor(tree, changes);
                    if (f.seconds < floor.seconds)
                        floor = f;
                }
                if (replaceSide) {
                    CResult r = TimeReplace(tree);
                    if (r.seconds < replace.seconds)
                        replace = r;
                }
            }
            if (floorSide && floor.saved != static_cast<long>(changes.size())) {
                std::printf("floor saved %ld of %zu files\n", floor.saved, changes.size());
                rc = 1;
            }
            std::printf("%-5s %7d %8zu %9.3f %10.3f %7.2f   %.3f+%.3f / %.3f+%.3f\n", tree.real ? "real" : "ours", n,
                        changes.size(), floorSide ? floor.seconds : 0.0, replaceSide ? replace.seconds : 0.0,
                        floorSide && replaceSide ? replace.seconds / floor.seconds : 0.0, floor.user, floor.sys,
                        replace.user, replace.sys);
            std::fflush(stdout);
            fs::remove_all(tree.work);
        }
    }
    return rc;
}
