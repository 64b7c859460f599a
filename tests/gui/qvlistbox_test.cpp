// The main window's results list: files dropped onto it and its context menu.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <memory>
#include <string>
#include <vector>

#include "app/messages.h"
#include "mainwnd/qvlistbox_ui.h"
#include "results/markup.h"
#include "shortcut/shortcut.h"
#include "support/testutil.h"

namespace {

// Handles queued events and yields three times, because a handler run in one round (layout, or a
// window destroyed by Destroy) can queue more events for the next round.
void Pump()
{
    for (int i = 0; i < 3; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
}

// One context-menu entry as the list would have shown it: its id, its label with the accelerator
// ampersand, whether it was enabled, and whether it carried a bitmap.
struct CShownItem {
    int id;
    std::wstring text;
    bool enabled;
    bool pictured;
};

// Records what the list would show instead of showing it.
class CRecordingList : public CQVListBox {
public:
    using CQVListBox::CQVListBox;
    // Texts the list would have put in a message box, in the order it asked.
    std::vector<std::wstring> m_messages;
    // One entry for each context menu the list would have popped up, holding its items in menu
    // order.
    std::vector<std::vector<CShownItem>> m_menus;

protected:
    // Copies every item by position, separators included (these come out with id wxID_SEPARATOR
    // and an empty label). The enabled flags are read as the list left them, after any update-UI
    // answers from the frame.
    void ShowContextMenu(wxMenu& menu, const wxPoint&) override
    {
        std::vector<CShownItem> items;
        for (std::size_t i = 0; i < menu.GetMenuItemCount(); ++i) {
            wxMenuItem* item = menu.FindItemByPosition(i);
            items.push_back({item->GetId(), item->GetItemLabel().ToStdWstring(), item->IsEnabled(),
                             item->GetBitmap().IsOk()});
        }
        m_menus.push_back(items);
    }
    // Recorded instead of shown, so a test can compare the texts with LoadMessage.
    void ShowMessage(const std::wstring& text) override { m_messages.push_back(text); }
};

// What the properties handler received for one dropped shortcut; `internet` records the shortcut's
// dynamic type, and `parent` is the window the dialog would be owned by.
struct CDropped {
    std::wstring file;
    bool internet = false;
    std::wstring target;
    wxWindow* parent = nullptr;
};

// A frame holding only the recording list in a sizer, so rows get a real height for the
// right-click hit tests.
class QVListBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(20, 20), wxSize(420, 300));
        m_list = new CRecordingList(m_frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_list, 1, wxEXPAND);
        m_frame->SetSizer(sizer);
        m_frame->Show();
        m_frame->Layout();
        // Stands in for the properties dialog and records each shortcut the list hands over.
        m_list->SetPropertiesHandler([this](CShortcut& shortcut, wxWindow* parent) {
            m_dropped.push_back({shortcut.m_strFile, dynamic_cast<CInternetShortcut*>(&shortcut) != nullptr,
                                 shortcut.m_strTarget, parent});
        });
        // Lets the frame show and lay out before a test measures row positions.
        Pump();
    }
    void TearDown() override
    {
        // Destroy only schedules the deletion; Pump carries it out before the next test builds its
        // frame.
        m_frame->Destroy();
        Pump();
    }
    // Drops host files on the list; returns whether the drop went on to the framework.
    bool Drop(const std::vector<std::string>& hostPaths)
    {
        auto* files = new wxString[hostPaths.size()];
        for (std::size_t i = 0; i < hostPaths.size(); ++i)
            files[i] = wxString::FromUTF8(hostPaths[i]);
        wxDropFilesEvent event(wxEVT_DROP_FILES, static_cast<int>(hostPaths.size()), files);
        event.SetEventObject(m_list);
        m_list->GetEventHandler()->ProcessEvent(event);
        // True when the list's handler skipped the event, so it carries on to the framework; every
        // drop in these tests is expected to be passed on.
        return event.GetSkipped();
    }
    // x is fixed at 30, inside the row; y chooses the row. Returns whether the click was passed
    // on.
    bool RightClick(int y)
    {
        wxMouseEvent event(wxEVT_RIGHT_DOWN);
        event.m_x = 30;
        event.m_y = y;
        event.SetEventObject(m_list);
        m_list->GetEventHandler()->ProcessEvent(event);
        return event.GetSkipped();
    }

    wxFrame* m_frame = nullptr;
    CRecordingList* m_list = nullptr;
    std::vector<CDropped> m_dropped;
    // Host folder for the dropped files, written by each test.
    CTempDir m_dir;
};

// Files without a shortcut produce message 3014 for one file and 3015 for two. "a.lnk.txt" also
// produces 3014, so only the last extension decides.
TEST_F(QVListBoxTest, DroppedFilesOpenTheFirstShortcutOrExplainWhyNot)
{
    m_dir.WriteFile("notes.txt", "text");
    m_dir.WriteFile("more.txt", "text");
    m_dir.WriteFile("Broken.LNK", "not a shell link");
    m_dir.WriteFile("site.url", "[InternetShortcut]\r\nURL=http://example.org/\r\n");
    m_dir.WriteFile("a.lnk.txt", "text");

    EXPECT_TRUE(Drop({m_dir.HostPath("notes.txt")}));
    EXPECT_TRUE(Drop({m_dir.HostPath("notes.txt"), m_dir.HostPath("more.txt")}));
    EXPECT_TRUE(Drop({m_dir.HostPath("a.lnk.txt")}));
    EXPECT_EQ(m_list->m_messages,
              (std::vector<std::wstring>{LoadMessage(3014), LoadMessage(3015), LoadMessage(3014)}));
    EXPECT_TRUE(m_dropped.empty());

    // A text file and shortcuts: the first shortcut opens, the others are ignored; an
    // upper-case extension counts and a damaged link still opens (empty).
    EXPECT_TRUE(Drop({m_dir.HostPath("notes.txt"), m_dir.HostPath("Broken.LNK"), m_dir.HostPath("site.url")}));
    // Three files, but the handler runs once: the text file is skipped and the .url after the
    // first shortcut is ignored.
    ASSERT_EQ(m_dropped.size(), 1u);
    EXPECT_FALSE(m_dropped[0].internet);
    EXPECT_EQ(m_dropped[0].parent, m_list) << "the list is the dialog's parent";
    // 11 is the length of "\Broken.LNK": a backslash followed by the ten characters of the name.
    EXPECT_EQ(m_dropped[0].file.substr(m_dropped[0].file.size() - 11), L"\\Broken.LNK");
    EXPECT_EQ(m_dropped[0].file.substr(0, 2), L"Z:") << "host paths arrive as Windows paths";

    EXPECT_TRUE(Drop({m_dir.HostPath("site.url")}));
    ASSERT_EQ(m_dropped.size(), 2u);
    EXPECT_TRUE(m_dropped[1].internet);
    EXPECT_EQ(m_dropped[1].target, L"http://example.org/");
    // Still the three messages from the first drops; dropping shortcuts said nothing.
    EXPECT_EQ(m_list->m_messages.size(), 3u);
}

// Tries each sample link and stops at the first one that arrives with a target. The test fails
// only when none of them does.
TEST_F(QVListBoxTest, ADroppedRealLinkIsLoadedBeforeItsDialogOpens)
{
    std::vector<std::string> links = CorpusFiles("lnk");
    if (links.empty())
        GTEST_SKIP() << "no sample shortcuts in " << CorpusDir();
    for (const std::string& link : links) {
        m_dropped.clear();
        Drop({link});
        ASSERT_EQ(m_dropped.size(), 1u) << link;
        if (!m_dropped[0].target.empty())
            return;  // loaded through the codec
    }
    ADD_FAILURE() << "no sample link loaded a target";
}

TEST_F(QVListBoxTest, RightClickOnALineMovesTheCaretAndShowsMenu109UpdatedByTheMainWindow)
{
    const std::wstring file = std::wstring(L"Processing file : ") + MARK_FILE + L"C:\\a.lnk";
    // With no rows at all, even y = 5 hits nothing: no menu is recorded and the click goes on.
    EXPECT_TRUE(RightClick(5)) << "an empty list shows nothing but passes the click on";
    EXPECT_TRUE(m_list->m_menus.empty());

    m_list->AddString(file);
    m_list->AddString(L"detail");
    m_list->AddString(file);
    m_list->SetSel(0, true);
    const int h = m_list->GetItemHeight();
    // Rows span 0 to 3h, so 3h+4 is below the last of the three lines.
    EXPECT_TRUE(RightClick(3 * h + 4)) << "below the last line: no menu, the click goes on";
    EXPECT_TRUE(m_list->m_menus.empty());

    // h+3 falls inside row 1: the caret moves there while row 0 keeps its selection.
    EXPECT_TRUE(RightClick(h + 3));
    EXPECT_EQ(m_list->GetCaretIndex(), 1);
    EXPECT_TRUE(m_list->GetSel(0)) << "the selection stays";
    EXPECT_FALSE(m_list->GetSel(1));
    ASSERT_EQ(m_list->m_menus.size(), 1u);
    const std::vector<CShownItem>& items = m_list->m_menus[0];
    // Five entries, the separator counted among them.
    ASSERT_EQ(items.size(), 5u);
    const int ids[] = {CQVListBox::ID_RESOLVE, CQVListBox::ID_DELETE, CQVListBox::ID_EDIT, wxID_SEPARATOR,
                       CQVListBox::ID_COPY};
    const wchar_t* texts[] = {L"Resol&ve", L"&Delete Shortcut(s)", L"&Edit Shortcut", L"",
                              L"&Copy Search Results to clipboard"};
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].id, ids[i]);
        if (ids[i] != wxID_SEPARATOR) {
            EXPECT_EQ(items[i].text, texts[i]);
            // Disabled because no update-UI handler in the frame has answered for these commands
            // yet.
            EXPECT_FALSE(items[i].enabled) << "no handler in the main window yet";
        }
    }

    // Once the main window answers for a command, its item follows that answer; the
    // items show the pictures the main window gives for their commands.
    m_frame->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, CQVListBox::ID_COPY);
    // Only ID_EDIT gets a bitmap; every other id gets wxNullBitmap and stays without a picture.
    m_list->SetCommandImages([](int id) { return id == CQVListBox::ID_EDIT ? wxBitmap(16, 15) : wxNullBitmap; });
    // y = 2 lies in row 0, so the caret comes back to 0.
    RightClick(2);
    ASSERT_EQ(m_list->m_menus.size(), 2u);
    ASSERT_EQ(m_list->m_menus[1].size(), 5u);
    EXPECT_EQ(m_list->GetCaretIndex(), 0);
    EXPECT_TRUE(m_list->m_menus[1][4].enabled);
    EXPECT_FALSE(m_list->m_menus[1][0].enabled);
    EXPECT_TRUE(m_list->m_menus[1][2].pictured);
    EXPECT_EQ(m_list->m_menus[1][2].id, CQVListBox::ID_EDIT) << "in its place";
    EXPECT_FALSE(m_list->m_menus[1][0].pictured);
}

// The command is processed on the list, yet it reaches the handler bound on the frame, because
// command events propagate up to parent windows.
TEST_F(QVListBoxTest, MenuCommandsTravelToTheMainWindow)
{
    int received = 0;
    m_frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++received; }, CQVListBox::ID_EDIT);
    wxCommandEvent command(wxEVT_MENU, CQVListBox::ID_EDIT);
    command.SetEventObject(m_list);
    m_list->GetEventHandler()->ProcessEvent(command);
    EXPECT_EQ(received, 1);
}

} // namespace
