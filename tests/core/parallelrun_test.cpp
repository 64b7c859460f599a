// A run that works its files on several threads says, byte for byte, what a run that
// works them one after the other says: the results list, the output file, what its
// observer hears, the questions a Replace asks and the files it leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <filesystem>
#include <memory>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/messages.h"
#include "linkfixture.h"
#include "results/resultslist.h"
#include "run/processrun.h"
#include "run/runobserver.h"
#include "runhostfake.h"
#include "scopedenv.h"
#include "shortcut/findingnotes.h"
#include "shortcut/searchreplace.h"
#include "testutil.h"

namespace fs = std::filesystem;

namespace {

// Everything a run gave out, as text, so that two runs compare with one EXPECT_EQ
// each and a difference shows where it is.
struct CRunRecord {
    std::vector<std::wstring> lines;     // the results list
    std::vector<std::uint8_t> output;    // the output file's bytes
    std::vector<std::wstring> observed;  // what the observer heard, in order
    std::vector<std::wstring> asked;     // the replace confirmations
    std::wstring counters;
};

class CHookedObserver : public IRunObserver {
public:
    void FolderUnsearched(const std::wstring& path, HRESULT reason, const std::wstring&, bool start) override
    {
        record->observed.push_back(L"unsearched " + path + L" " + std::to_wstring(reason));
        if (onUnsearched)
            onUnsearched();
    }
    void FileProcessed(const std::wstring& path, bool isUrl, const std::wstring& result,
                       const CFindingNotes& notes) override
    {
        std::wstring entry = path + (isUrl ? L" url|" : L" lnk|") + result + L"|";
        for (const CFindingNote& note : notes.Notes())
            entry += std::to_wstring(note.m_nId) + L"@" + std::to_wstring(note.m_nOffset) + L":" +
                     note.m_strBefore + L">" + note.m_strAfter + L";";
        record->observed.push_back(entry);
        if (onFile)
            onFile();
    }
    void RunFinished(long files, long folders, bool stopped) override
    {
        record->observed.push_back(L"finished " + std::to_wstring(files) + L" " + std::to_wstring(folders) +
                                   (stopped ? L" stopped" : L""));
    }

    CRunRecord* record = nullptr;
    std::function<void()> onUnsearched;  // the walk is done, no file is worked yet
    std::function<void()> onFile;
};

class CObservedHost : public CFakeRunHost {
public:
    IRunObserver* Observer() override { return &observer; }
    CHookedObserver observer;
};

class ParallelRunTest : public CLinkTree {
protected:
    void SetUp() override
    {
        CLinkTree::SetUp();
        MakeFile("apps/app.exe", "MZ");
        MakeDir("work");
        MakeDir("out");
        MakeDir("elsewhere");
    }
    void TearDown() override
    {
        // The locked folder must be open again for the temporary folder to go.
        chmod(m_dir.HostPath("links/locked").c_str(), 0755);
        CLinkTree::TearDown();
    }

    // The tree every run starts from: copies of the real-world samples, links of our
    // own (valid, broken in each field, duplicates under other names), damaged files,
    // a folder nobody may enter, symbolic links (to a file, out of the tree, in a
    // loop), a name that is no UTF-8, environment references, and enough links that
    // the workers run ahead.
    void BuildTree(bool withCorpus)
    {
        chmod(m_dir.HostPath("links/locked").c_str(), 0755);
        fs::remove_all(m_dir.HostPath("links"));
        MakeDir("links");
        if (withCorpus) {
            for (const char* sub : {"lnk", "url", "bad"})
                for (const std::string& file : CorpusFiles(sub))
                    m_dir.WriteFile(std::string("links/corpus/") + sub + "/" + file.substr(file.rfind('/') + 1),
                                    ReadHostFile(file));
        }
        const std::wstring app = Win("apps/app.exe");
        for (int i = 0; i < 120; ++i) {
            const std::string n = std::to_string(i);
            switch (i % 4) {
            case 0: MakeLink("links/many/valid" + n + ".lnk", {app, Win("work"), L"", app}); break;
            case 1: MakeLink("links/many/target" + n + ".lnk", {Win("gone/" + n + ".exe"), Win("work")}); break;
            case 2: MakeLink("links/many/sub/dir" + n + ".lnk", {app, Win("moved" + n), L"", app}); break;
            default: MakeLink("links/many/sub/icon" + n + ".lnk", {Win("gone.exe"), L"", L"", Win("no.ico")}); break;
            }
        }
        // Environment references, worked out by every worker for itself.
        for (int i = 0; i < 6; ++i)
            MakeLink("links/env/e" + std::to_string(i) + ".lnk",
                     {L"%SystemRoot%\\system32\\x" + std::to_wstring(i) + L".exe", L"%TEMP%", L"",
                      L"%USERPROFILE%\\i.ico"});
        MakeFile("links/damaged.lnk", std::string(100, '\x01'));
        MakeFile("links/empty.lnk", "");
        MakeFile("links/site.url", "[InternetShortcut]\r\nURL=http://example.org/\r\n");
        MakeFile("links/broken.url", "no section here");
        MakeLink("links/caf\xe9.lnk", {Win("gone/caf\xc3\xa9.exe")});
        MakeLink("links/locked/hidden.lnk", {Win("gone/hidden.exe")});
        chmod(m_dir.HostPath("links/locked").c_str(), 0);
        MakeLink("elsewhere/outside.lnk", {Win("gone/outside.exe")});
        symlink(m_dir.HostPath("links/many/target1.lnk").c_str(), m_dir.HostPath("links/alias.lnk").c_str());
        link(m_dir.HostPath("links/many/target5.lnk").c_str(), m_dir.HostPath("links/hardalias.lnk").c_str());
        symlink(m_dir.HostPath("elsewhere").c_str(), m_dir.HostPath("links/away").c_str());
        symlink("..", m_dir.HostPath("links/many/loop").c_str());
        CPathNamespace::Get().InvalidateCache();
    }

    // One run with `jobs` threads (1: one file after the other).
    CRunRecord Run(int jobs, const std::function<void(CProcessRun&, CObservedHost&)>& start,
                   const std::function<void(CObservedHost&, CProcessRun&)>& hook = {})
    {
        CRunRecord record;
        CObservedHost host;
        CSearchListModel list;
        CProcessRun run(host, list);
        host.observer.record = &record;
        if (hook)
            hook(host, run);
        run.m_nJobs = jobs;
        run.m_process.m_strPath = Win("links") + L"\\";
        run.m_process.m_bSubdirs = 1;
        run.m_process.m_bShowAll = 1;
        run.m_process.m_strOutputFile = Win("out/report.txt");
        start(run, host);
        for (int i = 0; i < list.GetCount(); ++i)
            record.lines.push_back(list.GetText(i));
        record.output = m_dir.ReadFile("out/report.txt");
        record.asked = host.asked;
        record.counters = std::to_wstring(run.m_nProcessed) + L" " + std::to_wstring(run.m_nReportedFiles) + L" " +
                          std::to_wstring(run.m_nChanged) + L" " + std::to_wstring(run.m_nNotSaved) + L" " +
                          std::to_wstring(run.m_nMissingNew) + L" " + std::to_wstring(run.m_bStopped);
        return record;
    }

    static void ExpectSame(const CRunRecord& serial, const CRunRecord& parallel, int jobs)
    {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        EXPECT_EQ(serial.lines, parallel.lines);
        EXPECT_EQ(serial.output, parallel.output);
        EXPECT_EQ(serial.observed, parallel.observed);
        EXPECT_EQ(serial.asked, parallel.asked);
        EXPECT_EQ(serial.counters, parallel.counters);
    }
};

const auto kCheck = [](CProcessRun& run, CObservedHost&) { run.OnCheck(); };
const auto kSearch = [](CProcessRun& run, CObservedHost& host) {
    host.changePathsResult = EChangePathsResult::Search;
    host.changePaths.m_strSearch = L"gone\r\napps";
    run.OnFindReplace();
};

// 0 adapts the count to the machine; the others are fixed.
constexpr int kJobs[] = {0, 2, 7};

TEST_F(ParallelRunTest, CheckAndSearchReportTheSameBytesWithAnyNumberOfWorkers)
{
    BuildTree(!CorpusDir("lnk").empty());
    struct CCase {
        const char* name;
        std::function<void(CProcessRun&, CObservedHost&)> start;
    } cases[] = {{"check", kCheck}, {"search", kSearch}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CRunRecord serial = Run(1, c.start);
        ASSERT_GT(serial.lines.size(), 120u);
        ASSERT_FALSE(serial.output.empty());
        for (int jobs : kJobs)
            ExpectSame(serial, Run(jobs, c.start), jobs);
    }
}

// A translation hook belongs to the thread that installed it (the toolkit's catalogs
// are not made for others): workers take their texts from the run's snapshot, and the
// report is translated all the same.
TEST_F(ParallelRunTest, WorkersNeverCallTheTranslator)
{
    BuildTree(false);
    const std::thread::id own = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    SetMessageTranslator([own, &elsewhere](unsigned id, const std::wstring& text) {
        if (std::this_thread::get_id() != own)
            ++elsewhere;
        return id == 2219 ? std::wstring(L"\n[translated] target missing: ") : text;
    });
    const CRunRecord serial = Run(1, kCheck);
    const CRunRecord parallel = Run(4, kCheck);
    SetMessageTranslator({});
    ExpectSame(serial, parallel, 4);
    EXPECT_EQ(elsewhere.load(), 0);
    EXPECT_TRUE(std::any_of(parallel.lines.begin(), parallel.lines.end(), [](const std::wstring& line) {
        return line.rfind(L"[translated] ", 0) == 0;
    }));
}

// Files that change between the walk and their work: removed, replaced by a folder
// or by garbage, a new one beside them.  Every run sees the same changed tree, made
// after its walk and before its first file.
TEST_F(ParallelRunTest, TreeChangedAfterTheWalkIsReportedAlike)
{
    auto mutate = [this] {
        fs::remove(m_dir.HostPath("links/many/valid0.lnk"));
        fs::remove(m_dir.HostPath("links/many/target1.lnk"));  // alias.lnk now dangles
        fs::remove(m_dir.HostPath("links/many/valid4.lnk"));
        fs::create_directory(m_dir.HostPath("links/many/valid4.lnk"));
        m_dir.WriteFile("links/many/valid8.lnk", std::string("garbage"));
        MakeLink("links/many/new.lnk", {Win("gone/new.exe")});
    };
    auto start = [this](CProcessRun& run, CObservedHost& host) {
        // A start path that is not there: its report comes after the walk, first thing.
        run.m_process.m_strPath = Win("links") + L"\\;" + Win("nowhere") + L"\\";
        run.OnCheck();
    };
    BuildTree(false);
    const CRunRecord serial = Run(1, start, [&](CObservedHost& host, CProcessRun&) {
        host.observer.onUnsearched = mutate;
    });
    for (int jobs : kJobs) {
        BuildTree(false);
        ExpectSame(serial, Run(jobs, start, [&](CObservedHost& host, CProcessRun&) {
                       host.observer.onUnsearched = mutate;
                   }),
                   jobs);
    }
    // The changes were seen: a file gone and one that is no link are reported.
    EXPECT_NE(std::find(serial.lines.begin(), serial.lines.end(), std::wstring(L"The system cannot find the file specified.")),
              serial.lines.end());
}

// A stop ends the reports where a serial run ends them, though the workers ran ahead:
// nothing is reported for a file after the one the stop came in.
TEST_F(ParallelRunTest, StopEndsTheReportAtTheSameFile)
{
    BuildTree(false);
    for (int stopAt : {1, 37}) {
        SCOPED_TRACE("stop after file " + std::to_string(stopAt));
        auto stopper = [stopAt](CObservedHost& host, CProcessRun& run) {
            auto seen = std::make_shared<int>(0);
            host.observer.onFile = [seen, stopAt, &run] {
                if (++*seen == stopAt)
                    run.RequestStop();
            };
        };
        auto filesHeard = [](const CRunRecord& record) {
            return std::count_if(record.observed.begin(), record.observed.end(), [](const std::wstring& entry) {
                return entry.find(L" lnk|") != std::wstring::npos || entry.find(L" url|") != std::wstring::npos;
            });
        };
        const CRunRecord serial = Run(1, kCheck, stopper);
        ASSERT_TRUE(serial.observed.back().ends_with(L" stopped"));
        ASSERT_EQ(filesHeard(serial), stopAt);
        for (int jobs : kJobs) {
            const CRunRecord parallel = Run(jobs, kCheck, stopper);
            ExpectSame(serial, parallel, jobs);
            EXPECT_EQ(filesHeard(parallel), stopAt);
        }
    }
}

// A Replace asks and writes one file after the other whatever the setting: the same
// questions in the same order, answered from the same script, leave the same files.
TEST_F(ParallelRunTest, ReplaceAsksTheSameQuestionsAndWritesTheSameFiles)
{
    const std::deque<EReplAnswer> script = {EReplAnswer::ReplaceThis, EReplAnswer::SkipThis,
                                            EReplAnswer::ReplRestInDir, EReplAnswer::SkipRestOfFile,
                                            EReplAnswer::ReplaceThis, EReplAnswer::SkipRestInDir,
                                            EReplAnswer::ReplaceThis, EReplAnswer::CancelRemaining};
    auto replace = [&script](CProcessRun& run, CObservedHost& host) {
        host.answers = script;
        host.changePathsResult = EChangePathsResult::Replace;
        host.changePaths.m_strSearch = L"app";
        host.changePaths.m_strReplace = L"APP";
        host.changePaths.m_bCheckBeforeReplace = 0;
        host.changePaths.m_bPrompt = 1;
        run.OnFindReplace();
    };
    // What each link leads to after the run (the bytes hold the times the tree was
    // made at, which differ from one tree to the next).
    auto snapshot = [this] {
        std::vector<std::wstring> links;
        for (const auto& entry : fs::recursive_directory_iterator(m_dir.HostPath("links/many"))) {
            if (!entry.is_regular_file())
                continue;
            CShellLink link;
            std::wstring target, dir, icon;
            int index = 0;
            const std::string rel = entry.path().string().substr(m_dir.Host().size() + 1);
            if (SUCCEEDED(link.Load(Win(rel), STGM_READ_))) {
                link.GetPath(target, SLGP_UNCPRIORITY_);
                link.GetWorkingDirectory(dir);
                link.GetIconLocation(icon, index);
            }
            links.push_back(Utf8ToWide(rel) + L"|" + target + L"|" + dir + L"|" + icon);
        }
        std::sort(links.begin(), links.end());
        return links;
    };
    // The journal of the writing runs goes to a folder of the test's own.
    CTempDir data;
    CScopedEnv dataHome("XDG_DATA_HOME", data.Host());
    BuildTree(false);
    const CRunRecord serial = Run(1, replace);
    const auto serialFiles = snapshot();
    ASSERT_GE(serial.asked.size(), 4u);
    ASSERT_TRUE(std::any_of(serialFiles.begin(), serialFiles.end(),
                            [](const std::wstring& entry) { return entry.find(L"APP") != std::wstring::npos; }));
    for (int jobs : kJobs) {
        BuildTree(false);
        ExpectSame(serial, Run(jobs, replace), jobs);
        EXPECT_EQ(serialFiles, snapshot());
    }
}

} // namespace
