// How the commands present themselves: the keys beside the menu items (shown, not
// taken from the focused control), one name per command in menus and tooltips, the
// toolbar's context menu on a right click, the About box, and the help window's place.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <dlfcn.h>

#include <memory>

#include "app/appresources_ui.h"
#include "app/helpbook_ui.h"
#include "controls/abouttext_ui.h"
#include "controls/bigicon_ui.h"
#include "controls/fstoolbar_ui.h"
#include "controls/tooltips_ui.h"
#include "mainwnd/pathcombo_ui.h"
#include "mainwnd/qvlistbox_ui.h"
#include "promptfixture.h"
#include "shortcut/shortcut.h"
#include "shortcut/shtpropvalues_ui.h"

namespace {

using guitest::RunLoopUntil;
using guitest::SendCommand;
using guitest::Settle;

// The key GTK shows beside a menu item that is no accelerator: keyval and modifiers
// of its label, {0, 0} when none.
std::pair<unsigned, unsigned> ShownKey(wxMenuItem* item)
{
    using GetChild = void* (*)(void*);
    using GetAccel = void (*)(void*, unsigned*, unsigned*);
    static const auto getChild = reinterpret_cast<GetChild>(dlsym(RTLD_DEFAULT, "gtk_bin_get_child"));
    static const auto getAccel = reinterpret_cast<GetAccel>(dlsym(RTLD_DEFAULT, "gtk_accel_label_get_accel"));
    unsigned key = 0, mods = 0;
    if (getChild && getAccel && item && item->GetMenuItem())
        if (void* label = getChild(item->GetMenuItem()))
            getAccel(label, &key, &mods);
    return {key, mods};
}

constexpr unsigned kKeyF2 = 0xFFBF, kKeyDelete = 0xFFFF, kControl = 1u << 2;

class CommandLookTest : public guitest::PromptFixture {};

TEST_F(CommandLookTest, MenusShowTheKeysWithoutTakingThem)
{
    Open();
    const struct {
        unsigned command;
        unsigned key;
        unsigned mods;
    } shown[] = {{cmd::kEdit, kKeyF2, 0}, {cmd::kDelete, kKeyDelete, 0}, {cmd::kCopy, 'c', kControl}};
    CQVListBox* list = Dlg()->GetResultsList();
    list->AddString(L"line");
    std::unique_ptr<wxMenu> popup = list->LoadContextMenu();
    ASSERT_NE(popup, nullptr);
    for (const auto& s : shown) {
        for (wxMenuItem* item : {Dlg()->GetMenuBar()->FindItem(WxCommandId(s.command)),
                                 popup->FindItem(WxCommandId(s.command))}) {
            ASSERT_NE(item, nullptr) << s.command;
            EXPECT_EQ(ShownKey(item), std::make_pair(s.key, s.mods)) << s.command;
            // Shown only: an accelerator would take the key from the path box (Delete
            // deletes a character there, Ctrl+C copies its text).
            EXPECT_EQ(std::unique_ptr<wxAcceleratorEntry>(item->GetAccel()), nullptr) << s.command;
            // The item's own text stays as it was.
            EXPECT_EQ(item->GetItemLabel().Find('\t'), wxNOT_FOUND) << s.command;
        }
    }
    // F1 is the menu's own accelerator.
    std::unique_ptr<wxAcceleratorEntry> f1(Dlg()->GetMenuBar()->FindItem(WxCommandId(cmd::kHelpContents))->GetAccel());
    ASSERT_NE(f1, nullptr);
    EXPECT_EQ(f1->GetKeyCode(), WXK_F1);
}

// A toolbar button's tooltip begins with the name its menu item gives the command.
TEST_F(CommandLookTest, TooltipsNameCommandsAsTheMenusDo)
{
    Open();
    CFsToolBar* toolbar = Dlg()->GetToolBarCtrl();
    int compared = 0;
    for (unsigned command : toolbar->GetLayout()) {
        if (command == 0)
            continue;
        wxMenuItem* item = Dlg()->GetMenuBar()->FindItem(WxCommandId(command));
        ASSERT_NE(item, nullptr) << command;
        wxString name = item->GetItemLabelText();
        name.Replace("...", "");
        const wxString tip = toolbar->GetToolShortHelp(WxCommandId(command));
        EXPECT_TRUE(tip.StartsWith(name)) << "menu \"" << name << "\", tooltip \"" << tip << "\"";
        ++compared;
    }
    EXPECT_EQ(compared, 9);
}

// A toolbar whose context menu is recorded instead of shown.
class CProbeToolBar : public CFsToolBar {
public:
    using CFsToolBar::CFsToolBar;
    std::vector<std::vector<int>> m_menus;  // the items of each menu shown

protected:
    void ShowContextMenu(wxMenu& menu, const wxPoint&) override
    {
        std::vector<int> ids;
        for (wxMenuItem* item : menu.GetMenuItems())
            ids.push_back(item->GetId());
        m_menus.push_back(ids);
    }
};

TEST_F(CommandLookTest, RightClickOnTheToolbarOpensItsMenu)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "toolbar", wxPoint(30, 30), wxSize(500, 120));
    auto* toolbar = new CProbeToolBar(frame, wxID_ANY);
    toolbar->m_strSection.clear();  // nothing saved from this test
    ASSERT_TRUE(toolbar->LoadButtons(res::kToolbarSmall, res::kToolbarLarge, false));
    frame->SetToolBar(toolbar);
    frame->Show();
    Settle(200);
    wxUIActionSimulator sim;
    auto rightClick = [&](const wxPoint& client) {
        const wxPoint screen = toolbar->ClientToScreen(client);
        sim.MouseMove(screen);
        Settle(50);
        sim.MouseClick(wxMOUSE_BTN_RIGHT);
        Settle(200);
    };
    // On a button (GTK's buttons keep the right button to themselves) ...
    const wxRect bar = toolbar->GetClientRect();
    rightClick(wxPoint(toolbar->GetToolBitmapSize().x / 2 + 4, bar.height / 2));
    ASSERT_EQ(toolbar->m_menus.size(), 1u);
    EXPECT_EQ(toolbar->m_menus[0], std::vector<int>{WxCommandId(cmd::kCustomizeToolbar)});
    // ... and on the bar beyond the last button: once each.
    rightClick(wxPoint(bar.width - 10, bar.height / 2));
    EXPECT_EQ(toolbar->m_menus.size(), 2u);
    frame->Destroy();
    Settle(50);
}

// The pointer rests on a toolbar button until its tooltip shows; F2 then opens the
// selected shortcut's properties: the tooltip must not stand over the dialog.
TEST_F(CommandLookTest, ATooltipGoesWhenADialogOpensFromTheKeyboard)
{
    m_tmp.MakeDir("links");
    CShortcut link(WinPath("links") + L"gone.lnk", false);
    link.m_strTarget = WinPath("links") + L"missing.exe";
    link.m_bDirty = 1;
    ASSERT_EQ(link.Save(), 1);
    Open();
    Dlg()->Move(0, 0);
    Dlg()->GetPathBox()->ChangeValue(WinPath("links"));
    SendCommand(Dlg(), cmd::kCheck);
    CQVListBox* list = Dlg()->GetResultsList();
    ASSERT_GT(list->GetCount(), 1);
    list->SetSel(0);
    list->SetCaretIndex(0);
    Settle(200);

    wxUIActionSimulator sim;
    CFsToolBar* toolbar = Dlg()->GetToolBarCtrl();
    const wxPoint button = toolbar->ClientToScreen(wxPoint(toolbar->GetToolBitmapSize().x / 2 + 6,
                                                           toolbar->GetClientSize().y / 2));
    sim.MouseMove(button + wxPoint(0, 30));
    Settle(100);
    sim.MouseMove(button);
    Settle(50);
    sim.MouseMove(button + wxPoint(1, 0));
    ASSERT_TRUE(RunLoopUntil([] { return ShownTooltipCount() > 0; }, 5000)) << "no tooltip came up";

    int shownOverDialog = -1;
    bool opened = guitest::DriveModal<CShtProp>(
        [&] {
            sim.Char(WXK_F2);
            RunLoopUntil([&] { return shownOverDialog >= 0; }, 5000);
        },
        [&](CShtProp&) {
            Settle(300);
            shownOverDialog = ShownTooltipCount();
        },
        wxID_CANCEL);
    ASSERT_TRUE(opened);
    EXPECT_EQ(shownOverDialog, 0);
}

TEST_F(CommandLookTest, AboutBoxTitleButtonMemoryAndIcon)
{
    Open();
    ASSERT_TRUE(guitest::DriveModal<CAboutBox>(
        [this] { SendCommand(Dlg(), cmd::kAbout); },
        [](CAboutBox& about) {
            // The caption gets its " (64-bit)" once, however often the box is shown.
            EXPECT_EQ(about.GetTitle(), "About Quorvel (64-bit)");
            // OK in the bottom right corner, below everything else.
            wxWindow* ok = about.FindWindow(wxID_OK);
            ASSERT_NE(ok, nullptr);
            const wxSize client = about.GetClientSize();
            const wxRect okRect = ok->GetRect();
            EXPECT_GT(okRect.x, client.x / 2);
            EXPECT_LT(client.x - okRect.GetRight(), 30);
            EXPECT_LT(client.y - okRect.GetBottom(), 30);
            for (wxWindow* child : about.GetChildren()) {
                if (child != ok) {
                    EXPECT_LE(child->GetRect().GetBottom(), okRect.y) << child->GetLabel();
                }
            }
            const wxString memory = about.FindWindow(CAboutBox::IDC_MEMORY)->GetLabel();
            EXPECT_TRUE(memory.EndsWith(" GB") || memory.EndsWith(" MB")) << memory;
            // The big icon is the 64-pixel drawing itself, not a smaller one stretched.
            about.Move(20, 20);
            const wxImage shot = guitest::ScreenShotOf(&about);
            ASSERT_TRUE(shot.IsOk());
            const wxPoint at = about.GetBigIcon()->GetScreenPosition() - about.GetScreenPosition() + wxPoint(2, 2);
            const wxSize inner = CBigIcon::FramedSize() - wxSize(8, 8);
            wxBitmap drawing;
            drawing.CopyFromIcon(LoadAppIcon().GetIcon(inner, wxIconBundle::FALLBACK_NEAREST_LARGER));
            const wxImage expected = drawing.ConvertToImage();
            ASSERT_EQ(expected.GetSize(), inner);
            long difference = 0, compared = 0;
            for (int y = 0; y < inner.y; ++y)
                for (int x = 0; x < inner.x; ++x) {
                    if (!expected.HasAlpha() || expected.GetAlpha(x, y) != 255)
                        continue;
                    difference += std::abs(shot.GetRed(at.x + x, at.y + y) - expected.GetRed(x, y)) +
                                  std::abs(shot.GetGreen(at.x + x, at.y + y) - expected.GetGreen(x, y)) +
                                  std::abs(shot.GetBlue(at.x + x, at.y + y) - expected.GetBlue(x, y));
                    ++compared;
                }
            ASSERT_GT(compared, inner.x * inner.y / 2);
            EXPECT_LT(static_cast<double>(difference) / compared, 3.0);
        },
        wxID_OK));
}

TEST(HelpPlace, BesideTheOwnerInsideTheDisplay)
{
    const wxRect display(0, 0, 1920, 1080);
    const struct {
        wxRect owner;
        wxRect place;
    } cases[] = {
        // Room on the right: there, as tall as the owner, two fifths of the display wide.
        {wxRect(100, 100, 700, 700), wxRect(800, 100, 768, 700)},
        // No room on the right, room on the left.
        {wxRect(1100, 50, 700, 600), wxRect(332, 50, 768, 600)},
        // Room on neither side: the side with more, at the display's edge.
        {wxRect(300, 0, 1000, 1080), wxRect(1152, 0, 768, 1080)},
        {wxRect(700, 0, 1000, 1080), wxRect(0, 0, 768, 1080)},
        // A small owner: never smaller than a page of help can be read in.
        {wxRect(0, 900, 300, 200), wxRect(300, 520, 768, 560)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HelpWindowPlace(c.owner, display), c.place) << c.owner.x << "," << c.owner.y;
    }
    // A small display: the whole of it.
    EXPECT_EQ(HelpWindowPlace(wxRect(0, 0, 300, 300), wxRect(0, 0, 640, 480)), wxRect(0, 0, 640, 480));
}

#ifdef QV_PROGRAM_DIR
TEST_F(CommandLookTest, HelpOpensBesideTheMainWindow)
{
    SetAppDataDir(QV_PROGRAM_DIR);
    Open();
    Dlg()->SetSize(0, 0, 500, 600);
    Settle(100);
    SendCommand(Dlg(), cmd::kHelpContents);
    wxHtmlHelpController* help = HelpBook().Controller();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(RunLoopUntil([help] { return help->GetFrame() && help->GetFrame()->IsShown(); }, 5000));
    Settle(200);
    const wxRect main = Dlg()->GetScreenRect();
    const wxRect frame = help->GetFrame()->GetScreenRect();
    EXPECT_GE(frame.x, main.GetRight()) << frame.x;
    EXPECT_GE(frame.width, 720);
    EXPECT_GE(frame.height, 560);
    EXPECT_LE(frame.GetRight(), wxGetDisplaySize().x);
    HelpBook().Close();
    SetAppDataDir(wxString());
}
#endif

}  // namespace
