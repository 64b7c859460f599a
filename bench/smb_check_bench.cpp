// A Check over SMB, no mount: real-world links (copies of ../shared/corpus) on a
// private Samba server, against a floor measured in the same run: one libsmbclient
// connection that lists every folder and reads every file, one after the other.
// The Check's workers each ask on a connection of their own.  Passes alternate; the
// best of each is kept.  Runs as root (smbd does).
//
//   smb_check_bench [--passes P] [--timeout SECONDS] [--jobs J] [N ...]
//
// Defaults: 5000 links, 5 passes, the workers a Check of a share chooses itself
// (--jobs 1 times a Check that works file after file).
//
// The sizes may also come from QV_SMB_BENCH_LINKS ("500" or "500 5000"); the samples
// from QV_CORPUS (default: the corpus the build was configured with).
//
// Targets on servers the corpus names (which do not exist here) are given up after
// --timeout (default 0.5 s) once per run, as every Check does.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libsmbclient.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "benchhost.h"
#include "platform/netfiles.h"
#include "platform/smb/smbsession.h"
#include "platform/smb/smbsettings.h"
#include "platform/winpath.h"
#include "results/resultslist.h"
#include "run/processrun.h"
#include "sambaserver.h"
#include "shortcut/processflags.h"
#include "treegen.h"

namespace {

void NoAuth(SMBCCTX*, const char*, const char*, char*, int, char* user, int, char* password, int)
{
    user[0] = 0;
    password[0] = 0;
}

// The floor: list every folder and read every file through libsmbclient, serially.
long long Walk(SMBCCTX* ctx, const std::string& url, long long& files)
{
    long long bytes = 0;
    SMBCFILE* dir = smbc_getFunctionOpendir(ctx)(ctx, url.c_str());
    if (!dir)
        return 0;
    std::vector<std::string> subdirs, names;
    while (const smbc_dirent* e = smbc_getFunctionReaddir(ctx)(ctx, dir)) {
        const std::string name = e->name;
        if (name == "." || name == "..")
            continue;
        (e->smbc_type == SMBC_DIR ? subdirs : names).push_back(url + "/" + name);
    }
    smbc_getFunctionClosedir(ctx)(ctx, dir);
    char buf[65536];
    for (const std::string& name : names) {
        SMBCFILE* f = smbc_getFunctionOpen(ctx)(ctx, name.c_str(), O_RDONLY, 0);
        if (!f)
            continue;
        ssize_t n;
        while ((n = smbc_getFunctionRead(ctx)(ctx, f, buf, sizeof buf)) > 0)
            bytes += n;
        smbc_getFunctionClose(ctx)(ctx, f);
        ++files;
    }
    for (const std::string& sub : subdirs)
        bytes += Walk(ctx, sub, files);
    return bytes;
}

double Seconds(const std::chrono::steady_clock::time_point& t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double TimeFloor(int port, const std::string& url, long long& files)
{
    SMBCCTX* ctx = smbc_new_context();
    smbc_setDebug(ctx, 0);
    smbc_setPort(ctx, static_cast<std::uint16_t>(port));
    smbc_setFunctionAuthDataWithContext(ctx, NoAuth);
    smbc_init_context(ctx);
    files = 0;
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(Walk(ctx, url, files));
    const double s = Seconds(t0);
    smbc_free_context(ctx, 1);
    return s;
}

double TimeCheck(const std::wstring& path, int jobs, long& lines)
{
    // A fresh connection, as the floor has.
    CSmbSession::Get().Reset();
    CBenchHost host;
    CSearchListModel results;
    CProcessRun run(host, results);
    run.m_nJobs = jobs;
    run.m_process.m_strPath = path;
    run.m_process.m_bSubdirs = 1;
    const auto t0 = std::chrono::steady_clock::now();
    run.ProcessFiles(PF_CHECK, nullptr, nullptr);
    const double s = Seconds(t0);
    lines = results.GetCount();
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    int passes = 5;
    int jobs = 0;
    double timeout = 0.5;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--passes" && i + 1 < argc)
            passes = std::max(1, std::atoi(argv[++i]));
        else if (a == "--timeout" && i + 1 < argc)
            timeout = std::atof(argv[++i]);
        else if (a == "--jobs" && i + 1 < argc)
            jobs = std::max(0, std::atoi(argv[++i]));
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (const char* env = std::getenv("QV_SMB_BENCH_LINKS"); sizes.empty() && env)
        for (const char* at = env; *at;) {
            char* end = nullptr;
            const long n = std::strtol(at, &end, 10);
            if (end == at)
                break;
            if (n > 0)
                sizes.push_back(static_cast<int>(n));
            at = end;
        }
    if (sizes.empty())
        sizes = {5000};
    if (const std::string why = CSambaServer::Unavailable(); !why.empty()) {
        std::printf("no private Samba server here: %s\n", why.c_str());
        return 0;
    }
    const char* corpus = std::getenv("QV_CORPUS");
    const std::string corpusDir = corpus ? corpus : QV_CORPUS_DIR;
    CPathNamespace::Get().Clear();
    CPathNamespace::Get().MapDrive(L'Z', "/");

    std::printf("%-8s %10s %10s %7s %12s %8s\n", "links", "floor s", "check s", "ratio", "files/s", "lines");
    for (int n : sizes) {
        CSambaServer server;
        std::string error;
        if (!server.Start(error, false)) {
            std::printf("%-8d the private Samba server did not start: %s\n", n, error.c_str());
            continue;
        }
        CTreeShape shape;
        shape.nLinks = n;
        if (CopyCorpusTree(server.ShareDir("guest"), corpusDir, shape) == 0) {
            std::printf("%-8d no samples in %s (set QV_CORPUS)\n", n, corpusDir.c_str());
            continue;
        }
        CSmbSettings settings;
        settings.port = server.Port();
        settings.timeoutMs = static_cast<int>(timeout * 1000);
        SetSmbSettings(settings);
        const std::wstring path = server.Unc("guest") + L"\\links\\";
        const std::string url = "smb://127.0.0.1/guest/links";
        double floor = 1e100, check = 1e100;
        long long files = 0;
        long lines = 0;
        // The server's own cache warmed by one pass of each first.
        TimeFloor(server.Port(), url, files);
        TimeCheck(path, jobs, lines);
        for (int k = 0; k < passes; ++k) {
            floor = std::min(floor, TimeFloor(server.Port(), url, files));
            check = std::min(check, TimeCheck(path, jobs, lines));
        }
        std::printf("%-8d %10.3f %10.3f %7.2f %12.0f %8ld\n", n, floor, check, check / floor,
                    static_cast<double>(files) / check, lines);
        std::fflush(stdout);
    }
    return 0;
}
