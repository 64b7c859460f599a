// The results list on screen: colours and outline drawn from the model's lines,
// folding by keyboard and margin click, the extent after adds and deletes, the
// clipboard, popup-menu updates, and that 100 000 lines cost no more to show than 100.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <functional>
#include <string>

#include "app/commandids.h"
#include "controls/readablecolour_ui.h"
#include "results/linelayout.h"
#include "results/markup.h"
#include "results/resultslist_ui.h"
#include "testclipboard.h"

namespace {

// A file line: a label, then MARK_FILE and the path. The drawing test expects the path in the file
// colour starting right where the label ends, and the clipboard test expects the marker dropped
// from the copied text.
const std::wstring kFileLine = std::wstring(L"Processing file : ") + MARK_FILE + L"C:\\Links\\Editor.lnk";
// A hit line: the value between the found marks is drawn in the found colour just after the label.
const std::wstring kHitLine =
    std::wstring(L"Target not found: ") + MARK_FOUND_BEGIN + L"C:\\Tools\\editor.exe" + MARK_FOUND_END;
// Two found segments with plain text between them, so the drawing test can check that the colour
// stops after the first segment and starts again at the second.
const std::wstring kTwoHits = std::wstring(L"Arguments: ") + MARK_FOUND_BEGIN + L"ONE" + MARK_FOUND_END +
                              L" and " + MARK_FOUND_BEGIN + L"TWO" + MARK_FOUND_END;
// Starts with MARK_FILE and has no label, so the whole line takes the file colour. The F4 test
// also treats it as a file line.
const std::wstring kSummary = std::wstring(MARK_FILE) + L"Found 2 files in 1 directories";

// Builds a file line for any path, for tests that need several different file lines.
std::wstring FileLine(const std::wstring& path) { return std::wstring(L"Processing file : ") + MARK_FILE + path; }

std::wstring HitLine(const std::wstring& value)
{
    return std::wstring(L"Target not found: ") + MARK_FOUND_BEGIN + value + MARK_FOUND_END;
}

// Runs three rounds of pending events and yields, so that events queued while handling earlier
// ones also get handled before the test goes on.
void Pump()
{
    for (int i = 0; i < 3; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
}

// Sends only a key-down event straight to the window's handler, so no focus or real keyboard is
// needed. Handlers that wait for a char event will not see it.
void PressKey(wxWindow* window, int code, bool ctrl = false, bool shift = false)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetControlDown(ctrl);
    event.SetShiftDown(shift);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// The coordinates are client coordinates of `window`. Returns whether the handler skipped the
// event, which leaves it to default processing.
bool Click(wxWindow* window, wxEventType type, wxPoint pos, bool ctrl = false)
{
    wxMouseEvent event(type);
    event.m_x = pos.x;
    event.m_y = pos.y;
    event.SetControlDown(ctrl);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
    return event.GetSkipped();
}

// The list as it paints itself, rendered into a bitmap.
wxImage Render(CSearchListBox& list)
{
    // Brings the window's rows in line with the model first, otherwise lines added since the last
    // sync would not be drawn.
    list.SyncRows();
    const wxSize size = list.GetClientSize();
    // A 24-bit bitmap gives exact RGB values, which IsBlack, IsWhite and the highlight checks
    // compare for equality.
    wxBitmap bitmap(size.x, size.y, 24);
    {
        // The scope ends the memory DC before ConvertToImage, because in wxWidgets a bitmap still
        // selected into a DC must not be used elsewhere.
        wxMemoryDC dc(bitmap);
        list.DrawRows(dc, wxRect(size));
    }
    return bitmap.ConvertToImage();
}

// Writes the image out only so a person can look at it. No assertion depends on the file, and the
// PNG handler is added only once.
void SaveShot(const wxImage& image, const char* name)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxFileName::Mkdir(QV_SCREENSHOT_DIR, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    image.SaveFile(wxString(QV_SCREENSHOT_DIR) + "/" + name, wxBITMAP_TYPE_PNG);
}

using PixelTest = std::function<bool(unsigned char r, unsigned char g, unsigned char b)>;

// Blue and red use loose thresholds because anti-aliased text has blended edge pixels. Black and
// white are exact because the outline box is drawn with solid one-pixel lines.
bool IsBlue(unsigned char r, unsigned char g, unsigned char b) { return b > 190 && r < 90 && g < 90; }
bool IsRed(unsigned char r, unsigned char g, unsigned char b) { return r > 190 && g < 90 && b < 90; }
bool IsBlack(unsigned char r, unsigned char g, unsigned char b) { return r == 0 && g == 0 && b == 0; }
bool IsWhite(unsigned char r, unsigned char g, unsigned char b) { return r == 255 && g == 255 && b == 255; }

// Columns [x0, x1) of a row band whose pixels pass `test`: first and last x, or -1.
struct CSpan {
    // Both stay -1 when no pixel passes. Count is the total of passing pixels over every row of
    // the band.
    int first = -1;
    int last = -1;
    int count = 0;
};
// Rows are [top, bottom) and columns are [x0, x1), both clamped to the image. A caller can
// therefore pass 2000 or a negative top without going out of bounds.
CSpan FindPixels(const wxImage& image, int top, int bottom, int x0, int x1, const PixelTest& test)
{
    CSpan span;
    for (int y = std::max(0, top); y < std::min(bottom, image.GetHeight()); ++y)
        for (int x = std::max(0, x0); x < std::min(x1, image.GetWidth()); ++x)
            if (test(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y))) {
                // A later row can match further left than an earlier one, so first is a minimum
                // over all rows and not just the first hit found.
                if (span.first < 0 || x < span.first)
                    span.first = x;
                span.last = std::max(span.last, x);
                ++span.count;
            }
    return span;
}

// Unlike FindPixels, there is no clamping here: x and y must lie inside the image.
bool PixelIs(const wxImage& image, int x, int y, const PixelTest& test)
{
    return test(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Each test gets a new 520x360 frame with the list filling it through a sizer.
class SearchListBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "results", wxPoint(20, 20), wxSize(520, 360));
        m_list = new CSearchListBox(m_frame, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_list, 1, wxEXPAND);
        m_frame->SetSizer(sizer);
        // Show and Layout come before Pump so that GetClientSize returns the real laid-out size in
        // the tests.
        m_frame->Show();
        m_frame->Layout();
        Pump();
    }
    void TearDown() override
    {
        // Destroy only schedules the frame's deletion. Pump gives the event loop a turn before the
        // next test builds its own frame.
        m_frame->Destroy();
        Pump();
    }
    // Outline on, metrics from the font, as the main window sets the list up.
    void SetupTree(bool bStartCollapsed = false)
    {
        // The outline must be on before SetupItemMetrics, because the outline test needs a margin
        // exactly as wide as an item is high.
        m_list->SetTree(true, bStartCollapsed);
        m_list->SetupItemMetrics();
    }
    void AddLines(std::initializer_list<std::wstring> lines)
    {
        for (const std::wstring& line : lines)
            m_list->AddString(line);
        // One SyncRows after all the adds, so the window shows every added line before the test
        // looks at it.
        m_list->SyncRows();
    }
    int TextWidth(const std::wstring& text) const
    {
        // Measures with the list's own font, so the expected x positions match the glyphs the list
        // draws.
        wxMemoryDC dc;
        dc.SetFont(m_list->GetFont());
        return dc.GetTextExtent(wxString(text)).x;
    }
    // The window's row count. It can lag behind the model's GetCount until the rows are synced, as
    // the idle test shows.
    int Rows() const { return static_cast<int>(m_list->GetItemCount()); }
    wxPoint RowPoint(int row, int x) const
    {
        // Centre of a row in client coordinates, allowing for scrolling. For example, row 3 with
        // top index 0 and an item height of 16 gives y = 3*16 + 8 = 56. A row past the last one
        // gives a point below every line.
        return wxPoint(x, (row - m_list->GetTopIndex()) * m_list->GetItemHeight() + m_list->GetItemHeight() / 2);
    }

    // Both are owned by the frame and go with it in TearDown.
    wxFrame* m_frame = nullptr;
    CSearchListBox* m_list = nullptr;
};

// ---------------------------------------------------------------- drawing

TEST_F(SearchListBoxTest, DrawsPathsInFileColourFoundTextInFoundColourAndSelectedLinesInTheSelectionsOwn)
{
    SetupTree();
    AddLines({kFileLine, kHitLine, kTwoHits, kSummary, kFileLine});
    // Rows 0 and 4 hold the same file line, so selecting only row 0 lets the test compare a
    // selected line with an unselected one.
    m_list->SetSel(0, true);  // a selected file line
    // With the top index at 0, row n covers y from n*h to (n+1)*h - 1 in the rendered image.
    const int h = m_list->GetItemHeight();
    const int margin = m_list->GetMargin();
    const int width = m_list->GetClientSize().x;
    wxImage image = Render(*m_list);
    SaveShot(image, "results_colours.png");

    // The highlight, made dark (or light) enough for the selection's own text colour.
    const wxColour highlightText = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    // The list draws the selection background as BackgroundFor(highlight text, system highlight),
    // so the test computes the same colour and compares pixels exactly.
    const CRgb highlight = BackgroundFor(ToRgb(highlightText), ToRgb(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
    auto isHighlight = [&](unsigned char r, unsigned char g, unsigned char b) { return CRgb{r, g, b} == highlight; };
    auto isHighlightText = [&](unsigned char r, unsigned char g, unsigned char b) {
        return r == highlightText.Red() && g == highlightText.Green() && b == highlightText.Blue();
    };
    // Where the label's text ends after the margin, which is where the path is expected to begin.
    const int labelEnd = margin + TextWidth(L"Processing file : ");
    {
        // Row 4 is the unselected copy of the file line.
        CSpan blue = FindPixels(image, 4 * h, 5 * h, 0, width, IsBlue);
        ASSERT_GT(blue.count, 20) << "the path is drawn in the file colour";
        EXPECT_GE(blue.first, labelEnd - 1) << "the label is not";
        // Together with the line above, this allows 1 pixel before and 3 pixels after labelEnd for
        // glyph side bearings.
        EXPECT_LE(blue.first, labelEnd + 3) << "the path follows the label directly";
        EXPECT_EQ(FindPixels(image, 4 * h, 5 * h, 0, width, IsRed).count, 0);
    }
    // On the selected line the path takes the selection's text colour: blue on the
    // highlight could not be read.
    EXPECT_EQ(FindPixels(image, 0, h, 0, width, IsBlue).count, 0);
    // Starting the band 3 pixels past labelEnd keeps the check to the path and off the label.
    EXPECT_GT(FindPixels(image, 0, h, labelEnd + 3, width, isHighlightText).count, 20);
    // Row 0 needs more than 100 background pixels, far more than stray text pixels could give.
    EXPECT_GT(FindPixels(image, 0, h, 0, width, isHighlight).count, 100) << "row 0 shows as selected";
    EXPECT_EQ(FindPixels(image, 4 * h, 5 * h, 0, width, isHighlight).count, 0);

    // Hit line: label, a one-pixel gap, the value in the found colour.
    CSpan red = FindPixels(image, h, 2 * h, 0, width, IsRed);
    // More than 20 red pixels rules out stray anti-aliased pixels.
    ASSERT_GT(red.count, 20);
    EXPECT_GE(red.first, margin + TextWidth(L"Target not found: "));
    EXPECT_EQ(FindPixels(image, h, 2 * h, 0, width, IsBlue).count, 0);

    // Two found segments: the text between them is in the normal colour.
    const int oneStart = margin + TextWidth(L"Arguments: ") + 1;
    // Each found segment starts one pixel after the text before it, as in oneStart. For example,
    // margin 16, label 70, "ONE" 30 and " and " 35 give oneStart 87, andStart 118 and twoStart
    // 153.
    const int andStart = oneStart + TextWidth(L"ONE") + 1;
    const int twoStart = andStart + TextWidth(L" and ");
    EXPECT_GT(FindPixels(image, 2 * h, 3 * h, oneStart, andStart, IsRed).count, 5);
    // Leaves one pixel of slack at both ends of the " and " text, where neighbouring red glyphs
    // might reach.
    EXPECT_EQ(FindPixels(image, 2 * h, 3 * h, andStart + 1, twoStart - 1, IsRed).count, 0);
    EXPECT_GT(FindPixels(image, 2 * h, 3 * h, twoStart, width, IsRed).count, 5);

    // The summary line is all file colour and has no outline box.
    CSpan summary = FindPixels(image, 3 * h, 4 * h, 0, width, IsBlue);
    EXPECT_GT(summary.count, 20);
    // The summary's blue begins at the margin, within 3 pixels, because there is no label in front
    // of it.
    EXPECT_LE(summary.first, margin + 3);
    EXPECT_EQ(FindPixels(image, 3 * h, 4 * h, 0, margin, IsBlack).count, 0) << "no box on the summary line";
}

TEST_F(SearchListBoxTest, OutlineBoxSignsAndConnectorsFollowTheGeometry)
{
    SetupTree();
    AddLines({kFileLine, kHitLine, kHitLine, kSummary});
    const int h = m_list->GetItemHeight();
    const int margin = m_list->GetMargin();
    ASSERT_EQ(margin, h) << "the margin is a square as wide as an item is high";
    // The box's horizontal extent inside the margin: m_nLeft is included and m_nRight is not, as
    // the right-edge check below shows.
    const COutlineBox box = OutlineBoxFor(margin);
    const int side = box.m_nRight - box.m_nLeft;
    ASSERT_EQ(side % 2, 1) << "an odd side gives the sign a centre pixel";
    const int cx = box.Centre();
    // The box sits as far below the row's top as it sits right of the margin's left edge. For
    // example, m_nLeft 3 and m_nRight 12 give side 9, boxTop 4 and middle 8.
    const int boxTop = 1 + box.m_nLeft;  // row 0: t = 1
    const int middle = boxTop + side / 2;

    wxImage open = Render(*m_list);
    SaveShot(open, "results_outline_open.png");
    // Checks both corners and the pixel just past the right edge, which pins the box's size to
    // exactly side by side pixels.
    EXPECT_TRUE(PixelIs(open, box.m_nLeft, boxTop, IsBlack)) << "top-left corner";
    EXPECT_TRUE(PixelIs(open, box.m_nRight - 1, boxTop + side - 1, IsBlack)) << "bottom-right corner";
    EXPECT_TRUE(PixelIs(open, box.m_nRight, boxTop + 1, IsWhite)) << "right edge exclusive";
    EXPECT_TRUE(PixelIs(open, box.m_nLeft + 1, boxTop + 1, IsWhite)) << "white inside";
    EXPECT_TRUE(PixelIs(open, cx - 1, middle, IsBlack)) << "minus sign";
    EXPECT_TRUE(PixelIs(open, cx, boxTop + 2, IsWhite)) << "no plus while unfolded";
    // The box's bottom edge is at boxTop + side - 1, so this pixel lies below the box, on the line
    // leading down to the hits.
    EXPECT_TRUE(PixelIs(open, cx, boxTop + side + 1, IsBlack)) << "line down from an unfolded box";
    // Row 1 (a hit line followed by a hit line): connector through the whole row.
    const int t1 = h + 1;
    const int middle1 = t1 + h / 2;  // t + (b - t) / 2 with b = T + h + 1
    // The connector is black at the first and last pixel of row 1, so it runs the full height of
    // the row.
    EXPECT_TRUE(PixelIs(open, cx, h, IsBlack));
    EXPECT_TRUE(PixelIs(open, cx, 2 * h - 1, IsBlack));
    // The horizontal branch on row 1 reaches margin - 2 but not margin - 1.
    EXPECT_TRUE(PixelIs(open, margin - 2, middle1, IsBlack)) << "branch to the margin's edge";
    EXPECT_FALSE(PixelIs(open, margin - 1, middle1, IsBlack)) << "ends one short of it";
    // Row 2 (the last hit line before a file line): the connector stops at the middle.
    const int middle2 = 2 * h + 1 + h / 2;
    // On row 2 the connector is present just above the middle and absent just below it.
    EXPECT_TRUE(PixelIs(open, cx, middle2 - 1, IsBlack));
    EXPECT_FALSE(PixelIs(open, cx, middle2 + 1, IsBlack));

    // Folding the first file line. Collapse returns 1 here.
    ASSERT_EQ(m_list->Collapse(0), 1);
    wxImage folded = Render(*m_list);
    SaveShot(folded, "results_outline_folded.png");
    // When folded, the box shows a vertical bar (plus), keeps its horizontal bar and loses the
    // line down.
    EXPECT_TRUE(PixelIs(folded, cx, boxTop + 2, IsBlack)) << "plus sign";
    EXPECT_TRUE(PixelIs(folded, cx - 1, middle, IsBlack));
    EXPECT_FALSE(PixelIs(folded, cx, boxTop + side + 1, IsBlack)) << "no line down from a folded box";
}

TEST_F(SearchListBoxTest, ScrolledTextStaysOutOfTheOutlineMargin)
{
    SetupTree();
    // A 200-character path makes the line wider than the window, so there is room to scroll.
    AddLines({FileLine(L"C:\\" + std::wstring(200, L'x') + L".lnk"), kHitLine});
    const int margin = m_list->GetMargin();
    wxImage before = Render(*m_list);
    // 200 is kept as the scroll position, which shows the extent is wider than the view.
    m_list->SetHScrollPos(200);
    ASSERT_EQ(m_list->GetHScrollPos(), 200);
    wxImage after = Render(*m_list);
    SaveShot(after, "results_scrolled.png");
    const int h = m_list->GetItemHeight();
    // The path's blue moved left with the scroll, but not into the margin.
    EXPECT_LT(FindPixels(after, 0, h, 0, 2000, IsBlue).first, FindPixels(before, 0, h, 0, 2000, IsBlue).first);
    EXPECT_GE(FindPixels(after, 0, h, 0, 2000, IsBlue).first, margin);
    // More than 4 black pixels in the margin means the box did not scroll with the text.
    EXPECT_GT(FindPixels(after, 0, h, 0, margin, IsBlack).count, 4) << "the box stays where it was";
}

// ---------------------------------------------------------------- folding

TEST_F(SearchListBoxTest, KeysFoldAndUnfoldAndTheWindowFollows)
{
    SetupTree();
    // Rows: a.lnk, hits 1 and 2, b.lnk, hit 3, then the summary.
    AddLines({FileLine(L"C:\\a.lnk"), HitLine(L"1"), HitLine(L"2"), FileLine(L"C:\\b.lnk"), HitLine(L"3"), kSummary});
    struct Case {
        const char* name;
        int key;
        bool ctrl;
        int caret;  // before the key
        int rows;   // rows after it
        bool caretFolded;
    };
    // The cases run in order, and each starts from the state the previous one left. For example,
    // Space on a.lnk hides its two hits (6 rows to 4), and Ctrl+Space folds everything down to
    // a.lnk, b.lnk and the summary (3 rows).
    const Case cases[] = {
        {"Space folds the caret's file line", WXK_SPACE, false, 0, 4, true},
        {"Space again unfolds it", WXK_SPACE, false, 0, 6, false},
        {"Ctrl+Space on an unfolded line folds all", WXK_SPACE, true, 0, 3, true},
        {"Ctrl+Space on a folded line unfolds all", WXK_SPACE, true, 0, 6, false},
        {"numpad minus folds the caret's line", WXK_NUMPAD_SUBTRACT, false, 3, 5, true},
        {"numpad plus unfolds it", WXK_NUMPAD_ADD, false, 3, 6, false},
        {"Ctrl+numpad minus folds all", WXK_NUMPAD_SUBTRACT, true, 0, 3, true},
        {"Ctrl+numpad plus unfolds all", WXK_NUMPAD_ADD, true, 0, 6, false},
        {"numpad minus on a hit line does nothing", WXK_NUMPAD_SUBTRACT, false, 1, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_list->SetCaretIndex(c.caret);
        PressKey(m_list, c.key, c.ctrl);
        // GetCount is the model's count of visible rows, and Rows() is the window's. They must
        // agree after every key.
        EXPECT_EQ(m_list->GetCount(), c.rows);
        EXPECT_EQ(Rows(), c.rows) << "the window shows the model's rows";
        EXPECT_EQ(m_list->GetModel().IsFolded(m_list->GetCaretIndex()), c.caretFolded);
    }
    // Rows drawn after folding come from the model's current rows.
    m_list->SetCaretIndex(0);
    PressKey(m_list, WXK_SPACE);
    ASSERT_EQ(Rows(), 4);
    wxImage image = Render(*m_list);
    const int h = m_list->GetItemHeight();
    // Blue on row 1 and no red shows the drawing reads the current rows and not the rows from
    // before the fold.
    EXPECT_GT(FindPixels(image, h, 2 * h, 0, image.GetWidth(), IsBlue).count, 0) << "row 1 is now b.lnk";
    EXPECT_EQ(FindPixels(image, h, 2 * h, 0, image.GetWidth(), IsRed).count, 0);
}

TEST_F(SearchListBoxTest, F4AndF5JumpBetweenFileLinesAndScrollThemIntoView)
{
    // 300 groups of a file line and 3 hits, with file lines at multiples of 4 (0 to 1196), then
    // the summary at 1200. Outline mode is off in this test.
    for (int i = 0; i < 300; ++i) {
        m_list->AddString(FileLine(L"C:\\" + std::to_wstring(i) + L".lnk"));
        for (int j = 0; j < 3; ++j)
            m_list->AddString(HitLine(std::to_wstring(j)));
    }
    m_list->AddString(kSummary);
    m_list->SyncRows();
    m_list->SetCaretIndex(1196);
    // A second selection set before the jump lets the test check that F4 leaves only its target
    // selected.
    m_list->SetSel(5, true);
    PressKey(m_list, WXK_F4);
    EXPECT_EQ(m_list->GetCaretIndex(), 1200) << "the summary line counts as a file line";
    EXPECT_EQ(m_list->GetSelCount(), 1);
    EXPECT_TRUE(m_list->GetSel(1200));
    // With 1201 rows, row 1200 is far below the first screenful, so this checks that F4 scrolled.
    EXPECT_TRUE(m_list->IsRowVisible(1200));
    PressKey(m_list, WXK_F4);
    EXPECT_EQ(m_list->GetCaretIndex(), 1200) << "nothing after the last file line";
    PressKey(m_list, WXK_HOME);
    PressKey(m_list, WXK_F4);
    // From row 0, the next file line is row 4.
    EXPECT_EQ(m_list->GetCaretIndex(), 4);
    m_list->SetCaretIndex(2);
    PressKey(m_list, WXK_F5);
    // F5 goes back from the hit on row 2 to its file line on row 0.
    EXPECT_EQ(m_list->GetCaretIndex(), 0);
    EXPECT_TRUE(m_list->IsRowVisible(0));
}

TEST_F(SearchListBoxTest, AClickInTheMarginTogglesTheLineUnderItAndAClickBesideItOnlySelects)
{
    SetupTree();
    AddLines({FileLine(L"C:\\a.lnk"), HitLine(L"1"), HitLine(L"2"), FileLine(L"C:\\b.lnk"), HitLine(L"3")});
    const int margin = m_list->GetMargin();
    // 30 pixels right of the margin, outside the outline box.
    Click(m_list, wxEVT_LEFT_DOWN, RowPoint(3, margin + 30));
    EXPECT_EQ(Rows(), 5) << "beside the margin: selects only";
    EXPECT_EQ(m_list->GetCaretIndex(), 3);
    EXPECT_TRUE(m_list->GetSel(3));

    // Inside the margin on row 0, which toggles a.lnk. It folds to 3 rows (a.lnk, b.lnk, hit 3),
    // and the selection moves to row 0.
    Click(m_list, wxEVT_LEFT_DOWN, RowPoint(0, margin / 2));
    EXPECT_EQ(Rows(), 3) << "a.lnk folded";
    EXPECT_TRUE(m_list->GetModel().IsFolded(0));
    EXPECT_TRUE(m_list->GetSel(0));
    EXPECT_FALSE(m_list->GetSel(3));

    // Below the last line nothing is under the pointer: the caret's line (b.lnk, now
    // row 1) must not fold.
    Click(m_list, wxEVT_LEFT_DOWN, RowPoint(1, margin / 2));
    EXPECT_TRUE(m_list->GetModel().IsFolded(1));
    Click(m_list, wxEVT_LEFT_DOWN, RowPoint(1, margin / 2));
    ASSERT_FALSE(m_list->GetModel().IsFolded(1));
    // Row 10 is past the 3 rows. The row count staying at 3 shows that nothing was toggled.
    Click(m_list, wxEVT_LEFT_DOWN, RowPoint(10, margin / 2));
    EXPECT_FALSE(m_list->GetModel().IsFolded(1));
    EXPECT_EQ(Rows(), 3);
}

TEST_F(SearchListBoxTest, StartCollapsedShowsOneRowPerFile)
{
    SetupTree(true);
    // Five lines with a single file line show as three rows while collapsed, and Expand(0) brings
    // back all five.
    AddLines({FileLine(L"C:\\a.lnk"), HitLine(L"1"), HitLine(L"2"), L"plain", HitLine(L"3")});
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(m_list->Expand(0), 1);
    EXPECT_EQ(Rows(), 5);
}

// ---------------------------------------------------------------- extent

TEST_F(SearchListBoxTest, HorizontalExtentFollowsTheWidestLineAfterAddsAndDeletes)
{
    SetupTree();
    const int margin = m_list->GetMargin();
    const std::wstring narrow = FileLine(L"C:\\a.lnk");
    const std::wstring wide = FileLine(L"C:\\" + std::wstring(120, L'w') + L".lnk");
    const std::wstring wider = HitLine(std::wstring(160, L'W'));
    AddLines({narrow, wide});
    // The extent is the widest line's MeasureLine plus the margin, which the text is drawn after.
    EXPECT_EQ(m_list->GetHorizontalExtent(), m_list->MeasureLine(wide) + margin);
    m_list->AddString(wider);
    m_list->AddString(narrow);
    // The widest line goes in at index 2 and the narrow line at index 3, the indices the deletes
    // below use.
    m_list->SyncRows();
    const int widest = m_list->MeasureLine(wider) + margin;
    EXPECT_EQ(m_list->GetHorizontalExtent(), widest);
    // The extent must be wider than the window, or the scroll range and scroll position checks
    // would prove nothing.
    ASSERT_GT(widest, m_list->GetClientSize().x);
    EXPECT_EQ(m_list->GetScrollRange(wxHORIZONTAL), widest) << "the scroll bar covers the extent";
    // The measure is a fast estimate: it must not fall short of the drawn width.
    EXPECT_GE(m_list->MeasureLine(wide), TextWidth(L"Processing file : C:\\" + std::wstring(120, L'w') + L".lnk"));

    // Deleting lines is checked both for the extent and for the scroll position set here.
    m_list->SetHScrollPos(100);
    m_list->DeleteString(3);  // narrow
    EXPECT_EQ(m_list->GetHorizontalExtent(), widest);
    EXPECT_EQ(m_list->GetHScrollPos(), 100) << "deleting a narrow line changes nothing";
    // Without its widest line, the extent shrinks back to the wide file line's.
    m_list->DeleteString(2);  // the widest
    EXPECT_EQ(m_list->GetHorizontalExtent(), m_list->MeasureLine(wide) + margin);
    EXPECT_EQ(m_list->GetHScrollPos(), 0) << "scrolled fully to the left";
    m_list->ResetContent();
    // Even an empty list keeps the margin in its extent.
    EXPECT_EQ(m_list->GetHorizontalExtent(), margin);
    EXPECT_EQ(Rows(), 0);
}

TEST_F(SearchListBoxTest, LinesAddedBelowTheWindowReachItWhenIdle)
{
    // Adds through the model directly, without the list's AddString or SyncRows.
    for (int i = 0; i < 5000; ++i)
        m_list->GetModel().AddString(HitLine(std::to_wstring(i)));
    EXPECT_EQ(m_list->GetCount(), 5000);
    // The first screenful is shown at once; the rest follow when the list is idle.
    EXPECT_GE(Rows(), m_list->GetClientSize().y / m_list->GetItemHeight());
    Pump();
    // Pump alone is not enough here: the idle event sent by ProcessIdle brings in the rest of the
    // rows.
    wxTheApp->ProcessIdle();
    EXPECT_EQ(Rows(), 5000);
}

// ---------------------------------------------------------------- virtual

// Counts the rows drawn.
class CCountingList : public CSearchListBox {
public:
    using CSearchListBox::CSearchListBox;
    // Mutable because DrawItemContent is const. It counts every row drawn across all DrawRows
    // calls.
    mutable int m_nDrawn = 0;

protected:
    void DrawItemContent(wxDC& dc, const wxRect& rect, int index, bool bSelected) const override
    {
        ++m_nDrawn;
        CSearchListBox::DrawItemContent(dc, rect, index, bSelected);
    }
};

TEST_F(SearchListBoxTest, HundredThousandLinesScrollAndSelectLikeAHundred)
{
    using Clock = std::chrono::steady_clock;
    struct Result {
        int drawn = 0;
        // bound is filled in as 22 draws times perDraw, as computed in run.
        int bound = 0;  // every draw showing a full window of rows
        double seconds = 0;
    };
    // Builds a new 500x300 list on the fixture's frame for each size and destroys it before
    // returning, so the two runs do not share state.
    auto run = [&](int lines) {
        auto* list = new CCountingList(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(500, 300));
        list->SetTree(true, false);
        list->SetupItemMetrics();
        for (int i = 0; i < lines; ++i)
            list->GetModel().AddString(i % 4 == 0 ? FileLine(L"C:\\" + std::to_wstring(i) + L".lnk")
                                                  : HitLine(std::to_wstring(i)));
        list->SyncRows();
        EXPECT_EQ(static_cast<int>(list->GetItemCount()), lines);
        const wxSize size = list->GetClientSize();
        // One bitmap and DC are reused for every draw, so the timing measures the list's work and
        // not bitmap allocation.
        wxBitmap bitmap(size.x, size.y, 24);
        wxMemoryDC dc(bitmap);
        list->m_nDrawn = 0;
        const auto start = Clock::now();
        // Each step pages down, extends the selection with Shift+Down, Ctrl+clicks a row and
        // draws: 20 draws in total.
        for (int step = 0; step < 20; ++step) {
            PressKey(list, WXK_PAGEDOWN);
            PressKey(list, WXK_DOWN, false, true);
            Click(list, wxEVT_LEFT_DOWN, wxPoint(200, 30), true);
            list->DrawRows(dc, wxRect(size));
        }
        // End then Shift+Home selects every line, which is the costliest selection change in the
        // large list.
        PressKey(list, WXK_END);
        PressKey(list, WXK_HOME, false, true);  // Shift+Home: everything selected
        list->DrawRows(dc, wxRect(size));
        PressKey(list, 'A', true);
        // Ctrl+A and then a plain Up. The check below expects this to leave exactly one line
        // selected.
        PressKey(list, WXK_UP);
        list->DrawRows(dc, wxRect(size));
        // Rows that fit, plus 2 for partly visible rows at the top and bottom. For example, 300
        // pixels of 16-pixel items give 18 + 2 = 20 rows per draw, so the bound is 22 * 20 = 440.
        const int perDraw = size.y / list->GetItemHeight() + 2;
        // 22 draws: 20 from the loop and 2 after it.
        Result result{list->m_nDrawn, 22 * perDraw, std::chrono::duration<double>(Clock::now() - start).count()};
        EXPECT_EQ(list->GetSelCount(), 1);
        // Releases the bitmap from the DC before the list is destroyed.
        dc.SelectObject(wxNullBitmap);
        list->Destroy();
        return result;
    };
    const Result small = run(100);
    const Result large = run(100000);
    EXPECT_LE(small.drawn, small.bound);
    // The same draw bound for 100 lines and 100 000 lines shows the drawing cost does not grow
    // with the line count.
    EXPECT_LE(large.drawn, large.bound) << "only the visible rows are drawn";
    // Generous: the whole-list passes of a selection change are byte fills.
    EXPECT_LT(large.seconds, small.seconds * 4 + 0.25) << small.seconds << " s vs " << large.seconds << " s";
}

// ---------------------------------------------------------------- clipboard and menus

using guitest::ClipboardText;
using guitest::SetClipboard;

TEST_F(SearchListBoxTest, CtrlCCopiesTheSelectedLinesInPlainForm)
{
    // The clipboard gets a known value first, so the empty-list case can show that Ctrl+C left it
    // untouched.
    SetClipboard("before");
    PressKey(m_list, 'C', true);
    EXPECT_EQ(ClipboardText(), L"before") << "an empty list leaves the clipboard alone";

    AddLines({kFileLine, kHitLine, L"plain", kSummary});
    m_list->SetSel(0, true);
    m_list->SetSel(1, true);
    PressKey(m_list, 'C', true);
    // Markers are stripped, and each copied line ends in CR LF, the last line included.
    EXPECT_EQ(ClipboardText(), L"Processing file : C:\\Links\\Editor.lnk\r\nTarget not found: C:\\Tools\\editor.exe\r\n");
    PressKey(m_list, 'C');
    // Index -1 deselects every line.
    m_list->SetSel(-1, false);
    m_list->CopyToClipboard();
    // With nothing selected, CopyToClipboard copies every line of the list.
    EXPECT_EQ(ClipboardText(), L"Processing file : C:\\Links\\Editor.lnk\r\nTarget not found: C:\\Tools\\editor.exe\r\n"
                               L"plain\r\nFound 2 files in 1 directories\r\n");
}

TEST_F(SearchListBoxTest, PopupItemsAreUpdatedThroughTheParentsHandlers)
{
    constexpr int kCopyId = WxCommandId(40002), kEditId = WxCommandId(40021), kResolveId = WxCommandId(40006);
    constexpr int kSubFirstId = WxCommandId(40030), kSubSilentId = WxCommandId(40031);
    constexpr int kCloseId = WxCommandId(0xF060);  // a framework command
    // The frame answers only Copy (enable), Edit (disable) and the first item of Sub A (disable).
    // Resolve, Close and Sub B's item get no handler.
    m_frame->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, kCopyId);
    m_frame->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(false); }, kEditId);
    m_frame->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(false); }, kSubFirstId);
    wxMenu menu;
    menu.Append(kCopyId, "Copy");
    menu.Append(kEditId, "Edit");
    menu.AppendSeparator();
    menu.Append(kResolveId, "Resolve (nobody answers)");
    menu.Append(kCloseId, "Close (framework command)");
    auto* answered = new wxMenu;
    answered->Append(kSubFirstId, "first item disabled");
    auto* silent = new wxMenu;
    silent->Append(kSubSilentId, "first item unanswered");
    menu.AppendSubMenu(answered, "Sub A");
    menu.AppendSubMenu(silent, "Sub B");
    // Starts every item opposite to the expected result: Copy disabled and the rest enabled.
    // Positions are 0 Copy, 1 Edit, 2 separator, 3 Resolve, 4 Close, 5 Sub A, 6 Sub B.
    for (std::size_t i = 0; i < menu.GetMenuItemCount(); ++i)
        if (!menu.FindItemByPosition(i)->IsSeparator())
            menu.FindItemByPosition(i)->Enable(i != 0);

    m_list->UpdateMenuItems(menu);
    EXPECT_TRUE(menu.IsEnabled(kCopyId));
    EXPECT_FALSE(menu.IsEnabled(kEditId));
    // Resolve has no handler, and the list disables it.
    EXPECT_FALSE(menu.IsEnabled(kResolveId));
    // Close has no handler either, but as a framework command it stays enabled.
    EXPECT_TRUE(menu.IsEnabled(kCloseId));
    EXPECT_FALSE(menu.FindItemByPosition(5)->IsEnabled()) << "a submenu follows its first item";
    EXPECT_TRUE(menu.FindItemByPosition(6)->IsEnabled()) << "and is not disabled for want of a handler";
}

// ---------------------------------------------------------------- on screen

// Waits until `done` holds, pumping events; false after `seconds`.
bool WaitFor(const std::function<bool()>& done, double seconds = 3.0)
{
    // Polls every 10 ms, yielding to the event loop between checks, and returns false once the
    // deadline passes.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    return true;
}

TEST_F(SearchListBoxTest, SimulatedClicksAndKeysOnTheShownWindow)
{
    SetupTree();
    AddLines({FileLine(L"C:\\a.lnk"), HitLine(L"1"), HitLine(L"2"), FileLine(L"C:\\b.lnk"), HitLine(L"3"), kSummary});
    m_frame->Move(40, 40);
    m_frame->Raise();
    // Waits until the list is actually shown on screen, because the simulated input goes to screen
    // positions.
    ASSERT_TRUE(WaitFor([&] { return m_list->IsShownOnScreen(); }));
    Pump();
    // Without a window manager nobody gives the frame the keyboard focus.
    const bool focused = wxFileName::FileExists("/usr/bin/xdotool") &&
                         wxExecute("/usr/bin/xdotool search --name ^results$ windowfocus --sync", wxEXEC_SYNC) == 0;
    wxUIActionSimulator sim;
    const int margin = m_list->GetMargin();
    // A real click inside the margin on row 0 folds a.lnk: 6 rows become 4.
    sim.MouseMove(m_list->ClientToScreen(RowPoint(0, margin / 2)));
    sim.MouseClick();
    EXPECT_TRUE(WaitFor([&] { return Rows() == 4; })) << "the margin click folded a.lnk";
    // Beside the margin on row 1, which is b.lnk after the fold. This only moves the caret there.
    sim.MouseMove(m_list->ClientToScreen(RowPoint(1, margin + 40)));
    sim.MouseClick();
    ASSERT_TRUE(WaitFor([&] { return m_list->GetCaretIndex() == 1; }));
    sim.Char(WXK_SPACE);
    // Space folds b.lnk, which leaves a.lnk, b.lnk and the summary.
    EXPECT_TRUE(WaitFor([&] { return Rows() == 3; })) << "Space folded b.lnk";
    sim.Char('a', wxMOD_CONTROL);
    EXPECT_TRUE(WaitFor([&] { return m_list->GetSelCount() == 3; })) << "Ctrl+A";
    // The focus rectangle shows only while the list has the focus.
    m_list->SetFocus();
    // hasFocus is true only if focusing the frame worked and the focus reached the list within 2
    // seconds.
    const bool hasFocus = focused && WaitFor([&] { return wxWindow::FindFocus() == m_list; }, 2.0);
    // Forces a repaint, so the grabbed screen shows the selection and focus state.
    m_list->Refresh();
    m_list->Update();
    Pump();

    // What the screen shows: the frame where Move() put it (no window manager).
    const wxString shot = wxString(QV_SCREENSHOT_DIR) + "/results_screen.png";
    wxFileName::Mkdir(QV_SCREENSHOT_DIR, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // The screen checks run only when the grabber exists and succeeds. Otherwise they are skipped
    // without failing.
    if (wxFileName::FileExists("/usr/bin/import") &&
        wxExecute("/usr/bin/import -window root \"" + shot + "\"", wxEXEC_SYNC | wxEXEC_NOEVENTS) == 0) {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        wxImage screen(shot, wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(screen.IsOk());
        // The list's client area in screen coordinates, for cutting its rows out of the
        // full-screen grab.
        const wxPoint origin = m_list->ClientToScreen(wxPoint(0, 0));
        const int h = m_list->GetItemHeight();
        const wxRect area(origin, m_list->GetClientSize());
        // All three rows are selected: file paths take the selection's text colour.
        CSpan blue = FindPixels(screen, area.y, area.y + 3 * h, area.x, area.GetRight(), IsBlue);
        EXPECT_EQ(blue.count, 0);
        // The caret's line (row 1) carries the dotted focus rectangle in the highlight
        // text colour, along its top edge from the margin to the right.
        const int dotsRow = area.y + h + 1;
        // Starting 200 pixels right of the margin keeps the short text of the row out of the
        // count.
        CSpan dots = FindPixels(screen, dotsRow, dotsRow + 1, area.x + margin + 200, area.GetRight(), IsWhite);
        if (hasFocus) {
            // Dots light about every other pixel, so roughly half the width must be white, less 4.
            // For example, width 500 and margin 16 give (500 - 16 - 200) / 2 - 4 = 138.
            EXPECT_GT(dots.count, (area.width - margin - 200) / 2 - 4);
        }
    }
}

} // namespace
