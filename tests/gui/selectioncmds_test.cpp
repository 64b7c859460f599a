// The commands on the selected results in the main window: Delete to the desktop's
// trash, Resolve, Edit by command, F2 and double-click, and their enabled states.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/messages.h"
#include "platform/wstrings.h"
#include "mainwnd/pathcombo_ui.h"
#include "lnkinfo.h"
#include "modalanswer.h"
#include "promptfixture.h"
#include "shortcut/shortcut.h"
#include "shortcut/shtpropvalues_ui.h"

using namespace guitest;

namespace {

class SelectionCommandsTest : public PromptFixture {
protected:
    // A link written by the codec whose target is `target` (missing unless made).
    void MakeLink(const std::string& rel, const std::wstring& target)
    {
        const std::size_t slash = rel.rfind('/');
        if (slash != std::string::npos)
            m_tmp.MakeDir(rel.substr(0, slash));
        CShortcut link(WinPath() + Win(rel), false);
        link.m_strTarget = target;
        link.m_bDirty = 1;
        ASSERT_EQ(link.Save(), 1) << rel;
    }
    static std::wstring Win(const std::string& rel)
    {
        std::wstring w(rel.begin(), rel.end());
        std::replace(w.begin(), w.end(), L'/', L'\\');
        return w;
    }

    // Checks `rel` (with subfolders) and returns the list's rows.
    std::vector<std::wstring> Check(const std::string& rel, bool showAll = false)
    {
        Dlg()->GetPathBox()->ChangeValue(WinPath(rel));
        Dlg()->GetSubdirsBox()->SetValue(true);
        Dlg()->GetShowAllBox()->SetValue(showAll);
        SendCommand(Dlg(), cmd::kCheck);
        return Lines();
    }

    // The row of a line, or -1.
    int Row(const std::wstring& line) const
    {
        const std::vector<std::wstring> lines = Lines();
        const auto it = std::find(lines.begin(), lines.end(), line);
        return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
    }
    std::wstring FileLine(const std::string& rel) const { return LoadMessage(2100) + WinPath() + Win(rel); }
    void Select(std::initializer_list<int> rows)
    {
        CSearchListModel& model = Dlg()->GetResultsList()->GetModel();
        model.ClearSelection();
        for (int row : rows) {
            ASSERT_GE(row, 0);
            model.SetSel(row, true);
        }
    }

    // Message boxes: Yes/No questions get `m_answer`.
    void AnswerQuestions(int answer)
    {
        SetMessageBoxHook([this, answer](const std::wstring& text, long style) {
            m_messages.push_back(text);
            return (style & wxYES_NO) ? answer : wxOK;
        });
    }

    std::string TrashDir() const { return std::string(std::getenv("XDG_DATA_HOME")) + "/Trash"; }
};

TEST_F(SelectionCommandsTest, DeleteMovesTheSelectedShortcutsToTheTrash)
{
    const std::wstring missing = WinPath() + L"missing.exe";
    MakeLink("links/a/one.lnk", missing);
    MakeLink("links/a/two.lnk", missing);
    MakeLink("links/b/only.lnk", missing);
    Open();
    const std::vector<std::wstring> before = Check("links");
    // Three entries (file line and two detail lines each), in the order of the walk,
    // and the summary line.
    ASSERT_EQ(before.size(), 10u);
    const int only = Row(FileLine("links/b/only.lnk"));
    ASSERT_GE(only, 0);
    const int last = 6;  // the last entry; the other one deleted is the only link of
    const int other = only == last ? 0 : only;  // its folder unless that is the last
    const std::wstring lastFile = before[last].substr(LoadMessage(2100).size());
    const std::wstring otherFile = before[other].substr(LoadMessage(2100).size());
    std::vector<std::wstring> expected;
    for (int row = 0; row < 10; ++row)
        if ((row < last || row >= last + 3) && (row < other || row >= other + 3))
            expected.push_back(before[static_cast<std::size_t>(row)]);
    ASSERT_EQ(expected.size(), 4u);  // the untouched entry and the summary line

    // Two detail lines of one entry and the last entry's detail line; nothing is
    // deleted while the question is answered No.
    AnswerQuestions(wxNO);
    Select({other + 1, other + 2, last + 1});
    EXPECT_TRUE(Dlg()->IsCommandEnabled(cmd::kDelete));
    Dlg()->GetPathBox()->SetFocus();
    PressKey(Dlg(), WXK_DELETE);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], L"Are you sure you want to move 2 shortcuts to the trash?");
    EXPECT_EQ(Lines(), before);

    // The untouched one: its bytes are compared afterwards.
    const std::wstring keptFile = expected[0].substr(LoadMessage(2100).size());
    std::string keptRel = WideToUtf8(keptFile.substr(WinPath().size()));
    std::replace(keptRel.begin(), keptRel.end(), '\\', '/');
    const auto keptBytes = m_tmp.ReadFile(keptRel);

    AnswerQuestions(wxYES);
    SendCommand(Dlg(), cmd::kDelete);
    EXPECT_EQ(m_messages.size(), 2u) << "no failure reported";
    // The entries went; the summary line stays.
    EXPECT_EQ(Lines(), expected);
    // The files are in the trash with the records a file manager restores them from;
    // the folder left empty went, and nothing else was touched.
    for (const std::wstring& file : {lastFile, otherFile}) {
        const std::string name = WideToUtf8(file.substr(file.rfind(L'\\') + 1));
        EXPECT_TRUE(std::ifstream(TrashDir() + "/files/" + name).good()) << name;
        const std::string info = ReadText(TrashDir() + "/info/" + name + ".trashinfo");
        EXPECT_NE(info.find("[Trash Info]"), std::string::npos) << name;
        EXPECT_NE(info.find("Path="), std::string::npos) << name;
        EXPECT_NE(info.find(name), std::string::npos) << name;
    }
    const bool onlyWent = lastFile.find(L"only.lnk") != std::wstring::npos ||
                          otherFile.find(L"only.lnk") != std::wstring::npos;
    EXPECT_EQ(m_tmp.Exists("links/b"), !onlyWent);
    EXPECT_TRUE(m_tmp.Exists("links/a"));
    EXPECT_EQ(m_tmp.ReadFile(keptRel), keptBytes);
}

TEST_F(SelectionCommandsTest, NothingSelectedAsksForASelection)
{
    MakeLink("links/one.lnk", WinPath() + L"missing.exe");
    Open();
    Check("links");
    Dlg()->GetResultsList()->GetModel().ClearSelection();
    for (unsigned command : {cmd::kResolve, cmd::kDelete, cmd::kEdit}) {
        EXPECT_FALSE(Dlg()->IsCommandEnabled(command)) << command;
    }
    EXPECT_TRUE(Dlg()->IsCommandEnabled(cmd::kAdd));
    SendCommand(Dlg(), cmd::kDelete);
    SendCommand(Dlg(), cmd::kResolve);
    SendCommand(Dlg(), cmd::kEdit);  // silent
    EXPECT_EQ(m_messages, (std::vector<std::wstring>{L"Please select some files", L"Please select some files"}));
    EXPECT_TRUE(m_tmp.Exists("links/one.lnk"));
}

TEST_F(SelectionCommandsTest, ResolveFixesMovedTargetsAndSkipsInternetShortcuts)
{
    if (!HaveLnkinfo())
        GTEST_SKIP() << "lnkinfo (liblnk-utils) is not installed";
    m_tmp.WriteFile("links/tree/old/app.exe", std::string("MZ"));
    MakeLink("links/moved.lnk", WinPath() + L"links\\tree\\old\\app.exe");
    // The target's folder is renamed.
    ASSERT_EQ(std::rename(m_tmp.HostPath("links/tree/old").c_str(), m_tmp.HostPath("links/tree/new").c_str()), 0);
    m_tmp.WriteFile("links/site.url", UrlFile());
    m_tmp.WriteFile("links/bad.lnk", std::string("not a shell link"));
    Open();
    Check("links", true);
    const int moved = Row(FileLine("links/moved.lnk"));
    const int site = Row(FileLine("links/site.url"));
    ASSERT_GE(moved, 0);
    ASSERT_GE(site, 0);

    // Internet shortcuts only: nothing happens, nothing is said.
    Select({site + 1});
    EXPECT_TRUE(Dlg()->IsCommandEnabled(cmd::kResolve));
    const std::vector<std::wstring> before = Lines();
    SendCommand(Dlg(), cmd::kResolve);
    EXPECT_TRUE(m_messages.empty());

    // The moved target is found; the damaged file gets message 2214; the list shows
    // each outcome in place of the file's check lines.
    const int bad = Row(FileLine("links/bad.lnk"));
    Select({moved, site, bad});
    SendCommand(Dlg(), cmd::kResolve);
    EXPECT_EQ(m_messages, (std::vector<std::wstring>{L"Could not resolve shortcut."}));
    const std::vector<std::wstring> after = Lines();
    const int movedNow = Row(FileLine("links/moved.lnk"));
    const int badNow = Row(FileLine("links/bad.lnk"));
    ASSERT_GE(movedNow, 0);
    ASSERT_GE(badNow, 0);
    ASSERT_LT(static_cast<std::size_t>(badNow + 1), after.size());
    EXPECT_EQ(after[movedNow + 1].rfind(L"Changed target: ", 0), 0u) << WideToUtf8(after[movedNow + 1]);
    EXPECT_NE(after[movedNow + 1].find(L"tree\\new\\app.exe"), std::wstring::npos) << WideToUtf8(after[movedNow + 1]);
    EXPECT_EQ(after[badNow + 1], L"Could not resolve shortcut.");
    EXPECT_EQ(after.back(), before.back());  // the summary stays
    bool found = false;
    for (const std::string& line : Lnkinfo(m_tmp.HostPath("links/moved.lnk")))
        found |= line.find("Local path") != std::string::npos && line.find("tree\\new\\app.exe") != std::string::npos;
    EXPECT_TRUE(found);
}

TEST_F(SelectionCommandsTest, EditOpensTheFirstSelectedByCommandF2AndDoubleClick)
{
    const std::wstring missing = WinPath() + L"missing.exe";
    MakeLink("links/a.lnk", missing);
    MakeLink("links/b.lnk", missing);
    m_tmp.WriteFile("links/bad.lnk", std::string("not a shell link"));
    Open();
    Check("links");
    const int a = Row(FileLine("links/a.lnk"));
    const int b = Row(FileLine("links/b.lnk"));
    const int bad = Row(FileLine("links/bad.lnk"));

    std::vector<std::wstring> opened;
    CModalAnswer<CShtProp> answer([&](CShtProp& dialog) {
        opened.push_back(dialog.GetLocationBox()->GetValue().ToStdWstring());
    }, wxID_CANCEL);

    Select({b + 1, a + 1});  // the list's order decides which one is first
    SendCommand(Dlg(), cmd::kEdit);
    // F2 with the focus in the path box, and a double-click on the list.
    Dlg()->GetPathBox()->SetFocus();
    Select({b});
    PressKey(Dlg(), WXK_F2);
    wxCommandEvent click(wxEVT_LISTBOX_DCLICK, Dlg()->GetResultsList()->GetId());
    click.SetEventObject(Dlg()->GetResultsList());
    Dlg()->GetResultsList()->GetEventHandler()->ProcessEvent(click);
    const std::wstring first = WinPath() + (a < b ? L"links\\a.lnk" : L"links\\b.lnk");
    EXPECT_EQ(opened, (std::vector<std::wstring>{first, WinPath() + L"links\\b.lnk",
                                                 WinPath() + L"links\\b.lnk"}));
    EXPECT_TRUE(m_messages.empty());

    // A shortcut that cannot be loaded is not opened.
    Select({bad});
    SendCommand(Dlg(), cmd::kEdit);
    EXPECT_EQ(m_messages, (std::vector<std::wstring>{L"Shortcut could not be loaded"}));
    EXPECT_EQ(answer.Seen(), 3);
}

TEST_F(SelectionCommandsTest, DroppedShortcutOpensAndTheContextMenuFollowsTheSelection)
{
    const std::wstring missing = WinPath() + L"missing.exe";
    MakeLink("links/a.lnk", missing);
    m_tmp.WriteFile("links/notes.txt", std::string("text"));
    Open();
    Check("links");
    CQVListBox* list = Dlg()->GetResultsList();

    // The context menu's items answer to the main window's update handlers.
    std::unique_ptr<wxMenu> menu = list->LoadContextMenu();
    ASSERT_TRUE(menu);
    list->GetModel().ClearSelection();
    list->UpdateMenuItems(*menu);
    for (int id : {CQVListBox::ID_RESOLVE, CQVListBox::ID_DELETE, CQVListBox::ID_EDIT}) {
        EXPECT_FALSE(menu->IsEnabled(id)) << id;
    }
    Select({1});
    list->UpdateMenuItems(*menu);
    for (int id : {CQVListBox::ID_RESOLVE, CQVListBox::ID_DELETE, CQVListBox::ID_EDIT}) {
        EXPECT_TRUE(menu->IsEnabled(id)) << id;
    }

    // A text file and a shortcut dropped together: the shortcut opens.
    std::vector<std::wstring> opened;
    CModalAnswer<CShtProp> answer([&](CShtProp& dialog) {
        opened.push_back(dialog.GetLocationBox()->GetValue().ToStdWstring());
    }, wxID_CANCEL);
    // The event owns the names.
    auto* files = new wxString[2]{wxString::FromUTF8(m_tmp.HostPath("links/notes.txt").c_str()),
                                  wxString::FromUTF8(m_tmp.HostPath("links/a.lnk").c_str())};
    wxDropFilesEvent drop(wxEVT_DROP_FILES, 2, files);
    drop.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(drop);
    EXPECT_EQ(opened, (std::vector<std::wstring>{WinPath() + L"links\\a.lnk"}));
    EXPECT_TRUE(m_messages.empty());
}

} // namespace
