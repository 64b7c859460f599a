#include "controls/horizscrlistbox_ui.h"

#include <wx/dcbuffer.h>
#include <wx/evtloop.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdint>
#include <cwctype>

#include "controls/readablecolour_ui.h"

namespace {

// While lines pour in below the visible rows, the window's row count and scroll bars
// follow at this pace instead of once per line.  With a new row count the toolkit
// repaints the whole window along with its scroll bar: at a faster pace a run that
// reports a million lines spends most of the turns it gives the event loop painting.
constexpr std::chrono::milliseconds kSyncInterval(250);

constexpr int kDefaultTabChars = 8;

// Word characters of the whole-word search: "_" and the letters of the C library's
// single-byte classification in the "C" locale, which knows no letters above 127.
bool IsWordChar(wchar_t ch)
{
    return ch == L'_' || (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z');
}

std::wstring Upper(std::wstring text)
{
    for (wchar_t& ch : text)
        ch = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(ch)));
    return text;
}

// Whether `needle` occurs in `line`; with bWholeWord only where no word character
// touches it.  A rejected occurrence is skipped whole: the search goes on in the text
// after it, as a string of its own.
bool LineMatches(std::wstring line, const std::wstring& needle, bool bWholeWord)
{
    for (;;) {
        std::size_t pos = line.find(needle);
        if (pos == std::wstring::npos)
            return false;
        if (!bWholeWord)
            return true;
        std::size_t end = pos + needle.size();
        bool freeBefore = pos == 0 || !IsWordChar(line[pos - 1]);
        bool freeAfter = end >= line.size() || !IsWordChar(line[end]);
        if (freeBefore && freeAfter)
            return true;
        line.erase(0, end);
    }
}

} // namespace

CHorizScrListBox::CHorizScrListBox() { Init(); }

CHorizScrListBox::CHorizScrListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style, const wxString& name)
{
    Init();
    Create(parent, id, pos, size, style, name);
}

void CHorizScrListBox::Init()
{
    m_lastSync = std::chrono::steady_clock::now();
}

bool CHorizScrListBox::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                              long style, const wxString& name)
{
    // No wxLB_MULTIPLE: the selection lives with the lines (this class's or a derived
    // class's storage), so the framework keeps no second copy of it to go stale.
    style &= ~(wxLB_MULTIPLE | wxLB_EXTENDED);
    if (!wxVListBox::Create(parent, id, pos, size, style | wxHSCROLL, name))
        return false;
    ResetCharWidths();
    m_nItemHeight = GetCharHeight() + 2;
    m_nClientHeight = GetClientSize().y;
    BindEvents();
    return true;
}

CHorizScrListBox::~CHorizScrListBox()
{
    // The dialog reads m_findData, which goes before the framework deletes children.
    delete m_pFindDlg;
    m_pFindDlg = nullptr;
}

void CHorizScrListBox::BindEvents()
{
    Bind(wxEVT_PAINT, &CHorizScrListBox::OnPaint, this);
    Bind(wxEVT_KEY_DOWN, &CHorizScrListBox::OnKeyDown, this);
    Bind(wxEVT_LEFT_DOWN, &CHorizScrListBox::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CHorizScrListBox::OnLeftDClick, this);
    Bind(wxEVT_RIGHT_DOWN, &CHorizScrListBox::OnRightDown, this);
    Bind(wxEVT_SET_FOCUS, &CHorizScrListBox::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CHorizScrListBox::OnFocus, this);
    Bind(wxEVT_SIZE, &CHorizScrListBox::OnSize, this);
    Bind(wxEVT_IDLE, &CHorizScrListBox::OnIdle, this);
    Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& event) {
        SyncRows();
        if (event.GetWheelAxis() != wxMOUSE_WHEEL_HORIZONTAL || event.GetWheelDelta() == 0) {
            event.Skip();
            return;
        }
        // Sideways on a touchpad or tilt wheel: a few characters per notch.
        const int notches = event.GetWheelRotation() / event.GetWheelDelta();
        SetHScrollPos(m_nHScrollPos + notches * event.GetLinesPerAction() * std::max(1, m_nAvgCharWidth));
    });
    Bind(wxEVT_SCROLLWIN_TOP, &CHorizScrListBox::OnScrollWin, this);
    Bind(wxEVT_SCROLLWIN_BOTTOM, &CHorizScrListBox::OnScrollWin, this);
    Bind(wxEVT_SCROLLWIN_LINEUP, &CHorizScrListBox::OnScrollWin, this);
    Bind(wxEVT_SCROLLWIN_LINEDOWN, &CHorizScrListBox::OnScrollWin, this);
    Bind(wxEVT_SCROLLWIN_PAGEUP, &CHorizScrListBox::OnScrollWin, this);
    Bind(wxEVT_SCROLLWIN_PAGEDOWN, &CHorizScrListBox::OnScrollWin, this);
    Bind(wxEVT_SCROLLWIN_THUMBTRACK, &CHorizScrListBox::OnScrollWin, this);
    Bind(wxEVT_SCROLLWIN_THUMBRELEASE, &CHorizScrListBox::OnScrollWin, this);
    Bind(wxEVT_MENU, &CHorizScrListBox::OnFindCommand, this, ID_EDIT_FIND);
    Bind(wxEVT_MENU, &CHorizScrListBox::OnFindCommand, this, ID_EDIT_REPEAT);
    Bind(wxEVT_MENU, &CHorizScrListBox::OnFindCommand, this, ID_EDIT_REPLACE);
    Bind(wxEVT_FIND, &CHorizScrListBox::OnFindDialog, this);
    Bind(wxEVT_FIND_NEXT, &CHorizScrListBox::OnFindDialog, this);
    Bind(wxEVT_FIND_CLOSE, &CHorizScrListBox::OnFindClose, this);
}

// ---------------------------------------------------------------- measuring

void CHorizScrListBox::ResetCharWidths()
{
    m_charWidths.assign(0x10000, -1);
    m_nAvgCharWidth = GetCharWidth();
}

wxString CHorizScrListBox::ToDisplayText(const std::wstring& text)
{
    // Strings read from links may hold halves of surrogate pairs, which the text
    // layout complains of on every paint: they show as the replacement mark.
    wxString shown(text);
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        const wxUniChar ch = *it;
        if ((ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF)
            *it = wxUniChar(0xFFFD);
    }
    return shown;
}

int CHorizScrListBox::CharWidth(wchar_t ch) const
{
    // Markers and other control characters are not drawn.
    if (ch < 0x20)
        return 0;
    if ((ch >= 0xD800 && ch <= 0xDFFF) || static_cast<std::uint32_t>(ch) > 0x10FFFF)
        ch = 0xFFFD;
    auto code = static_cast<std::size_t>(ch);
    if (code < m_charWidths.size() && m_charWidths[code] >= 0)
        return m_charWidths[code];
    int width = 0;
    GetTextExtent(wxString(ch), &width, nullptr);
    if (code < m_charWidths.size())
        m_charWidths[code] = width;
    return width;
}

int CHorizScrListBox::MeasureLine(const std::wstring& text) const
{
    int width = 0;
    int tab = 0;
    for (wchar_t ch : text) {
        if (ch == L'\t') {
            if (tab == 0)
                tab = std::max(1, kDefaultTabChars * CharWidth(L' '));
            width = (width / tab + 1) * tab;
        } else {
            width += CharWidth(ch);
        }
    }
    return m_nAvgCharWidth + width;
}

bool CHorizScrListBox::SetFont(const wxFont& font)
{
    if (!wxVListBox::SetFont(font))
        return false;
    ResetCharWidths();
    FontChanged();
    return true;
}

void CHorizScrListBox::FontChanged()
{
    RecomputeWidths(-1);
    SetHorizontalExtent(m_nMaxWidth + m_nMargin);
}

void CHorizScrListBox::RecomputeWidths(int excluded)
{
    m_nMaxWidth = 0;
    m_nNextWidth = 0;
    for (int i = 0; i < static_cast<int>(m_lines.size()); ++i) {
        if (i == excluded)
            continue;
        int width = MeasureLine(m_lines[static_cast<std::size_t>(i)]);
        if (width > m_nMaxWidth)
            m_nMaxWidth = width;
        else if (width > m_nNextWidth)
            m_nNextWidth = width;
    }
}

// ---------------------------------------------------------------- own lines

int CHorizScrListBox::AddString(const std::wstring& text)
{
    return InsertString(-1, text);
}

int CHorizScrListBox::InsertString(int index, const std::wstring& text)
{
    const int count = static_cast<int>(m_lines.size());
    if (index == -1)
        index = count;
    if (index < 0 || index > count)
        return -1;
    int width = MeasureLine(text);
    if (width > m_nMaxWidth) {
        m_nMaxWidth = width;
        SetHorizontalExtent(m_nMaxWidth + m_nMargin);
    } else if (width > m_nNextWidth) {
        m_nNextWidth = width;
    }
    m_lines.insert(m_lines.begin() + index, text);
    m_selected.insert(m_selected.begin() + index, 0);
    if (m_nCaret >= index)
        ++m_nCaret;
    RowsInserted(index, 1);
    return index;
}

int CHorizScrListBox::DeleteString(int index)
{
    if (index < 0 || index >= static_cast<int>(m_lines.size()))
        return -1;
    int width = MeasureLine(m_lines[static_cast<std::size_t>(index)]);
    if (width >= m_nNextWidth) {
        RecomputeWidths(index);
        if (width >= m_nMaxWidth) {
            m_nHScrollPos = 0;
            SetHorizontalExtent(m_nMaxWidth + m_nMargin);
        }
    }
    m_lines.erase(m_lines.begin() + index);
    m_selected.erase(m_selected.begin() + index);
    const int count = static_cast<int>(m_lines.size());
    if (m_nCaret > index || m_nCaret >= count)
        --m_nCaret;
    RowsDeleted(index, 1);
    return count;
}

void CHorizScrListBox::ResetContent()
{
    m_nMaxWidth = 0;
    m_nNextWidth = 0;
    m_nHScrollPos = 0;
    m_lines.clear();
    m_selected.clear();
    m_nCaret = -1;
    SetHorizontalExtent(m_nMargin);
    RowsReset();
}

void CHorizScrListBox::GetText(int index, std::wstring& out) const
{
    if (index >= 0 && index < static_cast<int>(m_lines.size()))
        out = m_lines[static_cast<std::size_t>(index)];
    else
        out.clear();
}

std::wstring CHorizScrListBox::GetText(int index) const
{
    std::wstring text;
    GetText(index, text);
    return text;
}

int CHorizScrListBox::GetCount() const { return static_cast<int>(m_lines.size()); }

bool CHorizScrListBox::GetSel(int index) const
{
    return index >= 0 && index < static_cast<int>(m_selected.size()) && m_selected[static_cast<std::size_t>(index)];
}

void CHorizScrListBox::StoreSel(int index, bool bSelect)
{
    if (index == -1)
        std::fill(m_selected.begin(), m_selected.end(), bSelect ? 1 : 0);
    else if (index >= 0 && index < static_cast<int>(m_selected.size()))
        m_selected[static_cast<std::size_t>(index)] = bSelect ? 1 : 0;
}

int CHorizScrListBox::GetSelCount() const
{
    return static_cast<int>(std::count(m_selected.begin(), m_selected.end(), 1));
}

int CHorizScrListBox::GetCaretIndex() const { return m_nCaret; }

void CHorizScrListBox::StoreCaretIndex(int index)
{
    m_nCaret = index >= 0 && index < GetCount() ? index : -1;
}

// ---------------------------------------------------------------- selection, caret, scrolling

void CHorizScrListBox::SetSel(int index, bool bSelect)
{
    StoreSel(index, bSelect);
    Refresh(false);
}

void CHorizScrListBox::SelectAll()
{
    if (GetCount() == 0)
        return;
    StoreSel(-1, true);
    Refresh(false);
    SendSelectionEvent();
}

void CHorizScrListBox::SetCaretIndex(int index, bool bScroll)
{
    SyncRows();
    StoreCaretIndex(index);
    if (bScroll && GetCaretIndex() >= 0)
        EnsureVisible(GetCaretIndex());
    Refresh(false);
}

int CHorizScrListBox::FullyVisibleRows() const
{
    return std::max(1, m_nClientHeight / std::max(1, m_nItemHeight));
}

void CHorizScrListBox::EnsureVisible(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= GetItemCount())
        return;
    const int first = static_cast<int>(GetVisibleRowsBegin());
    const int rows = FullyVisibleRows();
    if (index < first)
        ScrollToRow(static_cast<std::size_t>(index));
    else if (index >= first + rows)
        ScrollToRow(static_cast<std::size_t>(index - rows + 1));
}

int CHorizScrListBox::GetTopIndex() const { return static_cast<int>(GetVisibleRowsBegin()); }

void CHorizScrListBox::SetTopIndex(int index)
{
    SyncRows();
    if (index >= 0 && index < GetCount())
        ScrollToRow(static_cast<std::size_t>(index));
}

int CHorizScrListBox::ItemFromPoint(const wxPoint& pt)
{
    SyncRows();
    if (pt.y < 0)
        return -1;
    int item = VirtualHitTest(pt.y);
    return item == wxNOT_FOUND || item >= GetCount() ? -1 : item;
}

void CHorizScrListBox::ClickItem(int item, bool bShift, bool bCtrl, bool bKeyboard)
{
    if (item < 0 || item >= GetCount())
        return;
    const int caret = GetCaretIndex();
    bool selectOnly = true;
    if (bShift && caret >= 0) {
        if (m_nAnchor < 0 || m_nAnchor >= GetCount())
            m_nAnchor = caret;
        StoreSel(-1, false);
        for (int i = std::min(m_nAnchor, item); i <= std::max(m_nAnchor, item); ++i)
            StoreSel(i, true);
        selectOnly = false;
    } else {
        m_nAnchor = item;
        if (bCtrl) {
            selectOnly = false;
            // Ctrl with an arrow key moves the caret alone.
            if (!bKeyboard)
                StoreSel(item, !GetSel(item));
        }
    }
    if (selectOnly) {
        StoreSel(-1, false);
        StoreSel(item, true);
    }
    SetCaretIndex(item, true);
    SendSelectionEvent();
}

void CHorizScrListBox::SendSelectionEvent()
{
    wxCommandEvent event(wxEVT_LISTBOX, GetId());
    event.SetEventObject(this);
    event.SetInt(GetCaretIndex());
    GetEventHandler()->ProcessEvent(event);
}

// ---------------------------------------------------------------- horizontal extent

void CHorizScrListBox::SetHorizontalExtent(int extent)
{
    m_nExtent = std::max(0, extent);
    m_bExtentPending = false;
    UpdateHScrollbar();
    Refresh(false);
}

void CHorizScrListBox::UpdateHScrollbar()
{
    const int width = GetClientSize().x;
    if (width > 0 && m_nExtent > width) {
        m_nHScrollPos = std::clamp(m_nHScrollPos, 0, m_nExtent - width);
        SetScrollbar(wxHORIZONTAL, m_nHScrollPos, width, m_nExtent);
    } else {
        m_nHScrollPos = 0;
        SetScrollbar(wxHORIZONTAL, 0, 0, 0);
    }
}

void CHorizScrListBox::SetHScrollPos(int pos)
{
    const int width = GetClientSize().x;
    pos = std::clamp(pos, 0, std::max(0, m_nExtent - width));
    if (pos == m_nHScrollPos)
        return;
    m_nHScrollPos = pos;
    SetScrollPos(wxHORIZONTAL, pos);
    Refresh(false);
}

void CHorizScrListBox::SetMargin(int margin)
{
    m_nMargin = margin;
    SetHorizontalExtent(m_nMaxWidth + m_nMargin);
}

void CHorizScrListBox::SetItemHeight(int height)
{
    if (height <= 0 || height == m_nItemHeight)
        return;
    m_nItemHeight = height;
    // The scroll helper caches the rows' total height: recount them.
    wxVListBox::SetItemCount(GetItemCount());
    Refresh();
}

// ---------------------------------------------------------------- row bookkeeping

void CHorizScrListBox::RowsInserted(int index, int count)
{
    if (m_nAnchor >= index)
        m_nAnchor += count;
    if (m_nPendingFrom < 0 || index < m_nPendingFrom)
        m_nPendingFrom = index;
    if (m_nRedrawOff > 0)
        return;
    // A row that can appear in the window is shown at once; rows further down only
    // move the scroll bar, which can wait a little.
    const int lastShown = static_cast<int>(GetVisibleRowsBegin()) + FullyVisibleRows();
    if (index <= lastShown || std::chrono::steady_clock::now() - m_lastSync >= kSyncInterval)
        SyncRows();
}

void CHorizScrListBox::RowsDeleted(int index, int count)
{
    if (m_nAnchor >= index + count)
        m_nAnchor -= count;
    else if (m_nAnchor >= index)
        m_nAnchor = -1;
    if (m_nPendingFrom < 0 || index < m_nPendingFrom)
        m_nPendingFrom = index;
    if (m_nRedrawOff == 0)
        SyncRows();
}

void CHorizScrListBox::RowsReset()
{
    m_nAnchor = -1;
    m_nPendingFrom = 0;
    if (m_nRedrawOff == 0)
        SyncRows();
}

void CHorizScrListBox::RowsRebuilt()
{
    m_nAnchor = -1;
    m_nPendingFrom = 0;
    if (m_nRedrawOff == 0)
        SyncRows();
}

void CHorizScrListBox::SetRedraw(bool bRedraw)
{
    if (!bRedraw) {
        ++m_nRedrawOff;
        return;
    }
    if (m_nRedrawOff > 0 && --m_nRedrawOff == 0) {
        if (m_nPendingFrom < 0)
            m_nPendingFrom = 0;
        SyncRows();
    }
}

void CHorizScrListBox::ExtentChanged(int extent, bool bScrollLeft)
{
    m_nExtent = std::max(0, extent);
    if (bScrollLeft)
        m_nHScrollPos = 0;
    if (m_nPendingFrom >= 0 || m_nRedrawOff > 0) {
        m_bExtentPending = true;
        return;
    }
    UpdateHScrollbar();
    Refresh(false);
}

void CHorizScrListBox::SyncRows()
{
    if (m_nRedrawOff > 0)
        return;
    m_lastSync = std::chrono::steady_clock::now();
    const auto count = static_cast<std::size_t>(GetCount());
    bool repaint = false;
    // A new row count moves the scroll bar, which redraws itself; the rows are
    // painted again only when a changed one can be seen.
    if (GetItemCount() != count)
        wxVListBox::SetItemCount(count);
    if (m_nPendingFrom >= 0) {
        // The row above the first changed one is drawn after its neighbour too (the
        // outline's connector ends at the last line of a file).
        repaint |= static_cast<std::size_t>(m_nPendingFrom) <= GetVisibleRowsEnd() || count == 0;
        m_nPendingFrom = -1;
    }
    if (m_bExtentPending) {
        m_bExtentPending = false;
        UpdateHScrollbar();
        repaint = true;
    }
    if (repaint)
        Refresh(false);
}

// ---------------------------------------------------------------- drawing

wxColour CHorizScrListBox::TextColour(bool bSelected)
{
    const wxColour text =
        wxSystemSettings::GetColour(bSelected ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT);
    return bSelected ? text : ReadableColour(text, BackColour(false));
}

wxColour CHorizScrListBox::BackColour(bool bSelected)
{
    if (!bSelected)
        return wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    // Some themes put white text on a mid blue (Adwaita's is below 4:1): the highlight
    // darkens or lightens just enough for the selection's own text colour.
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    const wxColour back = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    return ToWxColour(BackgroundFor(ToRgb(text), ToRgb(back)));
}

wxCoord CHorizScrListBox::OnMeasureItem(size_t) const { return m_nItemHeight; }

void CHorizScrListBox::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const
{
    const wxColour back = BackColour(GetSel(static_cast<int>(n)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(back));
    dc.DrawRectangle(rect);
}

void CHorizScrListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const
{
    const int index = static_cast<int>(n);
    DrawItemContent(dc, rect, index, GetSel(index));
    if (index == GetCaretIndex() && wxWindow::FindFocus() == this)
        DrawFocusDots(dc, wxRect(rect.x + m_nMargin, rect.y + 1, rect.width - m_nMargin, rect.height - 1),
                      TextColour(GetSel(index)));
}

void CHorizScrListBox::DrawFocusDots(wxDC& dc, const wxRect& rect, const wxColour& colour)
{
    // Every other pixel of the outline, in the row's text colour: the dotted focus
    // rectangle of a list box, which stays visible on the selection's background
    // (device contexts here cannot invert pixels).
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    const int right = rect.GetRight();
    const int bottom = rect.GetBottom();
    for (int x = rect.x; x <= right; x += 2) {
        dc.DrawRectangle(x, rect.y, 1, 1);
        dc.DrawRectangle(x, bottom, 1, 1);
    }
    for (int y = rect.y + 2; y < bottom; y += 2) {
        dc.DrawRectangle(rect.x, y, 1, 1);
        dc.DrawRectangle(right, y, 1, 1);
    }
}

void CHorizScrListBox::DrawItemContent(wxDC& dc, const wxRect& rect, int index, bool bSelected) const
{
    wxDCClipper clip(dc, rect);
    dc.SetFont(GetFont());
    dc.SetTextForeground(TextColour(bSelected));
    dc.SetBackgroundMode(wxTRANSPARENT);
    dc.DrawText(ToDisplayText(GetText(index)), rect.x + m_nMargin - m_nHScrollPos, rect.y + 1);
}

void CHorizScrListBox::DrawRows(wxDC& dc, const wxRect& update)
{
    const wxSize client = GetClientSize();
    dc.SetBackground(wxBrush(BackColour(false)));
    dc.Clear();
    wxRect row(0, 0, client.x, 0);
    const std::size_t end = GetVisibleRowsEnd();
    for (std::size_t n = GetVisibleRowsBegin(); n < end && row.y < client.y; ++n) {
        row.height = OnGetRowHeight(n);
        if (row.Intersects(update)) {
            wxDCClipper clip(dc, row);
            OnDrawBackground(dc, row, n);
            OnDrawItem(dc, row, n);
        }
        row.y += row.height;
    }
    // With the keyboard but no caret line yet (nothing clicked, or no lines at all) the
    // list still shows that keys reach it: the mark goes round the top row's place.
    if (GetCaretIndex() < 0 && wxWindow::FindFocus() == this) {
        const int top = static_cast<int>(GetVisibleRowsBegin());
        const int height = m_nItemHeight > 0 ? m_nItemHeight : GetCharHeight() + 2;
        DrawFocusDots(dc, wxRect(m_nMargin, 1, client.x - m_nMargin, height - 1),
                      TextColour(top < GetCount() && GetSel(top)));
    }
}

void CHorizScrListBox::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    DrawRows(dc, GetUpdateClientRect());
}

// ---------------------------------------------------------------- keyboard and mouse

void CHorizScrListBox::OnKeyDown(wxKeyEvent& event)
{
    SyncRows();
    if (PreTranslateKey(event))
        return;
    HandleKeyDown(event);
}

bool CHorizScrListBox::PreTranslateKey(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_F3) {
        OpenFindDialog(true);
        return true;
    }
    if (event.GetKeyCode() == 'A' && event.ControlDown() && !event.AltDown()) {
        SelectAll();
        return true;
    }
    return false;
}

void CHorizScrListBox::HandleKeyDown(wxKeyEvent& event)
{
    const int count = GetCount();
    const int caret = GetCaretIndex();
    const int page = std::max(1, FullyVisibleRows() - 1);
    bool bKeyboard = true;
    int item = 0;
    switch (event.GetKeyCode()) {
    case WXK_UP:
    case WXK_NUMPAD_UP:
        item = caret < 0 ? 0 : caret - 1;
        break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        item = caret < 0 ? 0 : caret + 1;
        break;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        item = 0;
        break;
    case WXK_END:
    case WXK_NUMPAD_END:
        item = count - 1;
        break;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        item = caret < 0 ? 0 : caret - page;
        break;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        item = caret < 0 ? 0 : caret + page;
        break;
    case WXK_SPACE:
        // Space acts on the caret line as a click would (Ctrl+Space toggles it).
        item = caret;
        bKeyboard = false;
        break;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        SetHScrollPos(m_nHScrollPos - std::max(1, m_nAvgCharWidth));
        return;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        SetHScrollPos(m_nHScrollPos + std::max(1, m_nAvgCharWidth));
        return;
    case WXK_TAB:
        // The list takes every key, so it passes the focus on itself.
        Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return;
    default:
        event.Skip();
        return;
    }
    if (count == 0 || (!bKeyboard && caret < 0))
        return;
    item = std::clamp(item, 0, count - 1);
    ClickItem(item, event.ShiftDown(), event.ControlDown(), bKeyboard);
}

void CHorizScrListBox::OnLeftDown(wxMouseEvent& event)
{
    SyncRows();
    HandleLeftDown(event);
}

void CHorizScrListBox::HandleLeftDown(wxMouseEvent& event)
{
    SetFocus();
    int item = ItemFromPoint(event.GetPosition());
    if (item >= 0)
        ClickItem(item, event.ShiftDown(), event.ControlDown(), false);
}

void CHorizScrListBox::OnLeftDClick(wxMouseEvent& event)
{
    SyncRows();
    const int item = ItemFromPoint(event.GetPosition());
    if (item < 0)
        return;
    // The second press of a double-click lands on the line the first one made the
    // caret; anywhere else it counts as a click of its own.
    if (item != GetCaretIndex()) {
        HandleLeftDown(event);
        return;
    }
    wxCommandEvent notify(wxEVT_LISTBOX_DCLICK, GetId());
    notify.SetEventObject(this);
    notify.SetInt(item);
    GetEventHandler()->ProcessEvent(notify);
}

void CHorizScrListBox::OnRightDown(wxMouseEvent& event)
{
    SyncRows();
    HandleRightDown(event);
}

void CHorizScrListBox::HandleRightDown(wxMouseEvent& event) { event.Skip(); }

void CHorizScrListBox::OnFocus(wxFocusEvent& event)
{
    // The caret's focus rectangle comes and goes with the focus.
    Refresh(false);
    event.Skip();
}

void CHorizScrListBox::OnSize(wxSizeEvent& event)
{
    m_nClientHeight = GetClientSize().y;
    UpdateHScrollbar();
    Refresh(false);
    event.Skip();
}

void CHorizScrListBox::OnIdle(wxIdleEvent& event)
{
    // A run that adds lines yields to the event loop every few tens of milliseconds,
    // and each turn ends idle: those turns are for the user's input, and rows that
    // came in out of sight keep to the pace of RowsInserted.  Once the run is over
    // the loop's own idle time brings everything in.
    const bool outOfSight = m_nPendingFrom > static_cast<int>(GetVisibleRowsEnd()) && !m_bExtentPending;
    const bool early = std::chrono::steady_clock::now() - m_lastSync < kSyncInterval;
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!(outOfSight && early && loop && loop->IsYielding()))
        SyncRows();
    event.Skip();
}

void CHorizScrListBox::OnScrollWin(wxScrollWinEvent& event)
{
    SyncRows();
    if (event.GetOrientation() != wxHORIZONTAL) {
        event.Skip();
        return;
    }
    const int width = GetClientSize().x;
    const int line = std::max(1, m_nAvgCharWidth);
    const wxEventType type = event.GetEventType();
    int pos = m_nHScrollPos;
    if (type == wxEVT_SCROLLWIN_TOP)
        pos = 0;
    else if (type == wxEVT_SCROLLWIN_BOTTOM)
        pos = m_nExtent;
    else if (type == wxEVT_SCROLLWIN_LINEUP)
        pos -= line;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN)
        pos += line;
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
        pos -= width;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        pos += width;
    else
        pos = event.GetPosition();
    SetHScrollPos(pos);
}

// ---------------------------------------------------------------- Find

void CHorizScrListBox::OpenFindDialog(bool bFindOnly)
{
    if (m_pFindDlg) {
        const bool openFindOnly = (m_pFindDlg->GetWindowStyle() & wxFR_REPLACEDIALOG) == 0;
        if (openFindOnly == bFindOnly) {
            m_pFindDlg->Show();
            m_pFindDlg->Raise();
            return;
        }
        delete m_pFindDlg;
        m_pFindDlg = nullptr;
    }
    m_findData.SetFindString(wxString(m_strFind));
    m_findData.SetReplaceString(wxString(m_strReplace));
    int flags = 0;
    if (m_bDown)
        flags |= wxFR_DOWN;
    if (m_bWholeWord)
        flags |= wxFR_WHOLEWORD;
    if (m_bMatchCase)
        flags |= wxFR_MATCHCASE;
    m_findData.SetFlags(flags);
    auto* dialog = new wxFindReplaceDialog();
    if (!dialog->Create(this, &m_findData, bFindOnly ? _("Find") : _("Replace"),
                        bFindOnly ? 0 : wxFR_REPLACEDIALOG)) {
        delete dialog;
        return;
    }
    m_pFindDlg = dialog;
    m_bFindOnly = bFindOnly ? 1 : 0;
    m_pFindDlg->Show();
    m_pFindDlg->Raise();
}

bool CHorizScrListBox::Search(const std::wstring& text, bool bDown, bool bMatchCase, bool bWholeWord, bool bCtrl)
{
    SyncRows();
    // Nothing to look for finds nothing (the whole-word walk would not advance).
    if (text.empty())
        return false;
    const int count = GetCount();
    const int step = bDown ? 1 : -1;
    const int caret = GetCaretIndex();
    int index = caret < 0 ? (bDown ? 0 : count - 1) : caret + step;
    const std::wstring needle = bMatchCase ? text : Upper(text);
    for (; index >= 0 && index < count; index += step) {
        std::wstring line = GetText(index);
        if (!bMatchCase)
            line = Upper(std::move(line));
        if (!LineMatches(std::move(line), needle, bWholeWord))
            continue;
        // Through the line after it, so the match does not sit on the window's edge.
        if (index + 1 < count)
            SetCaretIndex(index + 1, true);
        SetCaretIndex(index, true);
        if (!bCtrl)
            StoreSel(-1, false);
        StoreSel(index, true);
        m_nAnchor = index;
        Refresh(false);
        SendSelectionEvent();
        return true;
    }
    return false;
}

void CHorizScrListBox::OnFindCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_EDIT_FIND:
        OpenFindDialog(true);
        break;
    case ID_EDIT_REPLACE:
        OpenFindDialog(false);
        break;
    case ID_EDIT_REPEAT:
        if (!Search(m_strFind, m_bDown != 0, m_bMatchCase != 0, m_bWholeWord != 0, wxGetKeyState(WXK_CONTROL)))
            wxBell();
        break;
    default:
        event.Skip();
    }
}

void CHorizScrListBox::OnFindDialog(wxFindDialogEvent& event)
{
    const int flags = event.GetFlags();
    m_strFind = event.GetFindString().ToStdWstring();
    m_bMatchCase = (flags & wxFR_MATCHCASE) ? 1 : 0;
    m_bDown = (flags & wxFR_DOWN) ? 1 : 0;
    m_bWholeWord = (flags & wxFR_WHOLEWORD) ? 1 : 0;
    if (!Search(m_strFind, m_bDown != 0, m_bMatchCase != 0, m_bWholeWord != 0, wxGetKeyState(WXK_CONTROL)))
        wxBell();
}

void CHorizScrListBox::OnFindClose(wxFindDialogEvent& event)
{
    wxFindReplaceDialog* dialog = event.GetDialog();
    if (dialog == m_pFindDlg)
        m_pFindDlg = nullptr;
    if (dialog)
        dialog->Destroy();
}
