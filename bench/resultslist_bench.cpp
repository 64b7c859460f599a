// The results list on screen against the results alone: a run that reports 100 000
// lines (a file line and three detail lines per shortcut, as a check writes them) into
// the model with no window, and the same run into the list shown in a window, pumping
// window messages as a run does and painting at the end.  Showing the lines may cost
// at most as much again as keeping them: the program prints the ratio and fails above 2.
// A second pair scrolls and selects in lists of 100 and of 100 000 lines.
//
// Needs a display (run it under xvfb-run) and the GUI build.
#include <benchmark/benchmark.h>

#include <cstdio>

#if !__has_include(<wx/app.h>)
int main()
{
    std::fprintf(stderr, "resultslist_bench: built without the GUI (QV_BUILD_GUI=OFF)\n");
    return 2;
}
#else

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "results/resultslist.h"
#include "results/resultslist_ui.h"
#include "guibench.h"

namespace {

using guibench::Flush;
using guibench::MakeLine;

constexpr int kLines = 100000;

// What the main window's pump does during a run: dispatch what waits, at most every
// 30 ms.
class CPump {
public:
    void operator()()
    {
        const auto now = std::chrono::steady_clock::now();
        if (now - m_last < std::chrono::milliseconds(30))
            return;
        m_last = now;
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
    }

private:
    std::chrono::steady_clock::time_point m_last{};
};

struct CWindow {
    CWindow()
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(900, 700));
        m_list = new CSearchListBox(m_frame, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_list, 1, wxEXPAND);
        m_frame->SetSizer(sizer);
        m_frame->Show();
        m_frame->Layout();
        m_list->SetTree(true, false);
        m_list->SetupItemMetrics();
        Flush();
    }
    ~CWindow()
    {
        m_frame->Destroy();
        Flush();
    }
    wxFrame* m_frame;
    CSearchListBox* m_list;
};

void BM_ReportModelOnly(benchmark::State& state)
{
    CSearchListModel model;
    for (auto _ : state) {
        for (int i = 0; i < kLines; ++i) {
            std::wstring line = MakeLine(i);
            model.ReportLine(nullptr, line);
        }
        benchmark::DoNotOptimize(model.GetCount());
        state.PauseTiming();
        model.ResetContent();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReportModelOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);

void BM_ReportToShownList(benchmark::State& state)
{
    CWindow window;
    CSearchListModel& model = window.m_list->GetModel();
    for (auto _ : state) {
        CPump pump;
        for (int i = 0; i < kLines; ++i) {
            std::wstring line = MakeLine(i);
            model.ReportLine(nullptr, line);
            pump();
        }
        // The run is over: the window catches up and paints.
        window.m_list->SyncRows();
        window.m_list->Refresh();
        window.m_list->Update();
        Flush();
        state.PauseTiming();
        model.ResetContent();
        Flush();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReportToShownList)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);

// Page down, extend the selection, click, paint: twenty times.
void BM_ScrollAndSelect(benchmark::State& state)
{
    CWindow window;
    CSearchListBox& list = *window.m_list;
    for (int i = 0; i < state.range(0); ++i)
        list.GetModel().AddString(MakeLine(i));
    list.SyncRows();
    Flush();
    auto key = [&](int code, bool shift) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetShiftDown(shift);
        list.GetEventHandler()->ProcessEvent(event);
    };
    for (auto _ : state) {
        key(WXK_HOME, false);
        for (int step = 0; step < 20; ++step) {
            key(WXK_PAGEDOWN, false);
            key(WXK_DOWN, true);
            wxMouseEvent click(wxEVT_LEFT_DOWN);
            click.m_x = 200;
            click.m_y = 30;
            list.GetEventHandler()->ProcessEvent(click);
            list.Update();
        }
        key(WXK_END, true);  // Shift+End: select to the end
        list.Update();
        Flush();
    }
}
BENCHMARK(BM_ScrollAndSelect)->Arg(100)->Arg(kLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's real time per iteration while printing as usual.
class CRecordingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> m_times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With repetitions, the median stands for the benchmark.
        for (const Run& run : runs) {
            std::string key = run.run_name.function_name;
            if (!run.run_name.args.empty())
                key += "/" + run.run_name.args;
            if (run.run_type == Run::RT_Iteration && m_times.count(key) == 0)
                m_times[key] = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_times[key] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

class CBenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new CBenchApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "resultslist_bench: needs a display (run it under xvfb-run)\n");
        return 2;
    }
    wxTheApp->CallOnInit();
    CRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    int rc = 0;
    auto& t = reporter.m_times;
    const auto model = t.find("BM_ReportModelOnly");
    const auto list = t.find("BM_ReportToShownList");
    if (model != t.end() && list != t.end() && model->second > 0) {
        const double ratio = list->second / model->second;
        std::printf("\n100 000 lines shown / model only: %.2f (limit 2.00)\n", ratio);
        rc = ratio <= 2.0 ? 0 : 1;
    }
    const auto small = t.find("BM_ScrollAndSelect/100");
    const auto large = t.find("BM_ScrollAndSelect/100000");
    if (small != t.end() && large != t.end() && small->second > 0)
        std::printf("scroll and select, 100 000 lines / 100 lines: %.2f\n", large->second / small->second);
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
#endif
