// The progress window: its bar arithmetic, Cancel against a normal end, and a run
// with the window shown that is cancelled half-way.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cwchar>
#include <set>

#include "app/messages.h"
#include "enum/progressdlg_ui.h"
#include "mainwnd/pathcombo_ui.h"
#include "platform/shelllink/shelllink.h"
#include "modalanswer.h"
#include "promptfixture.h"
#include "screenshot.h"

namespace {

using guitest::PromptFixture;
using guitest::RunLoopUntil;
using guitest::Settle;

CProgressDlg* FindProgress()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dlg = dynamic_cast<CProgressDlg*>(window); dlg && dlg->IsShown())
            return dlg;
    return nullptr;
}

class ProgressDlgTest : public PromptFixture {
protected:
    int FileLines() const
    {
        const std::vector<std::wstring> lines = Lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::wstring& l) {
            return l.rfind(LoadMessage(2100), 0) == 0;
        }));
    }
};

TEST_F(ProgressDlgTest, TheBarShowsItsShareOfTwoHundred)
{
    IProgressWindow* self = nullptr;
    int stop = 0;
    auto* dlg = new CProgressDlg(&self, 1000, &stop, 2305, nullptr);
    self = dlg;
    EXPECT_EQ(dlg->m_staticText->GetLabel(), "Gathering File List");
    EXPECT_EQ(dlg->m_progress->GetRange(), 200);
    const struct {
        long total, pos;
        int bar;
    } cases[] = {{7, 3, 85}, {1000, 500, 100}, {3, 3, 200}, {0, 5, 0}, {3000, 1, 0}};
    for (const auto& c : cases) {
        dlg->SetText(2305, c.total);
        dlg->SetPos(c.pos);
        EXPECT_EQ(dlg->m_nPos, c.bar) << c.total << " " << c.pos;
        EXPECT_EQ(dlg->m_progress->GetValue(), c.bar);
    }
    dlg->DestroyWindow();
    EXPECT_EQ(self, nullptr);
    EXPECT_EQ(stop, 0) << "a normal end leaves the stop flag alone";
    Settle(20);
}

TEST_F(ProgressDlgTest, CancelStopsAndClearsThePointerUnlessThereIsNoFlag)
{
    IProgressWindow* self = nullptr;
    int stop = 0;
    auto* dlg = new CProgressDlg(&self, 1000, &stop, 2305, nullptr);
    self = dlg;
    dlg->Show();
    Settle(30);
    guitest::SaveWindowShot(dlg, "progressdlg_gathering.png");
    guitest::ClickButton(dlg, wxID_CANCEL);
    EXPECT_EQ(stop, 1);
    EXPECT_EQ(self, nullptr);
    Settle(20);

    // Without a stop flag the button is disabled and closing does nothing.
    wxWeakRef<wxWindow> weak = new CProgressDlg(&self, 1000, nullptr, 2305, nullptr);
    self = static_cast<CProgressDlg*>(weak.get());
    EXPECT_FALSE(weak->FindWindow(wxID_CANCEL)->IsEnabled());
    weak->Close();
    Settle(20);
    ASSERT_NE(weak.get(), nullptr);
    EXPECT_EQ(self, static_cast<CProgressDlg*>(weak.get()));
    static_cast<CProgressDlg*>(weak.get())->DestroyWindow();
    Settle(20);
    EXPECT_EQ(weak.get(), nullptr);
}

// A run over three thousand links with the progress window: the bar moves, Cancel
// stops the run after the file in hand, the summary is written and the window goes.
TEST_F(ProgressDlgTest, CancelDuringARunStopsItAfterTheCurrentFile)
{
    CShellLink link;
    link.SetPath(WinPath() + L"app.exe");
    const std::vector<std::uint8_t> bytes = link.SaveToBytes();
    m_tmp.WriteFile("app.exe", std::string("x"));
    constexpr int kLinks = 3000;
    for (int i = 0; i < kLinks; ++i)
        m_tmp.WriteFile("many/l" + std::to_string(i) + ".lnk", bytes);
    CPathNamespace::Get().InvalidateCache();

    Open();
    Dlg()->GetProcess().m_bShowProgress = 1;
    // File after file, so that the bar is seen at several places before the end on a
    // busy machine too; a stop of the parallel pipeline has tests of its own.
    Dlg()->GetRun().m_nJobs = 1;
    Dlg()->GetPathBox()->ChangeValue(wxString(WinPath("many")));
    Dlg()->GetShowAllBox()->SetValue(true);

    std::set<int> barValues;
    std::vector<wxString> texts;
    int linesAtCancel = -1;
    bool shot = false;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CProgressDlg* dlg = FindProgress();
        if (!dlg || linesAtCancel >= 0)
            return;
        barValues.insert(dlg->m_progress->GetValue());
        if (texts.empty() || texts.back() != dlg->m_staticText->GetLabel())
            texts.push_back(dlg->m_staticText->GetLabel());
        if (!shot && dlg->m_progress->GetValue() > 20) {
            shot = true;
            guitest::SaveWindowShot(dlg, "progressdlg_run.png");
        }
        if (barValues.size() >= 4 && *barValues.rbegin() > 40) {
            linesAtCancel = FileLines();
            guitest::ClickButton(dlg, wxID_CANCEL);
        }
    });
    watch.Start(15);
    guitest::PostCommandEvent(Dlg(), cmd::kCheck);
    ASSERT_TRUE(RunLoopUntil([&] { return linesAtCancel >= 0 && Dlg()->GetRun().IsIdle(); }, 120000))
        << "bar values seen: " << barValues.size();
    watch.Stop();

    EXPECT_GE(barValues.size(), 4u) << "the bar moved";
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const wxString& t) { return t.EndsWith(".lnk"); }));
    const std::vector<std::wstring> lines = Lines();
    ASSERT_FALSE(lines.empty());
    // The summary says the run was stopped and after how many files: at least those
    // it reported, and fewer than all.
    long processed = -1;
    ASSERT_EQ(std::swscanf(lines.back().c_str(), L"Found 3000 files in 1 directories - The run was stopped: %ld of 3000",
                           &processed),
              1)
        << wxString(lines.back());
    const int files = FileLines();
    EXPECT_GE(processed, files);
    EXPECT_LT(processed, 3000);
    EXPECT_LE(files, linesAtCancel + 1) << "at most the file in hand was finished";
    EXPECT_LT(files, kLinks);
    EXPECT_EQ(Dlg()->GetRun().m_pProgress, nullptr);
    Settle(50);
    EXPECT_EQ(FindProgress(), nullptr);
    EXPECT_TRUE(std::none_of(wxTopLevelWindows.begin(), wxTopLevelWindows.end(),
                             [](wxWindow* w) { return dynamic_cast<CProgressDlg*>(w) != nullptr; }));
    EXPECT_EQ(Dlg()->GetResultsLabel()->GetLabel(), "Search Res&ults:");
}

// A run that ends by itself takes its window with it and leaves the stop flag idle.
TEST_F(ProgressDlgTest, TheWindowGoesWithARunThatEnds)
{
    m_tmp.WriteFile("few/a.url", UrlFile());
    Open();
    Dlg()->GetProcess().m_bShowProgress = 1;
    Dlg()->GetPathBox()->ChangeValue(wxString(WinPath("few")));
    guitest::SendCommand(Dlg(), cmd::kCheck);
    EXPECT_EQ(Dlg()->GetRun().m_pProgress, nullptr);
    EXPECT_TRUE(Dlg()->GetRun().IsIdle());
    Settle(50);
    EXPECT_EQ(FindProgress(), nullptr);
    EXPECT_EQ(Lines().back(), L"Found 1 files in 1 directories - All shortcuts are valid");
}

} // namespace
