// The results window at a million lines: a run reports 1 000 000 lines (a file line
// and three detail lines per shortcut, as a check writes them) into the list shown in
// a window, calling the program's own message pump once per shortcut as a run does.
// Measured:
//   - input during the run: another thread posts an event to the window every 5 ms;
//     the longest and the 99th-percentile time an event waited before the window
//     handled it (goal: 100 ms), and the longest time between two turns of the pump;
//   - memory: the process's peak resident size, before and after the run;
//   - the end of the list: the time from End (and from dragging the scroll bar to the
//     bottom) until the window has painted its last line (goal: at once, i.e. well
//     under 100 ms).
//
//   resultswindow_bench [LINES]          (default 1000000; needs a display: xvfb-run)
#include <cstdio>

#if !__has_include(<wx/app.h>)
int main()
{
    std::fprintf(stderr, "resultswindow_bench: built without the GUI (QV_BUILD_GUI=OFF)\n");
    return 2;
}
#else

#include <sys/resource.h>
#include <time.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/messagepump_ui.h"
#include "app/messagepump.h"
#include "results/resultslist_ui.h"
#include "guibench.h"

namespace {

using guibench::Flush;
using guibench::MakeLine;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Time this thread ran: on a machine shared with other work, what the program asked
// for, without the time it waited for a processor.
double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double PeakMb()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// Stands for the user: posts an event stamped with its time every few milliseconds;
// the window notes how long each one waited.
class CPoker {
public:
    explicit CPoker(wxEvtHandler* target) : m_target(target)
    {
        target->Bind(wxEVT_THREAD, [this](wxThreadEvent& event) {
            const auto posted = Clock::time_point(Clock::duration(event.GetExtraLong()));
            m_waits.push_back(Ms(Clock::now() - posted));
        });
    }
    void Start()
    {
        m_stop = false;
        m_waits.clear();
        m_thread = std::thread([this] {
            while (!m_stop) {
                auto* event = new wxThreadEvent();
                event->SetExtraLong(static_cast<long>(Clock::now().time_since_epoch().count()));
                wxQueueEvent(m_target, event);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    void Stop()
    {
        m_stop = true;
        m_thread.join();
    }
    std::vector<double> m_waits;

private:
    wxEvtHandler* m_target;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

class CBenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
    wxApp::SetInstance(new CBenchApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "resultswindow_bench: needs a display (run it under xvfb-run)\n");
        return 2;
    }
    wxTheApp->CallOnInit();
    int rc = 0;
    // The run starts from a command inside the event loop, as the program's does: the
    // turns it gives the loop are yields of that loop.
    wxTheApp->CallAfter([&rc, lines] {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(900, 700));
        auto* list = new CSearchListBox(frame, wxID_ANY);
        int paints = 0;
        list->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& event) {
            ++paints;
            event.Skip();
        });
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(list, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        list->SetTree(true, false);
        list->SetupItemMetrics();
        list->SetFocus();
        // A user starts a run from a window that is long on the screen: the display
        // server's first expose and the first paint (fonts, theme) come before the
        // run here too, not in the middle of its first turns.
        const auto settleUntil = Clock::now() + std::chrono::seconds(3);
        for (auto quietSince = Clock::now(); Clock::now() < settleUntil;) {
            const bool pending = wxTheApp->Pending();
            Flush();
            if (pending || paints == 0)
                quietSince = Clock::now();
            else if (Clock::now() - quietSince >= std::chrono::milliseconds(300))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        paints = 0;
        const double before = PeakMb();
        InstallGuiMessagePump();
        CPoker poker(frame);
        CSearchListModel& model = list->GetModel();
        double longestTurn = 0, longestYield = 0, longestWork = 0;
        auto lastTurn = Clock::now();
        double longestCpuTurn = 0, longestCpuYield = 0, lastCpuTurn = ThreadCpuMs();
        const auto t0 = Clock::now();
        poker.Start();
        for (int i = 0; i < lines; ++i) {
            std::wstring line = MakeLine(i);
            model.ReportLine(nullptr, line);
            if (i % 4 == 3) {
                // One pump call per shortcut, as the run makes; a turn of the loop
                // shows as the time since the last one.
                const std::size_t seen = poker.m_waits.size();
                const auto start = Clock::now();
                const double cpuStart = ThreadCpuMs();
                PumpMessages();
                const auto now = Clock::now();
                if (poker.m_waits.size() != seen) {
                    const double cpuNow = ThreadCpuMs();
                    longestTurn = std::max(longestTurn, Ms(now - lastTurn));
                    longestYield = std::max(longestYield, Ms(now - start));
                    longestWork = std::max(longestWork, Ms(start - lastTurn));
                    longestCpuTurn = std::max(longestCpuTurn, cpuNow - lastCpuTurn);
                    longestCpuYield = std::max(longestCpuYield, cpuNow - cpuStart);
                    lastTurn = now;
                    lastCpuTurn = cpuNow;
                }
            }
        }
        const double runMs = Ms(Clock::now() - t0);
        poker.Stop();
        RemoveGuiMessagePump();
        Flush();
        const double after = PeakMb();

        std::vector<double> waits = poker.m_waits;
        std::sort(waits.begin(), waits.end());
        const double worst = waits.empty() ? 0 : waits.back();
        auto percentile = [&waits](int p) { return waits.empty() ? 0 : waits[waits.size() * p / 100]; };
        std::printf("lines: %d in %.0f ms (%d rows shown), the list painted %d times\n", lines, runMs, list->GetCount(),
                    paints);
        std::printf("input during the run: %zu posted events, longest wait %.1f ms (goal 100 ms); median %.1f ms, "
                    "90th percentile %.1f ms, 99th %.1f ms; longest gap between pump turns %.1f ms\n",
                    waits.size(), worst, percentile(50), percentile(90), percentile(99), longestTurn);
        std::printf("  of which: longest dispatch %.1f ms, longest stretch of work between two %.1f ms\n", longestYield,
                    longestWork);
        std::printf("  CPU time this thread used: at most %.1f ms between two turns, %.1f ms in one dispatch\n",
                    longestCpuTurn, longestCpuYield);
        std::printf("peak memory: %.1f MB before the run, %.1f MB after (%.0f bytes a line)\n", before, after,
                    (after - before) * 1024.0 * 1024.0 / std::max(1, lines));
        if (worst > 100)
            rc = 1;

        // End, then back Home, then the scroll bar dragged to the bottom: each timed
        // until the window has painted.
        auto timed = [&](const char* what, auto action) {
            const auto start = Clock::now();
            const double cpuStart = ThreadCpuMs();
            action();
            list->Update();
            Flush();
            const double ms = Ms(Clock::now() - start);
            const bool lastShown = list->GetVisibleRowsEnd() == static_cast<std::size_t>(list->GetCount());
            std::printf("%-26s %7.1f ms (CPU %.1f ms), last line shown: %s\n", what, ms, ThreadCpuMs() - cpuStart,
                        lastShown ? "yes" : "NO");
            if (!lastShown || ms > 100)
                rc = 1;
        };
        auto key = [&](int code) {
            wxKeyEvent event(wxEVT_KEY_DOWN);
            event.m_keyCode = code;
            list->GetEventHandler()->ProcessEvent(event);
        };
        timed("End", [&] { key(WXK_END); });
        key(WXK_HOME);
        list->Update();
        Flush();
        timed("scroll bar to the bottom", [&] {
            wxScrollWinEvent event(wxEVT_SCROLLWIN_BOTTOM, 0, wxVERTICAL);
            event.SetEventObject(list);
            list->GetEventHandler()->ProcessEvent(event);
        });
        frame->Destroy();
        Flush();
        wxTheApp->ExitMainLoop();
    });
    wxTheApp->OnRun();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
#endif
