// The resizing dialog base: controls follow the size by their flags, the template is
// the smallest size, the rectangle is kept in the profile and comes back.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/listbox.h>

#include "controls/resizingdlg_ui.h"
#include "platform/profile.h"
#include "promptfixture.h"

namespace {

using guitest::Settle;

constexpr unsigned kDlgId = 0x1234;
constexpr int kList = 1002;
constexpr int kButton = 1025;
constexpr int kStill = 1026;

// A list that grows both ways, a button that moves down and one that stays.
class CTestDialog : public CResizingDialog {
public:
    explicit CTestDialog(bool savePos = true) : CResizingDialog(kDlgId, nullptr)
    {
        m_bSavePos = savePos ? 1 : 0;
        m_bSizeGrip = 1;
        AddControl(kList, SizeX | SizeY);
        AddControl(kButton, MoveY);
        AddControl(kStill, 0);
    }

protected:
    void CreateControls() override
    {
        new wxListBox(this, kList, DluRect(4, 4, 150, 60).GetPosition(), DluRect(4, 4, 150, 60).GetSize());
        new wxButton(this, kButton, "Move", DluRect(4, 70, 50, 14).GetPosition(), DluRect(4, 70, 50, 14).GetSize());
        new wxButton(this, kStill, "Stay", DluRect(60, 70, 50, 14).GetPosition(), DluRect(60, 70, 50, 14).GetSize());
        SetClientSize(ConvertDialogToPixels(wxSize(158, 90)));
    }
};

class ResizingDialogTest : public ::testing::Test {
protected:
    void SetUp() override { SetProfile(&m_profile); }
    void TearDown() override { SetProfile(nullptr); }

    void SaveRect(int left, int top, int right, int bottom)
    {
        m_profile.WriteInt(L"1234", L"left", left);
        m_profile.WriteInt(L"1234", L"top", top);
        m_profile.WriteInt(L"1234", L"right", right);
        m_profile.WriteInt(L"1234", L"bottom", bottom);
    }
    wxRect SavedRect()
    {
        const int left = m_profile.GetInt(L"1234", L"left", -1);
        const int top = m_profile.GetInt(L"1234", L"top", -1);
        return wxRect(left, top, m_profile.GetInt(L"1234", L"right", -1) - left,
                      m_profile.GetInt(L"1234", L"bottom", -1) - top);
    }
    // The template size of the test dialog (made once without a saved rectangle).
    wxSize TemplateSize()
    {
        CMemoryProfile empty;
        SetProfile(&empty);
        CTestDialog dlg(false);
        EXPECT_TRUE(dlg.Create("Test"));
        const wxSize size = dlg.GetSize();
        SetProfile(&m_profile);
        return size;
    }

    CMemoryProfile m_profile;
};

TEST_F(ResizingDialogTest, SectionIsTheDialogIdInHex)
{
    CTestDialog dlg;
    EXPECT_EQ(dlg.GetSectionName(), L"1234");
    EXPECT_EQ(dlg.m_ctlInfo.size(), 2u) << "a control without flags is not registered";
}

TEST_F(ResizingDialogTest, ControlsFollowTheSizeByTheirFlags)
{
    CTestDialog dlg;
    ASSERT_TRUE(dlg.Create("Test"));
    dlg.Move(100, 100);
    dlg.Show();
    Settle(50);
    const wxRect list = dlg.FindWindow(kList)->GetRect();
    const wxRect button = dlg.FindWindow(kButton)->GetRect();
    const wxRect still = dlg.FindWindow(kStill)->GetRect();

    dlg.SetSize(dlg.GetSize() + wxSize(40, 30));
    Settle(50);
    EXPECT_EQ(dlg.FindWindow(kList)->GetRect(), wxRect(list.x, list.y, list.width + 40, list.height + 30));
    EXPECT_EQ(dlg.FindWindow(kButton)->GetRect(), wxRect(button.x, button.y + 30, button.width, button.height));
    EXPECT_EQ(dlg.FindWindow(kStill)->GetRect(), still);

    // Back to the template size: everything where the template put it.
    dlg.SetSize(dlg.m_sizeMin);
    Settle(50);
    EXPECT_EQ(dlg.FindWindow(kList)->GetRect(), list);
    EXPECT_EQ(dlg.FindWindow(kButton)->GetRect(), button);
}

TEST_F(ResizingDialogTest, SavedRectangleComesBackAndLaysTheControlsOut)
{
    const wxSize tmpl = TemplateSize();
    SaveRect(200, 150, 200 + tmpl.x + 60, 150 + tmpl.y + 50);
    CTestDialog dlg;
    ASSERT_TRUE(dlg.Create("Test"));
    EXPECT_EQ(dlg.GetRect(), wxRect(200, 150, tmpl.x + 60, tmpl.y + 50));
    EXPECT_EQ(dlg.m_sizeMin, tmpl);
    // The controls moved by the difference to the template.
    const wxRect list = dlg.DluRect(4, 4, 150, 60);
    const wxRect button = dlg.DluRect(4, 70, 50, 14);
    EXPECT_EQ(dlg.FindWindow(kList)->GetRect(), wxRect(list.x, list.y, list.width + 60, list.height + 50));
    EXPECT_EQ(dlg.FindWindow(kButton)->GetPosition(), wxPoint(button.x, button.y + 50));
}

TEST_F(ResizingDialogTest, UnusableSavedRectangles)
{
    const wxSize tmpl = TemplateSize();
    {
        // Smaller than the template: the template's size at the saved place.
        SaveRect(120, 80, 130, 90);
        CTestDialog dlg;
        ASSERT_TRUE(dlg.Create("Test"));
        EXPECT_EQ(dlg.GetRect(), wxRect(120, 80, tmpl.x, tmpl.y));
    }
    {
        // Negative left (saved while minimised): ignored, the dialog opens centred.
        SaveRect(-32000, 80, -32000 + tmpl.x + 100, 80 + tmpl.y);
        CTestDialog dlg;
        ASSERT_TRUE(dlg.Create("Test"));
        EXPECT_GE(dlg.GetPosition().x, 0);
        EXPECT_EQ(dlg.GetSize(), tmpl);
    }
}

TEST_F(ResizingDialogTest, RectangleIsSavedWhenTheWindowGoesAndOnTheCloseBox)
{
    const wxSize tmpl = TemplateSize();
    {
        CTestDialog dlg;
        ASSERT_TRUE(dlg.Create("Test"));
        dlg.SetSize(50, 60, tmpl.x + 20, tmpl.y + 10);
    }
    EXPECT_EQ(SavedRect(), wxRect(50, 60, tmpl.x + 20, tmpl.y + 10));

    // Without m_bSavePos only the close box saves it.
    m_profile.DeleteEntry(L"1234", L"left");
    {
        CTestDialog dlg(false);
        ASSERT_TRUE(dlg.Create("Test"));
        dlg.SetSize(70, 80, tmpl.x, tmpl.y);
    }
    EXPECT_EQ(m_profile.GetInt(L"1234", L"left", -1), -1);
    {
        CTestDialog dlg(false);
        ASSERT_TRUE(dlg.Create("Test"));
        dlg.SetSize(70, 80, tmpl.x, tmpl.y);
        dlg.Show();
        Settle(30);
        wxCloseEvent close(wxEVT_CLOSE_WINDOW, dlg.GetId());
        close.SetEventObject(&dlg);
        dlg.GetEventHandler()->ProcessEvent(close);
    }
    EXPECT_EQ(SavedRect(), wxRect(70, 80, tmpl.x, tmpl.y));
}

// The size grip: dragging it grows the window, and never below the template.
TEST_F(ResizingDialogTest, GripDragsTheSizeButNotBelowTheTemplate)
{
    CTestDialog dlg(false);
    ASSERT_TRUE(dlg.Create("Test"));
    dlg.Move(100, 100);
    dlg.Show();
    Settle(50);
    const wxSize tmpl = dlg.GetSize();
    const wxRect grip = dlg.GetGripRect();
    const wxPoint start(grip.x + grip.width / 2, grip.y + grip.height / 2);
    auto mouse = [&](wxEventType type, wxPoint at, bool down) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.m_leftDown = down;
        event.SetEventObject(&dlg);
        dlg.GetEventHandler()->ProcessEvent(event);
    };
    mouse(wxEVT_MOTION, start, false);
    EXPECT_TRUE(dlg.GetCursor().IsOk()) << "the sizing cursor shows over the grip";
    mouse(wxEVT_LEFT_DOWN, start, true);
    mouse(wxEVT_MOTION, start + wxPoint(30, 20), true);
    EXPECT_EQ(dlg.GetSize(), tmpl + wxSize(30, 20));
    // The pointer moved on with the window: 30 and 20 pixels further in from there.
    mouse(wxEVT_MOTION, start - wxPoint(60, 60), true);
    EXPECT_EQ(dlg.GetSize(), tmpl);
    mouse(wxEVT_LEFT_UP, start, false);
    EXPECT_FALSE(dlg.HasCapture());
}

} // namespace
