/*
 * Window half of the results list: every entry, outline, selection and caret call is passed to the
 * embedded CSearchListModel, and the model's news comes back through the private IResultsView
 * overrides, which turn into the list box's own row notifications. Create must run before the
 * model can reach the window, because only there does the model get this window as its view and
 * its text measure; the destructor detaches the view again. Each row is painted on demand from the
 * model's text: LayoutLine splits it into coloured runs drawn right of the outline margin, and
 * DrawOutline adds the box and connector lines inside that margin. Keys and left clicks go to the
 * model first and then to the list box's default handling.
 */
#include "results/resultslist_ui.h"

#include <wx/dcclient.h>
#include <wx/menu.h>

#include "app/commandids.h"
#include "controls/readablecolour_ui.h"
#include "results/clipboardtext_ui.h"
#include "results/linelayout.h"
#include "results/markup.h"

namespace {

// Framework commands (system menu and the like) are never disabled for want of a handler.
constexpr int kFirstFrameworkCommand = 0xF000;

// A rectangle of exact pixels: lines and boxes drawn this way cover the same pixels
// on every device context, anti-aliased or not.
void FillPixels(wxDC& dc, int x, int y, int width, int height, const wxColour& colour)
{
    // Empty or negative sizes draw nothing, so callers may pass computed sizes such as side - 4
    // without checking them.
    if (width <= 0 || height <= 0)
        return;
    // With no pen, the rectangle's pixels come from the brush alone, so a 1-pixel-wide fill is
    // exactly one pixel.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(x, y, width, height);
}

// The virtual-key code the model knows for a key, 0 for the others.
int VirtualKey(int keyCode)
{
    // Plus and minus from the numpad and the main keyboard map to the same model code; letter keys
    // arrive in key-down events as their upper-case code, hence 'C'.
    switch (keyCode) {
    case WXK_SPACE:
        return ResultsKey::Space;
    case 'C':
        return ResultsKey::C;
    case WXK_NUMPAD_ADD:
    case WXK_ADD:
        return ResultsKey::NumpadPlus;
    case WXK_NUMPAD_SUBTRACT:
    case WXK_SUBTRACT:
        return ResultsKey::NumpadMinus;
    case WXK_F4:
        return ResultsKey::F4;
    case WXK_F5:
        return ResultsKey::F5;
    // 0 keeps the model out of it entirely: HandleKeyDown calls OnKey only for a non-zero code.
    default:
        return 0;
    }
}

} // namespace

CSearchListBox::CSearchListBox() = default;

CSearchListBox::CSearchListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                               const wxString& name)
{
    // The default constructor leaves the window uncreated and the model without a view until
    // Create is called.
    Create(parent, id, pos, size, style, name);
}

bool CSearchListBox::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                            const wxString& name)
{
    // On failure the model keeps no view and its default measure (the character count), so it
    // reports to no window.
    if (!CHorizScrListBox::Create(parent, id, pos, size, style, name))
        return false;
    m_model.SetView(this);
    // Setting the measure makes the model measure every line again, now in this window's font.
    m_model.SetMeasure([this](const std::wstring& text) { return MeasureLine(text); });
    return true;
}

// The model outlives this body as a member, so the view is cleared first: nothing the model does
// afterwards reaches a window being destroyed.
CSearchListBox::~CSearchListBox() { m_model.SetView(nullptr); }

wxColour CSearchListBox::FromColorRef(std::uint32_t color)
{
    // Red is the low byte, green the next, blue the third; the top byte is ignored. Example: the
    // default file colour 0x00FF0000 gives red 0, green 0, blue 255.
    return wxColour(static_cast<unsigned char>(color & 0xFF), static_cast<unsigned char>((color >> 8) & 0xFF),
                    static_cast<unsigned char>((color >> 16) & 0xFF));
}

// ---------------------------------------------------------------- entries

int CSearchListBox::AddString(const std::wstring& text) { return m_model.AddString(text); }

int CSearchListBox::DeleteString(int index) { return m_model.DeleteString(index); }

int CSearchListBox::InsertString(int index, const std::wstring& text) { return m_model.InsertString(index, text); }

void CSearchListBox::ResetContent() { m_model.ResetContent(); }

void CSearchListBox::GetText(int index, std::wstring& out) const { m_model.GetText(index, out); }

int CSearchListBox::GetCount() const { return m_model.GetCount(); }

int CSearchListBox::AddEntry(const CCachedHit& entry) { return m_model.AddEntry(entry); }

int CSearchListBox::InsertEntry(int index, const CCachedHit& entry) { return m_model.InsertEntry(index, entry); }

int CSearchListBox::Collapse(int index) { return m_model.Collapse(index); }

int CSearchListBox::Expand(int index) { return m_model.Expand(index); }

int CSearchListBox::Toggle(int index) { return m_model.Toggle(index); }

int CSearchListBox::CollapseAll() { return m_model.CollapseAll(); }

int CSearchListBox::ExpandAll() { return m_model.ExpandAll(); }

bool CSearchListBox::GetSel(int index) const { return m_model.GetSel(index); }

int CSearchListBox::GetSelCount() const { return m_model.GetSelCount(); }

int CSearchListBox::GetCaretIndex() const { return m_model.GetCaretIndex(); }

void CSearchListBox::StoreSel(int index, bool bSelect) { m_model.SetSel(index, bSelect); }

void CSearchListBox::StoreCaretIndex(int index) { m_model.SetCaretIndex(index); }

int CSearchListBox::GetSelectedFiles(std::vector<std::wstring>& out) const { return m_model.GetSelectedFiles(out); }

void CSearchListBox::CopyToClipboard() { m_model.CopyToClipboard(); }

// ---------------------------------------------------------------- set-up

void CSearchListBox::SetColors(std::uint32_t clrFound, std::uint32_t clrFile)
{
    // Drawing reads these from the model at each paint, so a repaint is all that is needed.
    m_model.m_clrFound = clrFound;
    m_model.m_clrFile = clrFile;
    Refresh(false);
}

void CSearchListBox::SetTree(bool bTree, bool bStartCollapsed)
{
    // Only the flags change here; the margin follows when SetupItemMetrics runs.
    m_model.m_bTree = bTree ? 1 : 0;
    m_model.m_bStartCollapsed = bStartCollapsed ? 1 : 0;
    Refresh(false);
}

void CSearchListBox::SetupItemMetrics()
{
    // Once the model has refused a line, the margin drops to 0 and the item height is left as it
    // was.
    if (!m_model.m_bAccepting) {
        SetMargin(0);
        return;
    }
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    const wxFontMetrics metrics = dc.GetFontMetrics();
    // Example: height 16 and external leading 2 give items 20 pixels high and, in outline mode, a
    // 20-pixel margin.
    SetItemHeight(metrics.externalLeading + metrics.height + 2);
    SetMargin(m_model.m_bTree ? metrics.height + metrics.externalLeading + 2 : 0);
}

void CSearchListBox::SetMargin(int margin)
{
    // Kept here for drawing, which reads m_nMargin; the model adds it to the horizontal extent.
    m_nMargin = margin;
    m_model.SetMargin(margin);
    Refresh(false);
}

void CSearchListBox::FontChanged()
{
    // Setting the measure again measures every line in the new font.
    m_model.SetMeasure([this](const std::wstring& text) { return MeasureLine(text); });
}

// ---------------------------------------------------------------- keyboard and mouse

void CSearchListBox::HandleKeyDown(wxKeyEvent& event)
{
    // The model acts first (folding, F4/F5, Ctrl+C) and the default handling always follows, as
    // the model's contract expects.
    if (int vk = VirtualKey(event.GetKeyCode()))
        m_model.OnKey(vk, event.ControlDown());
    CHorizScrListBox::HandleKeyDown(event);
}

void CSearchListBox::HandleLeftDown(wxMouseEvent& event)
{
    // The row under the pointer is looked up before the default handling moves the caret;
    // OnLeftClick then works on the caret row.
    const int item = ItemFromPoint(event.GetPosition());
    CHorizScrListBox::HandleLeftDown(event);
    // Only a click on a line toggles it: below the last line the caret stays where it
    // was, and that line is not the one clicked.
    if (item >= 0)
        m_model.OnLeftClick(event.GetX());
}

// ---------------------------------------------------------------- the model's news

void CSearchListBox::OnInserted(int index, int count) { RowsInserted(index, count); }

void CSearchListBox::OnDeleted(int index, int count) { RowsDeleted(index, count); }

void CSearchListBox::OnReset() { RowsReset(); }

void CSearchListBox::OnRebuilt() { RowsRebuilt(); }

void CSearchListBox::OnInvalidate()
{
    SyncRows();
    // true erases the background as well, which the view contract asks for on a full repaint.
    Refresh(true);
}

void CSearchListBox::SetRedraw(bool bRedraw) { CHorizScrListBox::SetRedraw(bRedraw); }

void CSearchListBox::OnExtentChanged(int extent, bool bScrollLeft) { ExtentChanged(extent, bScrollLeft); }

void CSearchListBox::OnSelectionChanged()
{
    // Rows are synced before the caret row is scrolled into view, and the selection event goes out
    // last, so listeners see the state the model set.
    SyncRows();
    EnsureVisible(GetCaretIndex());
    Refresh(false);
    SendSelectionEvent();
}

void CSearchListBox::SetClipboardText(const std::wstring& text) { PutTextOnClipboard(text); }

// ---------------------------------------------------------------- popup menus

void CSearchListBox::UpdateMenuItems(wxMenu& menu)
{
    // Update handlers are asked on the parent's event handler; without a parent the menu stays as
    // built.
    wxWindow* target = GetParent();
    if (!target)
        return;
    for (std::size_t pos = 0; pos < menu.GetMenuItemCount(); ++pos) {
        wxMenuItem* item = menu.FindItemByPosition(pos);
        if (!item || item->IsSeparator())
            continue;
        int id = item->GetId();
        // Only ids whose command lies below the framework range are disabled when no handler
        // answers.
        bool disableIfNoHandler = CommandFromWxId(id) < kFirstFrameworkCommand;
        if (item->IsSubMenu()) {
            wxMenu* sub = item->GetSubMenu();
            if (!sub || sub->GetMenuItemCount() == 0)
                continue;
            // A submenu is enabled through its first item's id; one that starts with a separator
            // or another submenu is left alone.
            wxMenuItem* first = sub->FindItemByPosition(0);
            if (first->IsSeparator() || first->IsSubMenu())
                continue;
            id = first->GetId();
            disableIfNoHandler = false;
        }
        wxUpdateUIEvent update(id);
        update.SetEventObject(this);
        const bool handled = target->GetEventHandler()->ProcessEvent(update);
        // A handler that answers but sets no enabled state leaves the item as it was.
        if (handled && update.GetSetEnabled())
            item->Enable(update.GetEnabled());
        else if (disableIfNoHandler)
            item->Enable(false);
        // Submenu items keep their label even when their first item's handler sets a text.
        if (handled && update.GetSetText() && !item->IsSubMenu())
            item->SetItemLabel(update.GetText());
        if (handled && update.GetSetChecked() && item->IsCheckable())
            item->Check(update.GetChecked());
    }
}

// ---------------------------------------------------------------- drawing

void CSearchListBox::DrawItemContent(wxDC& dc, const wxRect& rect, int index, bool bSelected) const
{
    const int margin = m_nMargin;
    const wxColour normal = TextColour(bSelected);
    // The user's colours are for the list's own background; on a selected line every
    // run takes the selection's text colour, as the highlight is made for that one.
    const wxColour back = BackColour(bSelected);
    // Both colours are passed through ReadableColour against the row's background before use.
    const wxColour file = bSelected ? normal : ReadableColour(FromColorRef(m_model.m_clrFile), back);
    const wxColour found = bSelected ? normal : ReadableColour(FromColorRef(m_model.m_clrFound), back);
    const int top = rect.y + 1;
    // The lines scroll under a fixed outline margin: text never paints into it.
    const int x0 = rect.x - GetHScrollPos() + margin;
    const int clipLeft = margin > 0 ? std::max(x0, rect.x + margin) : x0;
    const CLineLayout layout = LayoutLine(m_model.GetText(index));
    {
        // The clipper is scoped to the text, so the outline drawn afterwards can still paint into
        // the margin.
        wxDCClipper clip(dc, wxRect(clipLeft, top, rect.GetRight() + 1 - clipLeft, rect.height));
        dc.SetFont(GetFont());
        dc.SetBackgroundMode(wxSOLID);
        dc.SetTextBackground(back);
        int x = x0;
        for (const CLineRun& run : layout.m_runs) {
            x += run.m_nGap;
            switch (run.m_colour) {
            case ERunColour::File:
                dc.SetTextForeground(file);
                break;
            case ERunColour::Found:
                dc.SetTextForeground(found);
                break;
            case ERunColour::Normal:
                dc.SetTextForeground(normal);
                break;
            }
            const wxString text = ToDisplayText(run.m_strText);
            dc.DrawText(text, x, top);
            // Each run starts where the previous run's measured text ended, after its own gap.
            x += dc.GetTextExtent(text).x;
        }
    }
    // The outline is drawn only when there is a margin, that is, in outline mode.
    if (margin > 0)
        DrawOutline(dc, rect, index, layout.m_bFileBox, layout.m_bConnector);
}

void CSearchListBox::DrawOutline(wxDC& dc, const wxRect& rect, int index, bool bFileBox, bool bConnector) const
{
    // Drawn as a device context's default pen and brush would: black lines, a white box;
    // on a dark theme's background the lines outside the box lighten until they show.
    const wxColour pen = *wxBLACK;
    // Connector lines are adjusted against this row's background, which differs for a selected
    // row.
    const wxColour line = ReadableColour(pen, BackColour(GetSel(index)), kGraphicContrast);
    const COutlineBox box = OutlineBoxFor(m_nMargin);
    const int left = rect.x + box.m_nLeft;
    const int right = rect.x + box.m_nRight;
    const int centre = rect.x + box.Centre();
    const int top = rect.y;          // T
    const int t = rect.y + 1;        // top of the text rectangle
    // b lies one below the row's bottom edge, so the vertical lines reach into the next row and
    // join up with its own.
    const int b = rect.GetBottom() + 2;  // its bottom (one below the row's bottom edge)
    const int side = box.m_nRight - box.m_nLeft;
    if (bFileBox) {
        const int boxTop = t + box.m_nLeft;
        FillPixels(dc, left, boxTop, side, side, *wxWHITE);
        FillPixels(dc, left, boxTop, side, 1, pen);
        FillPixels(dc, left, boxTop + side - 1, side, 1, pen);
        FillPixels(dc, left, boxTop, 1, side, pen);
        FillPixels(dc, right - 1, boxTop, 1, side, pen);
        const int middle = boxTop + side / 2;
        FillPixels(dc, left + 2, middle, side - 4, 1, pen);
        // A folded row adds a vertical bar to make a plus; an unfolded one keeps the minus and
        // draws a line from the box's bottom down to the rows below.
        if (m_model.IsFolded(index))
            FillPixels(dc, centre, boxTop + 2, 1, side - 4, pen);
        else
            FillPixels(dc, centre, t + box.m_nRight, 1, b + 1 - (t + box.m_nRight), line);
    }
    if (bConnector) {
        const int middle = t + (b - t) / 2;
        // The connector stops at the row's middle, making an L, when no row follows or the next
        // row is a file line; otherwise it runs on through b + 1.
        const bool last = index + 1 >= m_model.GetCount() || IsFileLine(m_model.GetText(index + 1));
        const int end = last ? middle : b + 1;
        FillPixels(dc, centre, top, 1, end - top, line);
        // The horizontal arm runs from the centre line to one pixel short of the margin's right
        // edge.
        FillPixels(dc, centre, middle, rect.x + m_nMargin - 1 - centre, 1, line);
    }
}
