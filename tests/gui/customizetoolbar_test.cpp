// Customizing the toolbar: the dialog's lists and buttons, the layout kept across a
// restart, Reset, the toolbar's context menu and its images by screen resolution.
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpwnd.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

#include <dlfcn.h>

#include <algorithm>

#include "app/appresources_ui.h"
#include "app/helpbook_ui.h"
#include "controls/toolbarcustomize_ui.h"
#include "controls/fstoolbar_ui.h"
#include "platform/wxprofile.h"
#include "promptfixture.h"

namespace {

using guitest::ClickButton;
using guitest::DriveModal;
using guitest::RunLoopUntil;

// The layout the toolbar takes when nothing is saved, with 0 standing for a separator: eleven
// entries, two of them separators, matching the eleven names the dialog lists below.
const std::vector<unsigned> kResourceOrder = {cmd::kCheck, cmd::kFindReplace, cmd::kAdd, cmd::kEmptyRecent, 0,
                                              cmd::kEdit, 0, cmd::kDelete, cmd::kResolve, cmd::kOptions,
                                              cmd::kAbout};

// Collects the item texts of a list view in row order, so a whole list can be compared with
// expected names or counted.
std::vector<wxString> Labels(const wxListView& list)
{
    std::vector<wxString> labels;
    for (long i = 0; i < list.GetItemCount(); ++i)
        labels.push_back(list.GetItemText(i));
    return labels;
}

// Position of the first entry equal to command, or -1 when it is absent; for example
// IndexOf(kResourceOrder, cmd::kDelete) is 7, and a 0 finds the first separator.
int IndexOf(const std::vector<unsigned>& layout, unsigned command)
{
    auto it = std::find(layout.begin(), layout.end(), command);
    return it == layout.end() ? -1 : static_cast<int>(it - layout.begin());
}

class CustomizeToolbarTest : public guitest::PromptFixture {
protected:
    // Opens the dialog through the View menu's command and works it; closing it is
    // the Close button's job.
    bool Customize(const std::function<void(CCustomizeToolbarDlg&)>& drive)
    {
        // The first lambda opens the dialog the way the menu does. The second runs drive before
        // clicking Close, so every click in drive lands on the open dialog. wxID_CLOSE is the
        // result DriveModal is told to expect.
        return DriveModal<CCustomizeToolbarDlg>(
            [this] { guitest::SendCommand(Dlg(), cmd::kCustomizeToolbar); },
            [&](CCustomizeToolbarDlg& dlg) {
                drive(dlg);
                ClickButton(&dlg, wxID_CLOSE);
            },
            wxID_CLOSE);
    }
    // Reads the ToolBar value of the Settings section and decodes it into command ids; when the
    // profile holds no such value, the result is empty.
    std::vector<unsigned> Saved()
    {
        std::vector<std::uint8_t> bytes;
        std::vector<unsigned> layout;
        if (Profile().GetBinary(L"Settings", L"ToolBar", bytes))
            CFsToolBar::DecodeLayout(bytes, layout);
        return layout;
    }
};

TEST_F(CustomizeToolbarTest, ARemovedButtonIsStillGoneAfterARestart)
{
    // Both programs in this test use this one file, so whatever the first writes is what the
    // second reads.
    const std::string file = m_tmp.HostPath("Quorvel.conf");
    {
        CWxConfigProfile profile(file);
        // The fixture is pointed back at m_profile before this block ends, because the local
        // profile is destroyed at the closing brace.
        SetProfile(&profile);
        Open();
        ASSERT_TRUE(Customize([](CCustomizeToolbarDlg& dlg) {
            dlg.SelectCurrent(IndexOf(dlg.GetModel().Current(), cmd::kDelete));
            ClickButton(&dlg, wxID_REMOVE);
        }));
        // The toolbar changed at once.
        EXPECT_EQ(Dlg()->GetToolBarCtrl()->FindById(WxCommandId(cmd::kDelete)), nullptr);
        // The first window is fully closed before a second profile opens the same file.
        ASSERT_TRUE(CloseAndWait());
        SetProfile(&m_profile);
    }
    // A new program over the same settings file.
    CWxConfigProfile reopened(file);
    SetProfile(&reopened);
    Open();
    std::vector<unsigned> expected = kResourceOrder;
    // Delete sits at index 7, so the expected layout has ten entries, with the second separator
    // now directly followed by Resolve.
    expected.erase(expected.begin() + IndexOf(expected, cmd::kDelete));
    EXPECT_EQ(Dlg()->GetToolBarCtrl()->GetLayout(), expected);
    EXPECT_EQ(Dlg()->GetToolBarCtrl()->FindById(WxCommandId(cmd::kDelete)), nullptr);
    // Resolve, the button after Delete, is still there: only the removed button went.
    EXPECT_NE(Dlg()->GetToolBarCtrl()->FindById(WxCommandId(cmd::kResolve)), nullptr);
    CloseNow();
    // Restored before reopened goes out of scope at the end of the test.
    SetProfile(&m_profile);
}

TEST_F(CustomizeToolbarTest, ResetGoesBackToTheLastSavedLayout)
{
    Open();
    CFsToolBar* toolbar = Dlg()->GetToolBarCtrl();
    // Nothing saved yet: Reset shows the resource order.
    std::vector<unsigned> afterReset;
    ASSERT_TRUE(Customize([&](CCustomizeToolbarDlg& dlg) {
        // Removes Check, the first entry; Reset then has no saved layout to go back to.
        dlg.SelectCurrent(0);
        ClickButton(&dlg, wxID_REMOVE);
        ClickButton(&dlg, wxID_RESET);
        // Read from the toolbar, not the dialog: Reset already reaches the toolbar while the
        // dialog is open.
        afterReset = toolbar->GetLayout();
        // Check goes to the end; a separator goes before it.
        dlg.SelectCurrent(0);
        // Check starts at 0 of 11 entries, so ten Down clicks bring it to index 10, the last,
        // where Down is disabled.
        for (int i = 0; i < 10; ++i)
            ClickButton(&dlg, wxID_DOWN);
        EXPECT_FALSE(dlg.GetButton(wxID_DOWN)->IsEnabled());
        dlg.SelectAvailable(0);
        // Available row 0 is the separator. It goes in at the selected position, index 10, which
        // pushes Check to 11 and makes twelve entries.
        ClickButton(&dlg, wxID_ADD);
    }));
    EXPECT_EQ(afterReset, kResourceOrder);
    const std::vector<unsigned> saved = {cmd::kFindReplace, cmd::kAdd, cmd::kEmptyRecent, 0, cmd::kEdit, 0,
                                         cmd::kDelete, cmd::kResolve, cmd::kOptions, cmd::kAbout, 0, cmd::kCheck};
    EXPECT_EQ(toolbar->GetLayout(), saved);
    EXPECT_EQ(Saved(), saved) << "closing the dialog saves the layout";

    // Now Reset returns to what the last close saved, not to the resource order.
    ASSERT_TRUE(Customize([&](CCustomizeToolbarDlg& dlg) {
        // Index 2 of the saved layout is Add; this removal and the Up that follows change the
        // layout before Reset is tried.
        dlg.SelectCurrent(2);
        ClickButton(&dlg, wxID_REMOVE);
        ClickButton(&dlg, wxID_UP);
        EXPECT_NE(toolbar->GetLayout(), saved);
        ClickButton(&dlg, wxID_RESET);
        EXPECT_EQ(dlg.GetModel().Current(), saved);
        // The list shows the restored layout too, one row per entry: twelve.
        EXPECT_EQ(Labels(*dlg.GetCurrentList()).size(), saved.size());
    }));
    EXPECT_EQ(toolbar->GetLayout(), saved);
}

TEST_F(CustomizeToolbarTest, ListsShowEveryButtonAndTheSeparatorsWithTheirNamesAndPictures)
{
    Open();
    CFsToolBar* toolbar = Dlg()->GetToolBarCtrl();
    // No saved layout: the resource order.
    EXPECT_EQ(toolbar->GetLayout(), kResourceOrder);
    // Built and shown without a modal loop, so the test can inspect the lists and click buttons at
    // its own pace.
    CCustomizeToolbarDlg dlg(Dlg(), *toolbar);
    dlg.Move(40, 40);
    dlg.Show();
    guitest::Settle(100);
    const std::vector<wxString> names = {"Check Shortcuts", "Find or Replace Target", "Add Shortcut",
                                         "Empty Recent Files", "Separator", "Edit Shortcut", "Separator",
                                         "Delete Shortcut(s)", "Resolve Shortcut(s)", "Options", "About Quorvel"};
    EXPECT_EQ(Labels(*dlg.GetCurrentList()), names);
    // With every button already on the toolbar, the separator is the only thing left to add.
    EXPECT_EQ(Labels(*dlg.GetAvailableList()), std::vector<wxString>{"Separator"});
    // Every button has its own picture; both separators share one.
    std::vector<int> images;
    for (long i = 0; i < dlg.GetCurrentList()->GetItemCount(); ++i) {
        wxListItem item;
        item.SetId(i);
        item.SetMask(wxLIST_MASK_IMAGE);
        ASSERT_TRUE(dlg.GetCurrentList()->GetItem(item));
        images.push_back(item.GetImage());
    }
    // Picture 0 belongs to both separators; the buttons take 1 to 9 in their order.
    EXPECT_EQ(images, (std::vector<int>{1, 2, 3, 4, 0, 5, 0, 6, 7, 8, 9}));

    // Buttons the toolbar does not show are offered again, in resource order.
    dlg.SelectCurrent(10);
    ClickButton(&dlg, wxID_REMOVE);
    dlg.SelectCurrent(0);
    ClickButton(&dlg, wxID_REMOVE);
    EXPECT_EQ(Labels(*dlg.GetAvailableList()),
              (std::vector<wxString>{"Separator", "Check Shortcuts", "About Quorvel"}));
    EXPECT_TRUE(dlg.GetButton(wxID_ADD)->IsEnabled());
    EXPECT_FALSE(dlg.GetButton(wxID_UP)->IsEnabled()) << "the first entry is selected";
    dlg.SelectAvailable(1);
    // Saves a picture of the dialog under that file name while the second Available row is
    // selected.
    guitest::ScreenShotOf(&dlg, "customize_toolbar.png");

#ifdef QV_PROGRAM_DIR
    // Help shows the toolbar's topic.
    SetAppDataDir(QV_PROGRAM_DIR);
    ClickButton(&dlg, wxID_HELP);
    wxHtmlHelpController* help = HelpBook().Controller();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(RunLoopUntil([help] { return help->GetHelpWindow() != nullptr; }, 3000));
    EXPECT_TRUE(help->GetHelpWindow()->GetHtmlWindow()->GetOpenedPage().EndsWith("mainwindow.html#toolbar"))
        << help->GetHelpWindow()->GetHtmlWindow()->GetOpenedPage();
    HelpBook().Close();
    SetAppDataDir(wxString());
#endif
}

// A toolbar whose screen resolution is set and whose context menu is only recorded.
class CProbeToolBar : public CFsToolBar {
public:
    // ppi is what ScreenPpi reports to the toolbar, which lets a test choose the screen
    // resolution.
    CProbeToolBar(wxWindow* parent, int ppi) : CFsToolBar(parent, wxID_ANY), m_ppi(ppi) {}
    int m_ppi;
    // The position, then the item ids, of each context menu the toolbar asked to show, one entry
    // per request.
    std::vector<wxPoint> m_points;
    std::vector<std::vector<int>> m_menus;

protected:
    int ScreenPpi() const override { return m_ppi; }
    void ShowContextMenu(wxMenu& menu, const wxPoint& pos) override
    {
        m_points.push_back(pos);
        std::vector<int> ids;
        // Ids are taken in menu position order, so a comparison also checks the order of the
        // items.
        for (std::size_t i = 0; i < menu.GetMenuItemCount(); ++i)
            ids.push_back(menu.FindItemByPosition(i)->GetId());
        m_menus.push_back(ids);
    }
};

class ToolbarAloneTest : public guitest::PromptFixture {
protected:
    // Each call makes a new frame and overwrites m_frame, so a test that calls it twice must
    // delete the previous frame first.
    CProbeToolBar* Make(int ppi)
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "toolbar");
        auto* toolbar = new CProbeToolBar(m_frame, ppi);
        EXPECT_TRUE(toolbar->LoadButtons(res::kToolbarSmall, res::kToolbarLarge, true));
        m_frame->SetToolBar(toolbar);
        m_frame->Show();
        guitest::Settle(50);
        return toolbar;
    }
    void TearDown() override
    {
        // Deleting the frame also deletes the toolbar it owns. After the resolution loop m_frame
        // is null, and deleting null does nothing.
        delete m_frame;
        PromptFixture::TearDown();
    }
    wxFrame* m_frame = nullptr;
};

TEST_F(ToolbarAloneTest, ContextMenuFromThePointerAndFromTheKeyboard)
{
    CProbeToolBar* toolbar = Make(96);
    // The mouse event carries a screen position; the toolbar turns it back into client coordinates
    // (30, 7).
    wxContextMenuEvent byMouse(wxEVT_CONTEXT_MENU, toolbar->GetId(), toolbar->ClientToScreen(wxPoint(30, 7)));
    byMouse.SetEventObject(toolbar);
    toolbar->GetEventHandler()->ProcessEvent(byMouse);
    // A keyboard context menu event has no position.
    wxContextMenuEvent byKeyboard(wxEVT_CONTEXT_MENU, toolbar->GetId(), wxDefaultPosition);
    byKeyboard.SetEventObject(toolbar);
    toolbar->GetEventHandler()->ProcessEvent(byKeyboard);
    for (int key : {WXK_F10, WXK_WINDOWS_MENU}) {
        wxKeyEvent press(wxEVT_KEY_DOWN);
        press.m_keyCode = key;
        // Shift is down only for F10, so this sends Shift+F10 and then the Menu key.
        press.m_shiftDown = key == WXK_F10;
        press.SetEventObject(toolbar);
        toolbar->GetEventHandler()->ProcessEvent(press);
    }
    wxKeyEvent plainF10(wxEVT_KEY_DOWN);
    plainF10.m_keyCode = WXK_F10;
    // Plain F10 without Shift: the four recorded menus show that it opens none.
    toolbar->GetEventHandler()->ProcessEvent(plainF10);

    // Only the mouse request keeps its point; the keyboard requests all show the menu at client
    // (5, 5).
    EXPECT_EQ(toolbar->m_points, (std::vector<wxPoint>{{30, 7}, {5, 5}, {5, 5}, {5, 5}}));
    ASSERT_EQ(toolbar->m_menus.size(), 4u);
    EXPECT_EQ(toolbar->m_menus[0], std::vector<int>{WxCommandId(cmd::kCustomizeToolbar)});
    std::unique_ptr<wxMenu> menu(LoadPopupMenuResource(res::kToolbarMenu));
    // The label in the menu resource keeps its mnemonic and ellipsis, which the recorded ids do
    // not show.
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabel(), "&Customize Toolbar...");

    // The menu's command goes to the toolbar, which opens the dialog.
    EXPECT_TRUE(DriveModal<CCustomizeToolbarDlg>(
        [toolbar] { guitest::SendCommand(toolbar, cmd::kCustomizeToolbar); },
        [](CCustomizeToolbarDlg& dlg) { ClickButton(&dlg, wxID_CLOSE); }, wxID_CLOSE));
}

TEST_F(ToolbarAloneTest, LargeImagesAboveNinetySixDotsPerInch)
{
    const struct {
        int ppi;
        unsigned resource;
        int width;
    } cases[] = {{72, res::kToolbarSmall, 16}, {96, res::kToolbarSmall, 16}, {97, res::kToolbarLarge, 32},
                 {144, res::kToolbarLarge, 32}};
    for (const auto& c : cases) {
        CProbeToolBar* toolbar = Make(c.ppi);
        EXPECT_EQ(toolbar->GetLoadedResource(), c.resource) << c.ppi;
        EXPECT_EQ(toolbar->GetToolBitmapSize().x, c.width) << c.ppi;
        const wxToolBarToolBase* tool = toolbar->FindById(WxCommandId(cmd::kCheck));
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetNormalBitmap().GetWidth(), c.width) << c.ppi;
        {
            // The dialog's pictures are the toolbar's.
            CCustomizeToolbarDlg dlg(m_frame, *toolbar);
            // The small image list of the current list, where the dialog keeps its pictures.
            wxImageList* images = dlg.GetCurrentList()->GetImageList(wxIMAGE_LIST_SMALL);
            ASSERT_NE(images, nullptr);
            int w = 0, h = 0;
            images->GetSize(0, w, h);
            EXPECT_EQ(w, c.width) << c.ppi;
        }
        // The next round's Make builds a fresh frame. The pointer is cleared so TearDown does not
        // delete this frame a second time.
        delete m_frame;
        m_frame = nullptr;
    }
}

} // namespace

namespace {

// GTK shows a pictured menu item's picture only when told to (or when the desktop
// asks for menu pictures, which it does not by default).
TEST_F(CustomizeToolbarTest, MenuItemsWithToolbarPicturesShowThem)
{
    using GetAlwaysShow = int (*)(void*);
    // Looked up at run time: dlsym gives null when the running GTK has no such function, and the
    // test is then skipped.
    const auto getAlwaysShow =
        reinterpret_cast<GetAlwaysShow>(dlsym(RTLD_DEFAULT, "gtk_image_menu_item_get_always_show_image"));
    if (!getAlwaysShow)
        GTEST_SKIP() << "no GTK image menu items here";
    Open();
    for (unsigned command : {cmd::kCheck, cmd::kAbout, cmd::kOptions}) {
        wxMenuItem* item = Dlg()->GetMenuBar()->FindItem(WxCommandId(command));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->GetBitmap().IsOk()) << command;
        // The native menu item has to report 1, meaning its picture is shown whatever the desktop
        // setting.
        EXPECT_EQ(getAlwaysShow(item->GetMenuItem()), 1) << command;
    }
}

} // namespace
