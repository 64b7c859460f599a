// The replace confirmation: its lines, keys and layout, and each of its answers
// during a Replace started from the command line, read back from the files.
#include <gtest/gtest.h>

#include <wx/button.h>

#include <algorithm>
#include <deque>
#include <map>
#include <vector>

#include "app/messages.h"
#include "platform/shelllink/shelllink.h"
#include "platform/wstrings.h"
#include "promptfixture.h"
#include "results/repldlg_ui.h"
#include "results/resultslist_ui.h"
#include "modalanswer.h"
#include "screenshot.h"

namespace {

using guitest::PromptFixture;
using guitest::RunLoopUntil;
using guitest::Settle;

// A prompt line with the list's markup markers embedded; the first test expects the dialog's model
// to keep it exactly as given.
const std::wstring kPrompt = std::wstring(L"Changed target: \x0001\x0002") + L"D:\\NEW\\app.exe\x0001\x0003";

// Presses the button with that id through the helper shared by the GUI tests.
void Click(wxWindow* dlg, int id) { guitest::ClickButton(dlg, id); }

// Not a button: the Escape key.
constexpr int kEscape = -1;

// Answers every confirmation that shows up, from a queue (then "S&kip This"), and
// records which file each one was about.
class CConfirmAnswerer {
public:
    // m_buttons is declared before m_answerer, so the queue is filled before the answerer that
    // calls Answer is built.
    explicit CConfirmAnswerer(std::deque<int> buttons)
        : m_buttons(std::move(buttons)), m_answerer([this](CReplDlg& dlg, int) { Answer(dlg); })
    {
    }

    std::vector<std::wstring> m_files;  // the file of each question, in order
    std::vector<std::vector<std::wstring>> m_questions;  // the lines each one showed

private:
    // Reads the dialog's lines as plain text and records them. It then takes the next queued
    // answer, falling back to IDC_SKIP once the queue is empty, and gives it as a click or as the
    // Escape key.
    void Answer(CReplDlg& dlg)
    {
        std::vector<std::wstring> lines;
        for (int i = 0; i < dlg.m_list->GetModel().GetCount(); ++i) {
            lines.push_back(dlg.m_list->GetModel().GetText(i));
            dlg.m_list->GetModel().ToPlainText(lines.back());
        }
        m_questions.push_back(lines);
        // Plain text drops the markers, so the file follows the prefix of message 2100 directly.
        // at(0) throws if the dialog showed no line.
        m_files.push_back(lines.at(0).substr(LoadMessage(2100).size()));
        int id = CReplDlg::IDC_SKIP;
        if (!m_buttons.empty()) {
            id = m_buttons.front();
            m_buttons.pop_front();
        }
        // Escape is sent as a char-hook event from the Replace button to the dialog's own handler,
        // as a key press would arrive.
        if (id == kEscape) {
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            escape.SetEventObject(dlg.m_btnReplace);
            dlg.GetEventHandler()->ProcessEvent(escape);
        } else {
            Click(&dlg, id);
        }
    }

    std::deque<int> m_buttons;
    guitest::CModalAnswerer<CReplDlg> m_answerer;
};

// Adds nothing to PromptFixture: each test gets the private profile and the recorded message
// boxes.
class ReplDlgTest : public PromptFixture {};

TEST_F(ReplDlgTest, ShowsTheFileAndThePromptWithTheFocusOnReplace)
{
    CReplDlg dlg(kPrompt, nullptr);
    dlg.m_strFile = L"C:\\Links\\a.lnk";
    ASSERT_TRUE(dlg.Create("Replace Confirmation"));
    dlg.Move(40, 40);
    dlg.Show();
    Settle(100);
    CSearchListModel& model = dlg.m_list->GetModel();
    ASSERT_EQ(model.GetCount(), 2);
    EXPECT_EQ(model.GetText(0), LoadMessage(2100) + L"\x0001\x0001" + L"C:\\Links\\a.lnk");
    EXPECT_EQ(model.GetText(1), kPrompt);
    // After Create, m_strFile is empty: the file has gone into the list's first line.
    EXPECT_TRUE(dlg.m_strFile.empty());
    // The prompt line is the one selected and scrolled into view.
    EXPECT_TRUE(dlg.m_list->GetSel(1));
    EXPECT_FALSE(dlg.m_list->GetSel(0));
    EXPECT_TRUE(dlg.m_list->IsRowVisible(1));
    EXPECT_EQ(wxWindow::FindFocus(), dlg.m_btnReplace);
    // The labels with their accelerators, and the default button.
    const std::map<int, wxString> labels = {
        {1025, "&Replace This"}, {1026, "Repl. Re&st In File"}, {1031, "Repl. Rest In &Dir"},
        {1030, "Repl. &All Remaining"}, {1027, "S&kip This"}, {1028, "Skip Rest of &File"},
        {1029, "Skip Res&t in Dir."}, {wxID_CANCEL, "&Cancel Remaining"}};
    // Each button id checked against its label, accelerator included.
    for (const auto& [id, label] : labels) {
        EXPECT_EQ(dlg.FindWindow(id)->GetLabel(), label) << id;
    }
    EXPECT_EQ(dlg.GetDefaultItem(), dlg.m_btnReplace);
    // Found text red and the path blue, whatever the main window's options say.
    dlg.m_list->SetTopIndex(0);
    dlg.m_list->SetSel(1, false);
    Settle(50);
    EXPECT_FALSE(guitest::SaveWindowShot(&dlg, "repldlg.png").empty());
}

TEST_F(ReplDlgTest, EveryButtonGivesItsAnswerAndResult)
{
    struct Case {
        int id;
        EReplAnswer answer;
        int result;
    };
    // The four replace buttons end the dialog with wxID_OK; the skips and Cancel Remaining end it
    // with wxID_CANCEL.
    const Case cases[] = {
        {1025, EReplAnswer::ReplaceThis, wxID_OK},       {1026, EReplAnswer::ReplRestOfFile, wxID_OK},
        {1031, EReplAnswer::ReplRestInDir, wxID_OK},     {1030, EReplAnswer::ReplAll, wxID_OK},
        {1027, EReplAnswer::SkipThis, wxID_CANCEL},      {1028, EReplAnswer::SkipRestOfFile, wxID_CANCEL},
        {1029, EReplAnswer::SkipRestInDir, wxID_CANCEL}, {wxID_CANCEL, EReplAnswer::CancelRemaining, wxID_CANCEL},
    };
    for (const Case& c : cases) {
        CReplDlg dlg(kPrompt, nullptr);
        dlg.m_strFile = L"C:\\Links\\a.lnk";
        ASSERT_TRUE(dlg.Create("Replace Confirmation"));
        // CallAfter delays the click until DoModal's loop is dispatching events; a click made
        // before it would end no modal loop.
        dlg.CallAfter([&dlg, &c] { Click(&dlg, c.id); });
        EXPECT_EQ(dlg.DoModal(), c.result) << c.id;
        EXPECT_EQ(dlg.m_answer, c.answer) << c.id;
    }
}

TEST_F(ReplDlgTest, EnterReplacesEscapeAndTheCloseBoxCancelTheRest)
{
    // Each call builds a fresh dialog, runs `act` from inside its modal loop, and returns the
    // result together with the answer.
    auto ask = [](const std::function<void(CReplDlg&)>& act) {
        CReplDlg dlg(kPrompt, nullptr);
        dlg.m_strFile = L"C:\\Links\\a.lnk";
        EXPECT_TRUE(dlg.Create("Replace Confirmation"));
        dlg.CallAfter([&dlg, &act] { act(dlg); });
        const int result = dlg.DoModal();
        return std::make_pair(result, dlg.m_answer);
    };
    auto key = [](int code) {
        return [code](CReplDlg& dlg) {
            // The key goes where the user's would: to the list, which does not take it.
            dlg.m_list->SetFocus();
            wxKeyEvent event(wxEVT_CHAR_HOOK);
            event.m_keyCode = code;
            event.SetEventObject(dlg.m_list);
            dlg.GetEventHandler()->ProcessEvent(event);
        };
    };
    EXPECT_EQ(ask(key(WXK_RETURN)), std::make_pair(int(wxID_OK), EReplAnswer::ReplaceThis));
    EXPECT_EQ(ask(key(WXK_ESCAPE)), std::make_pair(int(wxID_CANCEL), EReplAnswer::CancelRemaining));
    // The close box gives the same result and answer as Escape.
    EXPECT_EQ(ask([](CReplDlg& dlg) { dlg.Close(); }), std::make_pair(int(wxID_CANCEL), EReplAnswer::CancelRemaining));
}

TEST_F(ReplDlgTest, GrowingItGrowsTheListBothWaysAndMovesTheButtonsDownOnly)
{
    wxRect list;
    std::map<int, wxRect> buttons;
    const int ids[] = {1025, 1026, 1027, 1028, 1029, 1030, 1031, wxID_CANCEL};
    wxRect grown;
    {
        CReplDlg dlg(kPrompt, nullptr);
        ASSERT_TRUE(dlg.Create("Replace Confirmation"));
        dlg.Move(60, 60);
        dlg.Show();
        Settle(50);
        list = dlg.m_list->GetRect();
        for (int id : ids)
            buttons[id] = dlg.FindWindow(id)->GetRect();
        // Growing by 120 by 90 is expected to widen and heighten the list by exactly that and to
        // move the buttons down by 90 only.
        dlg.SetSize(dlg.GetSize() + wxSize(120, 90));
        Settle(50);
        EXPECT_EQ(dlg.m_list->GetRect(), wxRect(list.x, list.y, list.width + 120, list.height + 90));
        for (int id : ids)
            EXPECT_EQ(dlg.FindWindow(id)->GetRect(), wxRect(buttons[id].x, buttons[id].y + 90,
                                                             buttons[id].width, buttons[id].height))
                << id;
        // Smaller than the template it does not get.
        dlg.SetSize(100, 80);
        Settle(50);
        EXPECT_GE(dlg.GetSize().x, dlg.m_sizeMin.x);
        dlg.SetSize(60, 60, dlg.m_sizeMin.x + 120, dlg.m_sizeMin.y + 90);
        Settle(50);
        grown = dlg.GetRect();
        guitest::SaveWindowShot(&dlg, "repldlg_grown.png");
    }
    // The next one opens where and as large as this one was, controls laid out for it.
    EXPECT_EQ(m_profile.GetInt(L"69", L"left", -1), grown.x);
    CReplDlg dlg(kPrompt, nullptr);
    ASSERT_TRUE(dlg.Create("Replace Confirmation"));
    // The new dialog takes the saved rectangle on Create, before it is shown.
    EXPECT_EQ(dlg.GetRect(), grown);
    EXPECT_EQ(dlg.m_list->GetRect().GetSize(), list.GetSize() + wxSize(120, 90));
    EXPECT_EQ(dlg.FindWindow(1025)->GetPosition(), buttons[1025].GetPosition() + wxPoint(0, 90));
}

// Links under C:\links\A (two) and C:\links\B (one), each with C:\OLD in its working
// folder and target; C: and D: are folders of the test, D:\NEW exists.
class ReplaceRunTest : public PromptFixture {
protected:
    // Maps C: and D: onto folders in the temp dir. Each link is saved with C:\OLD in its target
    // and working folder, and its bytes are kept in m_before. InvalidateCache makes path lookups
    // see the new files, and "Prompt on replace" is set so every change asks first.
    void SetUp() override
    {
        PromptFixture::SetUp();
        m_tmp.MakeDir("c/OLD");
        m_tmp.MakeDir("d/NEW");
        m_tmp.WriteFile("c/OLD/app.exe", std::string("x"));
        m_tmp.WriteFile("d/NEW/app.exe", std::string("x"));
        CPathNamespace::Get().MapDrive(L'C', m_tmp.HostPath("c"));
        CPathNamespace::Get().MapDrive(L'D', m_tmp.HostPath("d"));
        for (const char* rel : {"A/a1.lnk", "A/a2.lnk", "B/b1.lnk"}) {
            m_tmp.MakeDir(std::string("c/links/") + std::string(rel).substr(0, 1));
            CShellLink link;
            link.SetPath(L"C:\\OLD\\app.exe");
            link.SetWorkingDirectory(L"C:\\OLD");
            ASSERT_GE(link.Save(Link(rel), true), 0);
            m_before[rel] = m_tmp.ReadFile(std::string("c/links/") + rel);
        }
        CPathNamespace::Get().InvalidateCache();
        m_profile.WriteInt(L"Flags", L"Prompt on replace", 1);
    }
    void TearDown() override
    {
        // The fixture closes the window first; only then are the drives unmapped.
        PromptFixture::TearDown();
        CPathNamespace::Get().UnmapDrive(L'C');
        CPathNamespace::Get().UnmapDrive(L'D');
    }

    // "A/a1.lnk" becomes "C:\links\A\a1.lnk".
    static std::wstring Link(const std::string& rel)
    {
        std::wstring path = L"C:\\links\\" + Utf8ToWide(rel);
        std::replace(path.begin(), path.end(), L'/', L'\\');
        return path;
    }

    // Starts the window with the Replace command line and waits for the run's end.
    void RunReplace(bool quit)
    {
        // Creates the window with a command line naming C:\OLD, D:\NEW and C:\links, with " /q"
        // appended when `quit` is set.
        Open(std::wstring(L"/s\"C:\\OLD\" /r\"D:\\NEW\" /d /p\"C:\\links\"") + (quit ? L" /q" : L""));
        // Done once the window has closed, or once the run is idle and has printed lines; waits up
        // to 30 s.
        ASSERT_TRUE(RunLoopUntil([this] { return !IsOpen() || (Dlg()->GetRun().IsIdle() && !Lines().empty()); }, 30000));
    }

    // "target|workdir" as the link holds them now.
    std::wstring Fields(const std::string& rel)
    {
        CShellLink link;
        EXPECT_GE(link.Load(Link(rel), 0), 0);
        std::wstring target, dir;
        link.GetPath(target, 0);
        link.GetWorkingDirectory(dir);
        return target + L"|" + dir;
    }
    // A byte-for-byte comparison, so even a rewrite with the same fields counts as a change.
    bool Unchanged(const std::string& rel) { return m_tmp.ReadFile("c/links/" + rel) == m_before[rel]; }

    std::map<std::string, std::vector<std::uint8_t>> m_before;
};

TEST_F(ReplaceRunTest, EachAnswerChangesWhatItSays)
{
    enum EScope { None, FirstFieldOfFirstFile, FirstFile, FirstFolder, Every };
    struct Case {
        int button;
        EScope changed;
        // Two fields are asked for each file: the working folder first, then the target. For
        // example, Replace This and Skip This go on to the second question, while the others
        // answer for both fields at once.
        int questionsInFirstFile;  // then two for every file still asked
        bool askOthersInFolder;
        bool askOtherFolders;
    };
    const Case cases[] = {
        {1025, FirstFieldOfFirstFile, 2, true, true},
        {1026, FirstFile, 1, true, true},
        {1031, FirstFolder, 1, false, true},
        {1030, Every, 1, false, false},
        {1027, None, 2, true, true},
        {1028, None, 1, true, true},
        {1029, None, 1, false, true},
        {wxID_CANCEL, None, 1, false, false},
        {kEscape, None, 1, false, false},
    };
    const std::string files[] = {"A/a1.lnk", "A/a2.lnk", "B/b1.lnk"};
    const std::wstring oldFields = L"C:\\OLD\\app.exe|C:\\OLD";
    const std::wstring newFields = L"D:\\NEW\\app.exe|D:\\NEW";
    // Each case first restores every link's original bytes, because the previous case may have
    // rewritten them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        for (const std::string& rel : files) {
            m_tmp.WriteFile("c/links/" + rel, m_before[rel]);
        }
        CPathNamespace::Get().InvalidateCache();
        m_messages.clear();
        // Only the first question gets c.button; all later ones are answered with Skip This, so
        // only that first answer changes anything.
        CConfirmAnswerer answerer({c.button});
        RunReplace(false);
        ASSERT_FALSE(answerer.m_files.empty());
        const std::wstring first = answerer.m_files.front();
        const std::wstring folder = winpath::DirectoryOf(first);
        // With 1031 (Repl. Rest In Dir) and a first file in A: 1 question for it, none for its
        // neighbour in A, and 2 for b1 in B, making 3 in all.
        int expectedQuestions = c.questionsInFirstFile;
        for (const std::string& rel : files) {
            const std::wstring path = Link(rel);
            const bool isFirst = EqualsNoCase(path, first);
            const bool inFolder = EqualsNoCase(winpath::DirectoryOf(path), folder);
            if (!isFirst && ((inFolder && c.askOthersInFolder) || (!inFolder && c.askOtherFolders)))
                expectedQuestions += 2;
            std::wstring expected = oldFields;
            if (c.changed == Every || (c.changed == FirstFolder && inFolder) || (c.changed == FirstFile && isFirst))
                expected = newFields;
            else if (c.changed == FirstFieldOfFirstFile && isFirst)
                expected = L"C:\\OLD\\app.exe|D:\\NEW";  // the working folder is asked first
            EXPECT_EQ(Fields(rel), expected) << rel;
            // Links expected to keep their old fields must also be unwritten, not just rewritten
            // with the same values.
            if (expected == oldFields) {
                EXPECT_TRUE(Unchanged(rel)) << rel << " was written";
            }
        }
        EXPECT_EQ(static_cast<int>(answerer.m_files.size()), expectedQuestions);
        // The run ended with its summary; nothing was said in a box.
        EXPECT_EQ(Lines().back().rfind(L"Found 3 files", 0), 0u) << Lines().back();
        EXPECT_TRUE(m_messages.empty());
        // Open makes a new window for each case, so the old one is destroyed here first.
        CloseNow();
    }
}

TEST_F(ReplaceRunTest, CommandLineReplaceAllRetargetsEveryLinkAndQuits)
{
    CConfirmAnswerer answerer({CReplDlg::IDC_REPL_ALL});
    RunReplace(true);
    // With /q, the window is expected to close by itself once the run ends.
    ASSERT_TRUE(RunLoopUntil([this] { return !IsOpen(); }, 20000));
    ASSERT_EQ(answerer.m_files.size(), 1u);
    // The question shows the field's text now beside the text it would get (the
    // working folder is asked about first).
    auto label = [](unsigned id) { return LoadMessage(id).substr(1); };
    EXPECT_EQ(answerer.m_questions[0], (std::vector<std::wstring>{LoadMessage(2100) + answerer.m_files[0],
                                                                   label(2237) + L" C:\\OLD",
                                                                   label(2236) + L" D:\\NEW"}));
    for (const char* rel : {"A/a1.lnk", "A/a2.lnk", "B/b1.lnk"}) {
        CShellLink link;
        ASSERT_GE(link.Load(Link(rel), 0), 0);
        // The local path and the ID-list path must both name the new target; the environment
        // target is checked only when the link has one.
        const CLinkDetails d = link.Details();
        EXPECT_EQ(d.localPath, L"D:\\NEW\\app.exe") << rel;
        EXPECT_EQ(d.idListPath, L"D:\\NEW\\app.exe") << rel;
        if (!d.envTarget.empty()) {
            EXPECT_EQ(d.envTarget, L"D:\\NEW\\app.exe") << rel;
        }
    }
}

TEST_F(ReplaceRunTest, CommandLineCancelRemainingLeavesEveryFileAsItWas)
{
    // The one question is answered with Cancel Remaining, so no link may be written at all.
    CConfirmAnswerer answerer({CReplDlg::IDC_CANCEL_REMAINING});
    RunReplace(true);
    ASSERT_TRUE(RunLoopUntil([this] { return !IsOpen(); }, 20000));
    EXPECT_EQ(answerer.m_files.size(), 1u);
    for (const char* rel : {"A/a1.lnk", "A/a2.lnk", "B/b1.lnk"}) {
        EXPECT_TRUE(Unchanged(rel)) << rel;
    }
}

} // namespace
