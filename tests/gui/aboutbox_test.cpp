// The About box: its texts, the big icon, and the hyperlinks' colours, keys and
// context menu (one of whose commands saves a real Internet shortcut).
#include <wx/clipbrd.h>
#include <wx/datetime.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>

#include "controls/abouttext_ui.h"
#include "controls/abouttext.h"
#include "controls/bigicon_ui.h"
#include "controls/linkshortcut_ui.h"
#include "controls/readablecolour_ui.h"
#include "platform/shellfolders.h"
#include "platform/urlfile.h"
#include "promptfixture.h"

namespace {

using guitest::RunLoopUntil;

// Adds nothing to PromptFixture; Open() and Dlg() come from there and give the main window this
// test sends its command to.
class AboutBoxTest : public guitest::PromptFixture {};

TEST_F(AboutBoxTest, ShowsTheProgramTheMachineAndTheLinks)
{
    Open();
    // When idle only, like the other dialogs.
    EXPECT_TRUE(Dlg()->IsCommandEnabled(cmd::kAbout));
    bool checked = false;
    // DriveModal sends the About command through the first lambda, runs the second on the dialog
    // while it is modal, and expects the modal result wxID_OK; setting checked inside lets the
    // last line prove the inner checks ran at all.
    ASSERT_TRUE(guitest::DriveModal<CAboutBox>(
        [this] { guitest::SendCommand(Dlg(), cmd::kAbout); },
        [&](CAboutBox& about) {
            checked = true;
            EXPECT_TRUE(about.GetTitle().EndsWith(" (64-bit)")) << about.GetTitle();
            const wxString product = about.GetProductText()->GetLabel();
            EXPECT_TRUE(product.StartsWith("Quorvel for Windows\nVersion 1.0\n")) << product;
            // The product text must carry the current year, taken from the clock at test time, and
            // not the fixed year 2009.
            EXPECT_NE(product.Find(wxString::Format("%d", wxDateTime::Now().GetYear())), wxNOT_FOUND) << product;
            EXPECT_EQ(product.Find("2009"), wxNOT_FOUND);
            // The memory label is the same text MachineMemoryText() gives, and it must end in a GB
            // or an MB unit.
            EXPECT_EQ(about.FindWindow(CAboutBox::IDC_MEMORY)->GetLabel(), wxString(MachineMemoryText()));
            EXPECT_TRUE(about.FindWindow(CAboutBox::IDC_MEMORY)->GetLabel().EndsWith(" GB") ||
                        about.FindWindow(CAboutBox::IDC_MEMORY)->GetLabel().EndsWith(" MB"));
            EXPECT_EQ(about.FindWindow(CAboutBox::IDC_DISK_SPACE)->GetLabel(), wxString(CurrentDriveSpaceText()));
            EXPECT_FALSE(about.FindWindow(CAboutBox::IDC_DISK_SPACE)->GetLabel().empty());
            EXPECT_EQ(about.GetWebLink()->GetUrl(), CAboutBox::kWebUrl);
            EXPECT_EQ(about.GetWebLink()->GetLinkLabel(), L"Visit quorvel.example.org for more utilities");
            EXPECT_EQ(about.GetMailLink()->GetUrl(), L"mailto:info@quorvel.example.org");
            // The icon control takes the framed size, which is larger than the bare icon by its
            // outline and shadow.
            EXPECT_EQ(about.GetBigIcon()->GetSize(), CBigIcon::FramedSize());
            // The link is as wide as its text, and the whole text fits in the box.
            const wxRect link = about.GetWebLink()->GetRect();
            EXPECT_EQ(link.width, about.GetWebLink()->GetBestSize().x);
            EXPECT_LE(link.GetRight(), about.GetClientSize().x);

            // Pixel offsets into the shot are relative to the dialog's top-left corner, so the
            // icon's screen position is turned into that frame by subtracting the dialog's screen
            // position.
            wxImage shot = guitest::ScreenShotOf(&about, "about_box.png");
            // The big icon's frame: black outline, dark grey shadow.
            const wxPoint icon = about.GetBigIcon()->GetScreenPosition() - about.GetScreenPosition();
            const wxSize size = about.GetBigIcon()->GetSize();
            // Ten pixels down the icon's left edge is the outline (red 0); two pixels in from the
            // right edge, half way down, is the shadow (red 64).
            EXPECT_EQ(shot.GetRed(icon.x, icon.y + 10), 0);
            EXPECT_EQ(shot.GetRed(icon.x + size.x - 2, icon.y + size.y / 2), 64);
            // Clicking OK ends the modal loop with wxID_OK, which DriveModal compares with the
            // result it was given.
            guitest::ClickButton(&about, wxID_OK);
        },
        wxID_OK));
    EXPECT_TRUE(checked);
}

// A link whose launches and menus are recorded instead of reaching the desktop.
class CProbeLink : public CHLinkCtrl {
public:
    using CHLinkCtrl::CHLinkCtrl;
    // Each URL handed to LaunchUrl is kept here in order, and m_bLaunchWorks is what LaunchUrl
    // reports back, so a test can make launches fail.
    std::vector<std::wstring> m_launched;
    bool m_bLaunchWorks = true;
    // One entry per menu position, holding the item id and whether it was enabled; it is rebuilt
    // on each showing.
    std::vector<std::pair<int, bool>> m_menu;  // id, enabled
    wxPoint m_menuPos;

protected:
    bool LaunchUrl(const std::wstring& url) override
    {
        m_launched.push_back(url);
        return m_bLaunchWorks;
    }
    // The base counts the menu as shown while this runs; once the key handling returns, the
    // keyboard test expects the count back at 0.
    void ShowContextMenu(wxMenu& menu, const wxPoint& pos) override
    {
        EXPECT_EQ(m_bMenuShown, 1);
        m_menuPos = pos;
        // Only the latest menu is kept, so a second showing does not append to the first one's
        // items.
        m_menu.clear();
        for (std::size_t i = 0; i < menu.GetMenuItemCount(); ++i) {
            wxMenuItem* item = menu.FindItemByPosition(i);
            m_menu.emplace_back(item->GetId(), item->IsEnabled());
        }
    }
};

// A frame holding a panel with one probe link; the link starts at 40 by 24, and the colour test
// then expects it to have taken its best width.
class LinkTest : public guitest::PromptFixture {
protected:
    void SetUp() override
    {
        PromptFixture::SetUp();
        m_frame = new wxFrame(nullptr, wxID_ANY, "link", wxPoint(100, 100), wxSize(400, 120));
        // On a panel: a frame's only child would be stretched over the whole frame.
        auto* panel = new wxPanel(m_frame);
        m_link = new CProbeLink(panel, wxID_ANY, wxPoint(20, 20), wxSize(40, 24));
        m_link->SetLink(L"www.example.org", L"example.org/tools", true);
        m_frame->Show();
        // Settle lets the frame show and paint before any screenshot is taken.
        guitest::Settle(100);
    }
    void TearDown() override
    {
        // Deleting the frame destroys the panel and the link with it, so m_link must not be used
        // after this.
        delete m_frame;
        PromptFixture::TearDown();
    }
    // How many pixels of the link's text have roughly this state colour, as the link
    // draws it on its face (made readable there).
    int Pixels(const wxColour& state)
    {
        // The counted colour is the state colour as ReadableColour adjusts it against the panel's
        // background, with a tolerance of 30 on each channel.
        const wxColour colour = ReadableColour(state, m_link->GetParent()->GetBackgroundColour());
        wxImage shot = guitest::ScreenShotOf(m_link);
        int n = 0;
        for (int y = 0; y < shot.GetHeight(); ++y)
            for (int x = 0; x < shot.GetWidth(); ++x)
                if (std::abs(shot.GetRed(x, y) - colour.Red()) < 30 && std::abs(shot.GetGreen(x, y) - colour.Green()) < 30 &&
                    std::abs(shot.GetBlue(x, y) - colour.Blue()) < 30)
                    ++n;
        return n;
    }
    // A synthetic mouse event handled directly, without moving the real pointer; the link's colour
    // is read afterwards instead of its pixels.
    void Send(wxEventType type)
    {
        wxMouseEvent event(type);
        event.SetEventObject(m_link);
        m_link->GetEventHandler()->ProcessEvent(event);
    }
    wxFrame* m_frame = nullptr;
    CProbeLink* m_link = nullptr;
};

// The three state colours: blue while unvisited, purple once visited, red under the pointer.
const wxColour kBlue(0, 0, 238), kPurple(85, 26, 139), kRed(255, 0, 0);

TEST_F(LinkTest, ColoursFollowHoverAndVisit)
{
    EXPECT_EQ(m_link->GetSize().x, m_link->GetBestSize().x) << "sized to its underlined text";
    EXPECT_GT(Pixels(kBlue), 20);
    EXPECT_EQ(Pixels(kRed), 0);

    // The real pointer over the text, then away.
    wxUIActionSimulator sim;
    sim.MouseMove(m_link->ClientToScreen(wxPoint(5, 5)));
    // The real pointer move reaches the link only through the event loop, so the test waits up to
    // 3000 ms for the hover state.
    ASSERT_TRUE(RunLoopUntil([this] { return m_link->GetState() == CHLinkCtrl::STATE_HOVER; }, 3000));
    EXPECT_GT(Pixels(kRed), 20);
    EXPECT_EQ(Pixels(kBlue), 0);
    // A click opens the link (with its protocol guessed); it stays red under the pointer.
    sim.MouseClick();
    ASSERT_TRUE(RunLoopUntil([this] { return !m_link->m_launched.empty(); }, 3000));
    EXPECT_EQ(m_link->m_launched, std::vector<std::wstring>{L"http://www.example.org"});
    EXPECT_EQ(m_link->GetState(), CHLinkCtrl::STATE_HOVER);
    // A point in the frame well away from the link, so the link sees the pointer leave.
    sim.MouseMove(m_frame->ClientToScreen(wxPoint(300, 90)));
    ASSERT_TRUE(RunLoopUntil([this] { return m_link->GetState() != CHLinkCtrl::STATE_HOVER; }, 3000));
    EXPECT_EQ(m_link->GetState(), CHLinkCtrl::STATE_VISITED);
    EXPECT_GT(Pixels(kPurple), 20);
    EXPECT_EQ(Pixels(kBlue), 0);

    // Visited stays visited across hovering.
    Send(wxEVT_ENTER_WINDOW);
    EXPECT_EQ(m_link->GetStateColour(), kRed);
    Send(wxEVT_LEAVE_WINDOW);
    EXPECT_EQ(m_link->GetStateColour(), kPurple);
}

TEST_F(LinkTest, KeyboardOpensAndAFailedLaunchIsNotAVisit)
{
    // With failing launches, Return and Space each still call LaunchUrl, giving two recorded
    // launches, but the state stays unvisited.
    m_link->m_bLaunchWorks = false;
    for (int key : {WXK_RETURN, WXK_SPACE}) {
        wxKeyEvent press(wxEVT_KEY_DOWN);
        press.m_keyCode = key;
        press.SetEventObject(m_link);
        m_link->GetEventHandler()->ProcessEvent(press);
    }
    EXPECT_EQ(m_link->m_launched.size(), 2u);
    EXPECT_EQ(m_link->GetState(), CHLinkCtrl::STATE_UNVISITED);
    m_link->m_bLaunchWorks = true;
    // This key event has no event object set and still opens the link; this time the launch
    // succeeds and makes the link visited.
    wxKeyEvent enter(wxEVT_KEY_DOWN);
    enter.m_keyCode = WXK_NUMPAD_ENTER;
    m_link->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(m_link->GetState(), CHLinkCtrl::STATE_VISITED);
    // Shift+F10 shows the menu below the corner.
    wxKeyEvent menuKey(wxEVT_KEY_DOWN);
    menuKey.m_keyCode = WXK_F10;
    menuKey.m_shiftDown = true;
    m_link->GetEventHandler()->ProcessEvent(menuKey);
    // The keyboard menu is placed at (5, 5) in the link's client coordinates.
    EXPECT_EQ(m_link->m_menuPos, wxPoint(5, 5));
    EXPECT_EQ(m_link->m_bMenuShown, 0);
}

TEST_F(LinkTest, ContextMenuCopiesAndSavesTheLinkOnTheDesktop)
{
    // The desktop folder under HOME is created for this test and removed again after the save has
    // been checked.
    const std::string desktop = std::string(std::getenv("HOME")) + "/Desktop";
    std::filesystem::create_directories(desktop);
    // The event carries a screen position; the link hands the menu its client position, (3, 4).
    wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, m_link->GetId(), m_link->ClientToScreen(wxPoint(3, 4)));
    menu.SetEventObject(m_link);
    m_link->GetEventHandler()->ProcessEvent(menu);
    EXPECT_EQ(m_link->m_menuPos, wxPoint(3, 4));
    // Without a Wine prefix there is no Favorites folder to save into.
    EXPECT_EQ(m_link->m_menu, (std::vector<std::pair<int, bool>>{{WxCommandId(cmd::kLinkOpen), true},
                                                                 {WxCommandId(cmd::kLinkCopy), true},
                                                                 {WxCommandId(cmd::kLinkAddToFavorites), false},
                                                                 {WxCommandId(cmd::kLinkAddToDesktop), true}}));

    // The file is named after the label's last part, "tools", plus the .URL extension.
    guitest::SendCommand(m_link, cmd::kLinkAddToDesktop);
    const std::string file = desktop + "/tools.URL";
    ASSERT_TRUE(std::filesystem::exists(file));
    CUrlFile url;
    // The saved file is read back through its Windows-side path, and its URL must have the guessed
    // protocol.
    ASSERT_EQ(url.Load(CPathNamespace::Get().FromHost(file), 0), S_OK);
    std::wstring address;
    url.GetURL(address);
    EXPECT_EQ(address, L"http://www.example.org");
    std::filesystem::remove_all(desktop);

    guitest::SendCommand(m_link, cmd::kLinkCopy);
    // The locker opens the clipboard, and the double negation checks that it actually opened
    // before reading.
    wxClipboardLocker lock;
    ASSERT_TRUE(!!lock);
    wxTextDataObject text;
    ASSERT_TRUE(wxTheClipboard->GetData(text));
    EXPECT_EQ(text.GetText(), "www.example.org");
}

} // namespace
