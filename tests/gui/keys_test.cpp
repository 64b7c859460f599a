// The main window's keys pressed for real (through the X server, under openbox): each
// command bound to a key runs once per press, whichever control has the focus.  A key
// a handler passes on travels up the window chain and is delivered again, so only a
// real press shows a command that runs twice.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/messages.h"
#include "mainwnd/pathcombo_ui.h"
#include "mainwnd/selectioncmds.h"
#include "openboxfixture.h"
#include "shortcut/shortcut.h"
#include "shortcut/shtpropvalues_ui.h"

using namespace guitest;

namespace {

class KeyPressTest : public OpenboxPromptFixture {
protected:
    void SetUp() override
    {
        OpenboxPromptFixture::SetUp();
        if (IsSkipped())
            return;
        // Two links whose targets are missing: each is reported.
        for (const char* name : {"links/a.lnk", "links/b.lnk"}) {
            m_tmp.MakeDir("links");
            CShortcut link(WinPath() + L"links\\" + std::wstring(name + 6, name + std::strlen(name)), false);
            link.m_strTarget = WinPath() + L"missing.exe";
            link.m_bDirty = 1;
            ASSERT_EQ(link.Save(), 1);
        }
        Open();
        Dlg()->Raise();
        ASSERT_TRUE(RunLoopUntil([this] { return Dlg()->IsActive(); }, 5000)) << "the window never got the focus";
        // Every run appends its report to this file: its summaries count the runs.  The
        // notice that an output file was written is not one of the messages looked at.
        SetMessageBoxHook([this](const std::wstring& text, long) {
            if (text.rfind(L"Output file was produced", 0) != 0)
                m_messages.push_back(text);
            return wxOK;
        });
        Dlg()->GetProcess().m_strOutputFile = CPathNamespace::Get().FromHost(m_tmp.HostPath("report.txt"));
        Dlg()->GetProcess().m_bAppend = 1;
        Dlg()->GetPathBox()->ChangeValue(WinPath("links"));
    }

    // Presses `key` as the user does and lets everything it causes happen.
    void Press(int key)
    {
        m_sim.Char(key);
        Settle(400);
    }

    int RunsReported() const
    {
        std::ifstream in(m_tmp.HostPath("report.txt"));
        std::string line;
        int runs = 0;
        while (std::getline(in, line))
            runs += line.rfind("Found ", 0) == 0;
        return runs;
    }

    // Selects the first file line of the list.
    void SelectFirstFile()
    {
        CSearchListModel& model = Dlg()->GetResultsList()->GetModel();
        model.ClearSelection();
        const std::vector<std::wstring> lines = Lines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(LoadMessage(2100), 0) == 0) {
                model.SetSel(static_cast<int>(i), true);
                return;
            }
        FAIL() << "no file line";
    }

    wxUIActionSimulator m_sim;
};

TEST_F(KeyPressTest, EnterRunsOneCheckAndEscapeWhileIdleDoesNothing)
{
    for (wxWindow* focus : {static_cast<wxWindow*>(Dlg()->GetPathBox()), static_cast<wxWindow*>(Dlg()->GetResultsList()),
                            static_cast<wxWindow*>(Dlg()->GetSubdirsBox())}) {
        SCOPED_TRACE(focus->GetClassInfo()->GetClassName());
        const int before = RunsReported();
        focus->SetFocus();
        Settle(100);
        Press(WXK_RETURN);
        ASSERT_TRUE(RunLoopUntil([&] { return RunsReported() > before; }, 5000));
        Settle(300);
        EXPECT_EQ(RunsReported(), before + 1);
    }
    const std::vector<std::wstring> lines = Lines();
    Press(WXK_ESCAPE);
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(Lines(), lines);
    EXPECT_TRUE(m_messages.empty()) << (m_messages.empty() ? wxString() : wxString(m_messages[0]));
}

// F2 opens the first selected shortcut once; Escape closes it, and nothing opens it again.
TEST_F(KeyPressTest, F2OpensShortcutPropertiesOnceAndEscapeClosesIt)
{
    Press(WXK_RETURN);
    ASSERT_TRUE(RunLoopUntil([&] { return RunsReported() == 1; }, 5000));
    for (wxWindow* focus : {static_cast<wxWindow*>(Dlg()->GetResultsList()), static_cast<wxWindow*>(Dlg()->GetPathBox())}) {
        SCOPED_TRACE(focus->GetClassInfo()->GetClassName());
        SelectFirstFile();
        focus->SetFocus();
        Settle(100);
        // Counts each showing of the dialog and closes it with a real Escape.
        int opened = 0;
        bool escaping = false;
        wxTimer watch;
        watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            CShtProp* open = nullptr;
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* dlg = dynamic_cast<CShtProp*>(window); dlg && dlg->IsModal() && dlg->IsShown())
                    open = dlg;
            if (!open) {
                escaping = false;
                return;
            }
            if (escaping || !open->IsActive())
                return;
            escaping = true;
            ++opened;
            m_sim.Char(WXK_ESCAPE);
        });
        watch.Start(50);
        m_sim.Char(WXK_F2);
        Settle(2500);
        watch.Stop();
        EXPECT_EQ(opened, 1);
        bool stillOpen = false;
        for (wxWindow* window : wxTopLevelWindows)
            stillOpen |= dynamic_cast<CShtProp*>(window) != nullptr;
        EXPECT_FALSE(stillOpen);
    }
    EXPECT_EQ(RunsReported(), 1) << "Escape in the dialog reached the main window";
    EXPECT_TRUE(m_messages.empty()) << (m_messages.empty() ? wxString() : wxString(m_messages[0]));
}

// Delete asks once and moves the file to the trash once; in the path box it also
// deletes the character after the caret, once.  The question is a real modal window
// answered with a real Enter: a key the window's handler passed on after the question
// closed would reach it again.
TEST_F(KeyPressTest, DeleteRunsOnceWhereverTheFocusIs)
{
    Press(WXK_RETURN);
    ASSERT_TRUE(RunLoopUntil([&] { return RunsReported() == 1; }, 5000));
    SetMessageBoxHook([this](const std::wstring& text, long style) {
        if (text.rfind(L"Output file was produced", 0) == 0)
            return wxOK;
        m_messages.push_back(text);
        // wx's own message window: GTK's runs a loop of its own that wx cannot see into.
        wxGenericMessageDialog box(Dlg(), text, "Quorvel", style);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        wxTimer answer;
        answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (box.IsModal() && box.IsActive()) {
                answer.Stop();
                m_sim.Char(WXK_RETURN);
            } else if (std::chrono::steady_clock::now() > deadline && box.IsModal()) {
                ADD_FAILURE() << "the question never got the keyboard";
                box.EndModal(wxID_CANCEL);
            }
        });
        answer.Start(50);
        switch (box.ShowModal()) {
        case wxID_YES:
            return wxYES;
        case wxID_NO:
            return wxNO;
        default:
            return wxOK;
        }
    });
    const std::wstring question = DeleteConfirmText(1);

    SelectFirstFile();
    Dlg()->GetResultsList()->SetFocus();
    Settle(100);
    Press(WXK_DELETE);
    ASSERT_EQ(m_messages.size(), 1u) << (m_messages.size() > 1 ? wxString(m_messages[1]) : wxString());
    EXPECT_EQ(m_messages[0], question);
    EXPECT_FALSE(m_tmp.Exists("links/a.lnk") && m_tmp.Exists("links/b.lnk"));
    EXPECT_TRUE(m_tmp.Exists("links/a.lnk") || m_tmp.Exists("links/b.lnk"));

    m_messages.clear();
    SelectFirstFile();
    const wxString path = Dlg()->GetPathBox()->GetValue();
    Dlg()->GetPathBox()->SetFocus();
    Dlg()->GetPathBox()->SetInsertionPoint(0);
    Settle(100);
    Press(WXK_DELETE);
    ASSERT_EQ(m_messages.size(), 1u) << (m_messages.size() > 1 ? wxString(m_messages[1]) : wxString());
    EXPECT_FALSE(m_tmp.Exists("links/a.lnk") || m_tmp.Exists("links/b.lnk"));
    EXPECT_EQ(m_messages[0], question);
    EXPECT_EQ(Dlg()->GetPathBox()->GetValue(), path.Mid(1));
}

}  // namespace
