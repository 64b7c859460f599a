// Undo Last Run from the Actions menu: enabled only when a run is there to take back,
// the dialog lists the run's files with what will happen to each, Cancel changes
// nothing, Restore restores and reports in the results list.
#include <gtest/gtest.h>

#include <wx/listctrl.h>

#include "journal/runjournal.h"
#include "mainwnd/undolastrun_ui.h"
#include "platform/winfile.h"
#include "platform/wstrings.h"
#include "promptfixture.h"
#include "scopedenv.h"

using namespace guitest;

namespace {

// Tests Undo Last Run against a temporary folder, with helpers that read a file back as text, give
// its Windows path and write it atomically. XDG_DATA_HOME points at a separate fresh folder for
// the fixture's lifetime. The test journals a run that rewrites three files, then edits one of
// them by hand. It reads the dialog's rows and cancels, then confirms and checks the files and the
// results list.
class UndoLastRunTest : public PromptFixture {
protected:
    std::string Text(const std::string& rel) const
    {
        const auto b = m_tmp.ReadFile(rel);
        return std::string(b.begin(), b.end());
    }
    std::wstring File(const std::string& rel) const { return CPathNamespace::Get().FromHost(m_tmp.HostPath(rel)); }
    void Write(const std::string& rel, const std::string& text)
    {
        ASSERT_EQ(WriteFileAtomic(File(rel), std::vector<std::uint8_t>(text.begin(), text.end())), S_OK) << rel;
    }

    CTempDir m_data;
    // m_env must stay declared after m_data: members are built in declaration order, so m_data
    // exists when its Host() is read.
    CScopedEnv m_env{"XDG_DATA_HOME", m_data.Host()};
};

TEST_F(UndoLastRunTest, TheMenuItemShowsTheRunAndRestoresOnlyWhenAsked)
{
    m_tmp.WriteFile("a.lnk", std::string("one"));
    m_tmp.WriteFile("b.lnk", std::string("one"));
    m_tmp.WriteFile("hand.lnk", std::string("one"));
    Open();
    EXPECT_FALSE(Dlg()->IsCommandEnabled(cmd::kUndoLastRun)) << "no run yet";
    {
        // The three writes happen while `run` lives, and the block ends it before hand.lnk is
        // edited, so that edit falls outside the run.
        CJournalledRun run("Replace: " + WideToUtf8(WinPath()));
        for (const char* name : {"a.lnk", "b.lnk", "hand.lnk"})
            Write(name, "two");
    }
    // hand.lnk now differs from the "two" the run wrote. The dialog marks it as changed since the
    // run, and the restore skips it.
    m_tmp.WriteFile("hand.lnk", std::string("edited by hand"));
    EXPECT_TRUE(Dlg()->IsCommandEnabled(cmd::kUndoLastRun));

    std::vector<std::wstring> rows;
    // Each row joins column 0 (the path) and column 1 (what will happen) with " | ", in the form
    // `expected` uses.
    auto readRows = [&rows](CUndoLastRunDlg& dlg) {
        rows.clear();
        for (long i = 0; i < dlg.m_list->GetItemCount(); ++i)
            rows.push_back((dlg.m_list->GetItemText(i, 0) + L" | " + dlg.m_list->GetItemText(i, 1)).ToStdWstring());
    };
    ASSERT_TRUE(DriveModal<CUndoLastRunDlg>([this] { SendCommand(Dlg(), cmd::kUndoLastRun); }, readRows,
                                            wxID_CANCEL));
    const std::vector<std::wstring> expected = {
        File("a.lnk") + L" | will be restored",
        File("b.lnk") + L" | will be restored",
        File("hand.lnk") + L" | changed since the run: will be skipped",
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(Text("a.lnk"), "two") << "Cancel restores nothing";

    ASSERT_TRUE(DriveModal<CUndoLastRunDlg>([this] { SendCommand(Dlg(), cmd::kUndoLastRun); },
                                            [](CUndoLastRunDlg& dlg) {
                                                ScreenShotOf(&dlg, "undolastrun.png");
                                                ClickButton(&dlg, wxID_OK);
                                            },
                                            wxID_CANCEL));
    EXPECT_EQ(Text("a.lnk"), "one");
    EXPECT_EQ(Text("b.lnk"), "one");
    EXPECT_EQ(Text("hand.lnk"), "edited by hand");
    const std::vector<std::wstring> lines = Lines();
    // One line per file in a, b, hand order, then the summary; lines[1], for b.lnk, goes
    // unchecked.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], L"Restored: " + File("a.lnk"));
    EXPECT_EQ(lines[2], L"Skipped, changed since the run: " + File("hand.lnk"));
    EXPECT_NE(lines[3].find(L": 2 restored, 0 already as before, 1 skipped, 0 failed"), std::wstring::npos)
        << lines[3];
    EXPECT_TRUE(Dlg()->IsCommandEnabled(cmd::kUndoLastRun)) << "the undo is a run of its own";
}

} // namespace
