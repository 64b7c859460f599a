// The horizontal-scroll list box on its own lines: the extent rules, the Find
// dialog's search, and the extended selection by mouse and keyboard.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/fdrepdlg.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <string>
#include <vector>

#include "controls/horizscrlistbox_ui.h"

namespace {

// Three rounds, so events posted by handlers that ran in an earlier round also run before the test
// goes on.
void Pump()
{
    for (int i = 0; i < 3; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
}

// Builds a key-down event and hands it straight to the window's handler, with no window system
// involved, so it takes effect before the call returns. The modifier flags are set on the event
// itself.
void PressKey(wxWindow* window, int code, bool ctrl = false, bool shift = false)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetControlDown(ctrl);
    event.SetShiftDown(shift);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// Like PressKey, sends a left-button press straight to the handler, at pos in the window's client
// pixels.
void LeftClick(wxWindow* window, wxPoint pos, bool ctrl = false, bool shift = false)
{
    wxMouseEvent event(wxEVT_LEFT_DOWN);
    event.m_x = pos.x;
    event.m_y = pos.y;
    event.SetControlDown(ctrl);
    event.SetShiftDown(shift);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// Lines say how wide they are: "1000 ..." measures 1000 pixels.
class CWidthList : public CHorizScrListBox {
public:
    using CHorizScrListBox::CHorizScrListBox;
    // std::stoi reads the leading number, so a line such as "1000 ..." measures 1000. A line that
    // does not begin with digits throws std::invalid_argument.
    int MeasureLine(const std::wstring& text) const override { return std::stoi(text); }
};

// One fixture serves both list classes: a 420 by 300 frame whose sizer stretches the list over the
// frame's whole client area.
template <class TList>
class ListTest : public ::testing::Test {
protected:
    // The frame is shown and laid out before Pump, so the list has its real size before any test
    // measures rows, item height or scroll range.
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "list", wxPoint(20, 20), wxSize(420, 300));
        m_list = new TList(m_frame, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_list, 1, wxEXPAND);
        m_frame->SetSizer(sizer);
        m_frame->Show();
        m_frame->Layout();
        Pump();
    }
    // Destroy only schedules the deletion, and Pump lets it run before the next test builds its
    // own frame.
    void TearDown() override
    {
        m_frame->Destroy();
        Pump();
    }
    // SyncRows runs once, after the whole batch, before any check reads rows, caret or extent.
    void AddLines(const std::vector<std::wstring>& lines)
    {
        for (const std::wstring& line : lines)
            m_list->AddString(line);
        m_list->SyncRows();
    }
    // Asks every row with GetSel and returns the selected ones in ascending order, or an empty
    // list when none is selected.
    std::vector<int> Selection() const
    {
        std::vector<int> rows;
        for (int i = 0; i < m_list->GetCount(); ++i)
            if (m_list->GetSel(i))
                rows.push_back(i);
        return rows;
    }
    // x 40 falls inside a line's text, and y lands 2 pixels below the row's top edge. For example,
    // with top index 0 and an item height of 20, row 3 gives y 62. A row past the last line gives
    // a point below the text.
    wxPoint RowPoint(int row) const
    {
        return wxPoint(40, (row - m_list->GetTopIndex()) * m_list->GetItemHeight() + 2);
    }

    wxFrame* m_frame = nullptr;
    TList* m_list = nullptr;
};

using ExtentTest = ListTest<CWidthList>;
using HorizScrListBoxTest = ListTest<CHorizScrListBox>;

TEST_F(ExtentTest, ExtentIsTheWidestLinePlusTheMargin)
{
    m_list->SetMargin(10);
    AddLines({L"1000", L"3000", L"2000"});
    EXPECT_EQ(m_list->GetHorizontalExtent(), 3010);
    EXPECT_EQ(m_list->GetScrollRange(wxHORIZONTAL), 3010);
    m_list->SetHScrollPos(500);
    ASSERT_EQ(m_list->GetHScrollPos(), 500);

    // A sideways wheel with rotation 240 and delta 120 is two notches of 3 lines each; only the
    // direction of the move is checked.
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelAxis = wxMOUSE_WHEEL_HORIZONTAL;
    wheel.m_wheelDelta = 120;
    wheel.m_wheelRotation = 240;
    wheel.m_linesPerAction = 3;
    m_list->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_GT(m_list->GetHScrollPos(), 500) << "a sideways wheel scrolls to the right";
    m_list->SetHScrollPos(500);

    EXPECT_EQ(m_list->DeleteString(0), 2) << "returns the lines left";
    EXPECT_EQ(m_list->GetHorizontalExtent(), 3010) << "a narrow line's deletion changes nothing";
    EXPECT_EQ(m_list->GetHScrollPos(), 500);

    // With the 3000 line gone, 2000 is widest, so the extent is 2010, and the position is reset to
    // 0.
    EXPECT_EQ(m_list->DeleteString(0), 1);  // the 3000 line
    EXPECT_EQ(m_list->GetHorizontalExtent(), 2010);
    EXPECT_EQ(m_list->GetHScrollPos(), 0) << "scrolled fully to the left";

    // Two lines now exist, so inserting at 5 and deleting at 7 both fail with -1 and leave the
    // extent at 2510.
    EXPECT_EQ(m_list->InsertString(0, L"2500"), 0);
    EXPECT_EQ(m_list->GetHorizontalExtent(), 2510);
    EXPECT_EQ(m_list->InsertString(5, L"9000"), -1) << "no such position";
    EXPECT_EQ(m_list->DeleteString(7), -1);
    EXPECT_EQ(m_list->GetHorizontalExtent(), 2510);

    // An empty list keeps only the margin, 10. A single line of 50 gives 60, far narrower than the
    // frame.
    m_list->ResetContent();
    EXPECT_EQ(m_list->GetHorizontalExtent(), 10);
    EXPECT_EQ(m_list->GetCount(), 0);
    EXPECT_EQ(m_list->GetItemCount(), 0u);
    AddLines({L"50"});
    EXPECT_EQ(m_list->GetHorizontalExtent(), 60);
    EXPECT_LE(m_list->GetScrollRange(wxHORIZONTAL), m_list->GetScrollThumb(wxHORIZONTAL))
        << "narrower than the window: nothing to scroll";
}

TEST_F(HorizScrListBoxTest, SearchFindsTheNextLineThatHoldsTheText)
{
    AddLines({L"x abc_y", L"abc1", L"abab", L"Hello World", L"hello"});
    struct Case {
        const char* name;
        const wchar_t* text;
        bool down, matchCase, wholeWord;
        int caret;
        int found;  // -1: none, selection unchanged
    };
    const Case cases[] = {
        {"whole word: underscore after it is a word character", L"abc", true, false, true, -1, 1},
        {"whole word: second occurrence tested as a new string", L"ab", true, false, true, 1, 2},
        {"up with no caret starts at the last line", L"hello", false, false, false, -1, 4},
        {"up from the caret", L"hello", false, false, false, 4, 3},
        {"without match case any case matches", L"WORLD", true, false, false, 0, 3},
        {"with match case it does not", L"HELLO", true, true, false, -1, -1},
        {"the caret line itself is skipped", L"world", true, false, false, 3, -1},
        {"down from the last line finds nothing", L"abc", true, false, false, 4, -1},
        {"an empty text finds nothing", L"", true, false, true, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetSel(-1, false) clears every row first, so a miss shows as a selection of row 0 alone.
        m_list->SetSel(-1, false);
        m_list->SetSel(0, true);
        m_list->SetCaretIndex(c.caret);
        bool found = m_list->Search(c.text, c.down, c.matchCase, c.wholeWord);
        EXPECT_EQ(found, c.found >= 0);
        if (c.found >= 0) {
            EXPECT_EQ(m_list->GetCaretIndex(), c.found);
            EXPECT_EQ(Selection(), std::vector<int>{c.found});
        } else {
            EXPECT_EQ(m_list->GetCaretIndex(), c.caret);
            EXPECT_EQ(Selection(), std::vector<int>{0});
        }
    }
    // With Ctrl held the selection grows.
    m_list->SetCaretIndex(-1);
    // The fifth argument adds the match to the selection. With no caret, a downward search first
    // finds row 3, and row 0 from the last case stays selected.
    EXPECT_TRUE(m_list->Search(L"hello", true, false, false, true));
    EXPECT_EQ(Selection(), (std::vector<int>{0, 3}));
}

// The steps run in order, and each depends on the caret, anchor and selection left by the one
// before.
TEST_F(HorizScrListBoxTest, MouseAndKeysSelectAsAnExtendedSelectionList)
{
    std::vector<std::wstring> lines;
    for (int i = 0; i < 12; ++i)
        lines.push_back(L"line " + std::to_wstring(i));
    AddLines(lines);
    struct Step {
        const char* name;
        std::function<void()> act;
        int caret;
        std::vector<int> selection;
    };
    // Traced: the Ctrl+click on row 2 sets the anchor, so Shift+click on row 6 selects 2 to 6 and
    // replaces {4}. Ctrl+Down moves only the caret, to 8, and Ctrl+Space then adds row 8. A plain
    // Down selects row 9 alone. Shift+Home then selects from 11 down to 0.
    const Step steps[] = {
        {"click", [&] { LeftClick(m_list, RowPoint(2)); }, 2, {2}},
        {"ctrl+click adds", [&] { LeftClick(m_list, RowPoint(4), true); }, 4, {2, 4}},
        {"ctrl+click again removes", [&] { LeftClick(m_list, RowPoint(2), true); }, 2, {4}},
        {"shift+click selects from the anchor", [&] { LeftClick(m_list, RowPoint(6), false, true); }, 6, {2, 3, 4, 5, 6}},
        {"shift+down extends", [&] { PressKey(m_list, WXK_DOWN, false, true); }, 7, {2, 3, 4, 5, 6, 7}},
        {"ctrl+down moves the caret only", [&] { PressKey(m_list, WXK_DOWN, true); }, 8, {2, 3, 4, 5, 6, 7}},
        {"ctrl+space toggles the caret line", [&] { PressKey(m_list, WXK_SPACE, true); }, 8, {2, 3, 4, 5, 6, 7, 8}},
        {"down selects one", [&] { PressKey(m_list, WXK_DOWN); }, 9, {9}},
        {"end", [&] { PressKey(m_list, WXK_END); }, 11, {11}},
        {"down at the end stays", [&] { PressKey(m_list, WXK_DOWN); }, 11, {11}},
        {"shift+home", [&] { PressKey(m_list, WXK_HOME, false, true); }, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"click below the last line changes nothing", [&] { LeftClick(m_list, RowPoint(40)); }, 0,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"up at the top selects the top line", [&] { PressKey(m_list, WXK_UP); }, 0, {0}},
        {"ctrl+A", [&] { PressKey(m_list, 'A', true); }, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    // Only counts wxEVT_LISTBOX events; how many the steps send is not checked, just that some
    // arrive.
    int events = 0;
    m_list->Bind(wxEVT_LISTBOX, [&](wxCommandEvent&) { ++events; });
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(m_list->GetCaretIndex(), step.caret);
        EXPECT_EQ(Selection(), step.selection);
    }
    EXPECT_GT(events, 0) << "the owner hears of selection changes";
    int doubleClicked = -1;
    // The double-click event carries the index of its line in GetInt.
    m_list->Bind(wxEVT_LISTBOX_DCLICK, [&](wxCommandEvent& e) { doubleClicked = e.GetInt(); });
    LeftClick(m_list, RowPoint(3));  // the first press of the double-click
    wxMouseEvent dclick(wxEVT_LEFT_DCLICK);
    dclick.m_x = RowPoint(3).x;
    dclick.m_y = RowPoint(3).y;
    m_list->GetEventHandler()->ProcessEvent(dclick);
    EXPECT_EQ(doubleClicked, 3) << "the owner hears of a double-click and its line";
    // Deleting and inserting lines keep the caret on its line.
    m_list->SetCaretIndex(5);
    m_list->InsertString(2, L"new");
    EXPECT_EQ(m_list->GetCaretIndex(), 6);
    m_list->DeleteString(0);
    EXPECT_EQ(m_list->GetCaretIndex(), 5);
    EXPECT_EQ(m_list->GetText(5), L"line 5");
}

TEST_F(HorizScrListBoxTest, F3OpensTheFindDialogWhoseRequestsSearchTheList)
{
    AddLines({L"alpha", L"beta", L"gamma", L"beta two"});
    // The first F3 creates the find dialog and the second finds it already open.
    PressKey(m_list, WXK_F3);
    wxFindReplaceDialog* dialog = m_list->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetWindowStyle() & wxFR_REPLACEDIALOG, 0) << "find-only form";
    PressKey(m_list, WXK_F3);
    EXPECT_EQ(m_list->GetFindDialog(), dialog) << "the open dialog is reused";

    // What the dialog sends when the user asks for the next match.
    wxFindDialogEvent next(wxEVT_FIND_NEXT, dialog->GetId());
    next.SetEventObject(dialog);
    next.SetFindString("BETA");
    next.SetFlags(wxFR_DOWN);
    m_list->GetEventHandler()->ProcessEvent(next);
    EXPECT_EQ(m_list->GetCaretIndex(), 1);
    EXPECT_EQ(m_list->m_strFind, L"BETA");
    EXPECT_EQ(m_list->m_bDown, 1);
    EXPECT_EQ(m_list->m_bMatchCase, 0);
    m_list->GetEventHandler()->ProcessEvent(next);
    EXPECT_EQ(m_list->GetCaretIndex(), 3);
    // No further match: the selection stays.
    m_list->GetEventHandler()->ProcessEvent(next);
    EXPECT_EQ(m_list->GetCaretIndex(), 3);
    EXPECT_TRUE(m_list->GetSel(3));

    // Repeat (57640) searches again with the stored options, here upwards.
    m_list->m_bDown = 0;
    // Repeat reuses the stored "BETA" and, with m_bDown cleared, searches up from caret 3 to row
    // 1.
    wxCommandEvent repeat(wxEVT_MENU, CHorizScrListBox::ID_EDIT_REPEAT);
    m_list->GetEventHandler()->ProcessEvent(repeat);
    EXPECT_EQ(m_list->GetCaretIndex(), 1);

    // The replace form replaces the open find-only dialog.
    wxCommandEvent replace(wxEVT_MENU, CHorizScrListBox::ID_EDIT_REPLACE);
    // The find-only dialog is replaced by one of replace form, which takes the stored search text.
    m_list->GetEventHandler()->ProcessEvent(replace);
    ASSERT_NE(m_list->GetFindDialog(), nullptr);
    EXPECT_NE(m_list->GetFindDialog()->GetWindowStyle() & wxFR_REPLACEDIALOG, 0);
    EXPECT_EQ(m_list->m_bFindOnly, 0);
    EXPECT_EQ(m_list->GetFindDialog()->GetData()->GetFindString(), "BETA") << "opens with the last search";

    // Closing clears the list's pointer to the dialog, and Pump lets the dialog's destruction run
    // before TearDown destroys the frame.
    wxFindDialogEvent close(wxEVT_FIND_CLOSE, m_list->GetFindDialog()->GetId());
    close.SetEventObject(m_list->GetFindDialog());
    m_list->GetEventHandler()->ProcessEvent(close);
    EXPECT_EQ(m_list->GetFindDialog(), nullptr);
    Pump();
}

} // namespace
