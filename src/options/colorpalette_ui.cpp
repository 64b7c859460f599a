/*
 * The colour button and its popup. CColorBtn paints a themed push button with a separator, an
 * arrow and a swatch. A click, Space, Enter, F4 or Alt+Down calls Choose, which runs CColorBtnDlg
 * modally. The popup lays out its twenty CColorCell windows and an "Other..." button in dialog
 * units, places itself below the button, and takes the mouse once it is shown, so a click outside
 * closes it. Choose then copies the chosen cell's colour from the shared palette into m_color and
 * sends wxEVT_BUTTON. The file-wide chooser and g_pCurrent let tests replace the system dialog and
 * reach the open popup.
 */
#include "options/colorpalette_ui.h"

#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include "app/helpbook_ui.h"
#include "options/colorpalette.h"

namespace {

// Splits 0x00BBGGRR into red (low byte), green and blue; ToRef joins them back the same way and
// drops any alpha.
wxColour FromRef(std::uint32_t c)
{
    return wxColour(static_cast<unsigned char>(c & 0xFF), static_cast<unsigned char>((c >> 8) & 0xFF),
                    static_cast<unsigned char>((c >> 16) & 0xFF));
}

std::uint32_t ToRef(const wxColour& c)
{
    return static_cast<std::uint32_t>(c.Red()) | (static_cast<std::uint32_t>(c.Green()) << 8) |
           (static_cast<std::uint32_t>(c.Blue()) << 16);
}

// Empty until SetColourChooser fills it; while it is empty, OnOther asks the system dialog
// instead.
CColorBtnDlg::ColourChooser& Chooser()
{
    static CColorBtnDlg::ColourChooser chooser;
    return chooser;
}

// Set by each popup's constructor and cleared by its destructor only if it still points at that
// popup.
CColorBtnDlg* g_pCurrent = nullptr;

bool SystemColourDialog(std::uint32_t& colour)
{
    wxColourData data;
    // On Windows this opens the colour dialog with its custom-colour part already expanded.
    data.SetChooseFull(true);
    wxColourDialog dialog(nullptr, &data);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    colour = ToRef(dialog.GetColourData().GetColour());
    return true;
}

// The dotted focus mark: every second pixel along the four sides.
void DrawDottedRect(wxDC& dc, int left, int top, int right, int bottom)
{
    for (int x = left; x < right; x += 2) {
        dc.DrawPoint(x, top);
        dc.DrawPoint(x, bottom);
    }
    for (int y = top; y < bottom; y += 2) {
        dc.DrawPoint(left, y);
        dc.DrawPoint(right, y);
    }
}

// One cell of the popup's palette: filled with its colour, no border.
class CColorCell : public wxWindow {
public:
    // The window id IDC_FIRST_CELL + index lets the popup find a cell by index with FindWindow.
    // wxWANTS_CHARS lets the arrows, Enter and Space reach OnCellKey.
    CColorCell(CColorBtnDlg* parent, int index, const wxPoint& pos, const wxSize& size)
        : wxWindow(parent, CColorBtnDlg::IDC_FIRST_CELL + index, pos, size, wxBORDER_NONE | wxWANTS_CHARS),
          m_nIndex(index)
    {
        // OnPaint fills the whole cell, so no background erase is needed.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &CColorCell::OnPaint, this);
        // A repaint on each focus change draws or removes the dotted mark.
        Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) { Refresh(); e.Skip(); });
        Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) { Refresh(); e.Skip(); });
        // Without the popup's capture (it could not be had) a click still works.
        Bind(wxEVT_LEFT_UP, [this, parent](wxMouseEvent&) { parent->OnCell(m_nIndex); });
    }
    bool AcceptsFocus() const override { return true; }
    int GetIndex() const { return m_nIndex; }

private:
    void OnPaint(wxPaintEvent&)
    {
        wxPaintDC dc(this);
        const wxSize size = GetClientSize();
        // The colour is read from the shared palette at every paint, not stored in the cell.
        const wxColour colour = FromRef(CColorPalette::Shared().Colour(m_nIndex));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(colour));
        dc.DrawRectangle(0, 0, size.x, size.y);
        // A cell as light (or as dark) as the popup around it would not be seen.
        if (const auto frame = CellFrameColour(ToRef(colour), ToRef(GetParent()->GetBackgroundColour()))) {
            dc.SetPen(wxPen(FromRef(*frame)));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(0, 0, size.x, size.y);
        }
        if (HasFocus()) {
            // The mark must show on black cells as on white ones.
            const bool dark = colour.GetLuminance() < 0.5;
            dc.SetPen(wxPen(dark ? *wxWHITE : *wxBLACK));
            DrawDottedRect(dc, 1, 1, size.x - 2, size.y - 2);
        }
    }

    int m_nIndex;
};

} // namespace

// ---- the popup

CColorBtnDlg::CColorBtnDlg(CColorBtn* owner, int selected)
    : wxDialog(owner, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE),
      m_pOwner(owner),
      m_nSelected(selected)
{
    // Dialog-unit positions of the four columns and five rows; cell i sits at column i % 4 and row
    // i / 4, so cell 6 goes at (25, 12).
    static const int kCellX[] = {1, 13, 25, 37};
    static const int kCellY[] = {1, 12, 24, 36, 48};
    for (int i = 0; i < CColorPalette::kCells; ++i) {
        const wxPoint pos = ConvertDialogToPixels(wxPoint(kCellX[i % 4], kCellY[i / 4]));
        auto* cell = new CColorCell(this, i, pos, ConvertDialogToPixels(wxSize(11, 10)));
        // Each cell gets its own key handler for the arrows, Enter and Space.
        cell->Bind(wxEVT_KEY_DOWN, &CColorBtnDlg::OnCellKey, this);
    }
    auto* other = new wxButton(this, IDC_OTHER, _("Other..."), ConvertDialogToPixels(wxPoint(1, 60)),
                               ConvertDialogToPixels(wxSize(47, 11)));
    other->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOther(); });
    other->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (!OnPopupKey(event))
            event.Skip();
    });
    // The template's button is lower than the toolkit draws one, and a translation may
    // be wider: the button takes what its label needs, the popup grows around it.
    wxSize button = other->GetSize();
    // IncTo only grows the size, so the button never ends up smaller than the template's.
    button.IncTo(other->GetBestSize());
    other->SetSize(button);
    wxSize client = ConvertDialogToPixels(wxSize(49, 73));
    // The client area is at least 49 by 73 dialog units; otherwise it is large enough to hold the
    // button's lower-right corner plus a 1 by 2 unit margin.
    client.IncTo(wxSize(other->GetPosition().x, other->GetPosition().y) + button + ConvertDialogToPixels(wxSize(1, 2)));
    SetClientSize(client);
    // Placed only after the final size is known, because the placement depends on the popup's
    // width and height.
    PlaceBelowOwner();

    // While the popup holds the mouse, the clicks on its cells and outside it arrive at these
    // handlers on the dialog itself.
    Bind(wxEVT_SHOW, &CColorBtnDlg::OnShow, this);
    Bind(wxEVT_LEFT_DOWN, &CColorBtnDlg::OnMouseDown, this);
    Bind(wxEVT_LEFT_UP, &CColorBtnDlg::OnMouseUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CColorBtnDlg::OnCaptureLost, this);
    // Only while the popup could not have the mouse: wx sends no key to the dialog
    // itself while one of its windows holds the mouse, so the cells and the button
    // answer these keys then.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (!OnPopupKey(event))
            event.Skip();
    });
    g_pCurrent = this;
}

CColorBtnDlg::~CColorBtnDlg()
{
    // A popup destroyed while it holds the mouse gives the capture back first.
    Release();
    if (g_pCurrent == this)
        g_pCurrent = nullptr;
}

void CColorBtnDlg::SetColourChooser(ColourChooser chooser) { Chooser() = std::move(chooser); }

CColorBtnDlg* CColorBtnDlg::Current() { return g_pCurrent; }

void CColorBtnDlg::PlaceBelowOwner()
{
    const wxRect button = m_pOwner->GetScreenRect();
    // The display the button is on; display 0 when it is on none.
    int display = wxDisplay::GetFromWindow(m_pOwner);
    const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetGeometry();
    const wxSize size = GetSize();
    const CPopupPlace place = PlaceColourPopup(button.x, button.y, button.y + button.height, size.x, size.y,
                                               screen.GetRight() + 1, screen.GetBottom() + 1);
    Move(place.x, place.y);
}

void CColorBtnDlg::Grab()
{
    // The checks keep the popup from taking the mouse while hidden or taking it a second time.
    if (IsShown() && !HasCapture())
        CaptureMouse();
}

void CColorBtnDlg::Release()
{
    if (HasCapture())
        ReleaseMouse();
}

void CColorBtnDlg::OnShow(wxShowEvent& event)
{
    if (event.IsShown()) {
        // Deferred so that the capture and the focus are taken after the window is actually shown;
        // Grab refuses while IsShown is false.
        CallAfter([this] {
            Grab();
            // With no remembered cell, the focus is left where the dialog puts it.
            if (m_nSelected >= 0)
                if (wxWindow* cell = FindWindow(IDC_FIRST_CELL + m_nSelected))
                    cell->SetFocus();
        });
    }
    event.Skip();
}

wxWindow* CColorBtnDlg::ChildAt(const wxPoint& screenPoint) const
{
    for (wxWindow* child : GetChildren())
        if (child->IsShown() && child->GetScreenRect().Contains(screenPoint))
            return child;
    return nullptr;
}

void CColorBtnDlg::OnMouseDown(wxMouseEvent& event)
{
    // Under capture, the positions are relative to the popup even when the mouse is outside it, so
    // the test is made in screen coordinates.
    const wxPoint point = ClientToScreen(event.GetPosition());
    if (!GetScreenRect().Contains(point)) {
        Release();
        EndModal(wxID_CANCEL);
        return;
    }
    // Remembered so that the release acts only when it lands on the same child.
    m_pressed = ChildAt(point);
    if (m_pressed && m_pressed->IsEnabled())
        m_pressed->SetFocus();
    event.Skip();
}

void CColorBtnDlg::OnMouseUp(wxMouseEvent& event)
{
    wxWindow* child = ChildAt(ClientToScreen(event.GetPosition()));
    // Cleared before any action, so a later release without a press does nothing.
    wxWindow* pressed = m_pressed;
    m_pressed = nullptr;
    event.Skip();
    // A press on one child and a release on another, or a release outside every child, chooses
    // nothing.
    if (!child || child != pressed)
        return;
    if (auto* cell = dynamic_cast<CColorCell*>(child))
        OnCell(cell->GetIndex());
    else if (child->GetId() == IDC_OTHER)
        OnOther();
}

void CColorBtnDlg::OnCaptureLost(wxMouseCaptureLostEvent& /*event*/)
{
    // Another window took the mouse: the popup has lost its user.
    if (IsModal())
        EndModal(wxID_CANCEL);
}

bool CColorBtnDlg::OnPopupKey(const wxKeyEvent& event)
{
    // Keys with any modifier are passed on, so Shift+Escape or Ctrl+F1 are not taken here.
    if (event.GetModifiers() != wxMOD_NONE)
        return false;
    switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
        Release();
        EndModal(wxID_CANCEL);
        return true;
    case WXK_F1:
        OnHelp();
        return true;
    default:
        return false;
    }
}

void CColorBtnDlg::OnHelp()
{
    // The palette is described with the page its buttons are on.  The help window,
    // modal over the popup, needs the mouse the popup holds; the popup takes it back
    // once the help is closed.
    Release();
    // Opens the Options General page with this popup as the help window's parent.
    HelpBook().WinHelp(help::kOptionsGeneral, help::kHelpContext, this);
    // The mouse is taken back only if the popup is still running modally.
    if (IsModal())
        Grab();
}

void CColorBtnDlg::OnCellKey(wxKeyEvent& event)
{
    if (OnPopupKey(event))
        return;
    auto* cell = dynamic_cast<CColorCell*>(event.GetEventObject());
    if (!cell) {
        event.Skip();
        return;
    }
    const int i = cell->GetIndex();
    int next = -1;
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_SPACE:
        OnCell(i);
        return;
    case WXK_LEFT:
        // Left and Right stop at the row's ends instead of wrapping; Up from the top row gives a
        // negative index, so nothing moves.
        next = i % 4 ? i - 1 : -1;
        break;
    case WXK_RIGHT:
        next = i % 4 != 3 ? i + 1 : -1;
        break;
    case WXK_UP:
        next = i - 4;
        break;
    case WXK_DOWN:
        // Example: Down from cell 17 would reach 21, past the last cell, so the focus stays.
        next = i + 4 < CColorPalette::kCells ? i + 4 : -1;
        break;
    default:
        event.Skip();
        return;
    }
    if (next >= 0)
        if (wxWindow* target = FindWindow(IDC_FIRST_CELL + next))
            target->SetFocus();
}

void CColorBtnDlg::OnCell(int index)
{
    // Out-of-range indices and calls made while the popup is not running modally are ignored.
    if (index < 0 || index >= CColorPalette::kCells || !IsModal())
        return;
    m_nSelected = index;
    // The chosen cell becomes the most recently used one.
    CColorPalette::Shared().Use(index);
    Release();
    EndModal(wxID_OK);
}

void CColorBtnDlg::OnOther()
{
    // Released so the colour dialog can take the mouse.
    Release();
    std::uint32_t colour = 0;
    const bool chosen = Chooser() ? Chooser()(colour) : SystemColourDialog(colour);
    if (!chosen) {
        // After a cancelled choice, the popup stays open and takes the mouse back.
        Grab();
        return;
    }
    // Adopt may return -1; Choose then treats the popup as if nothing was chosen.
    m_nSelected = CColorPalette::Shared().Adopt(colour);
    if (IsModal())
        EndModal(wxID_OK);
}

// ---- the button

CColorBtn::CColorBtn(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS)
{
    // wxWANTS_CHARS sends Tab to OnKeyDown, so the button has to navigate on Tab itself.
    SetLabel(label);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CColorBtn::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CColorBtn::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CColorBtn::OnLeftUp, this);
    Bind(wxEVT_KEY_DOWN, &CColorBtn::OnKeyDown, this);
    // Losing the mouse mid-press drops the pressed look without opening the popup.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        m_bPressed = false;
        Refresh();
    });
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) { Refresh(); e.Skip(); });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) { Refresh(); e.Skip(); });
    SetInitialSize(size);
}

wxSize CColorBtn::DoGetBestClientSize() const
{
    // 36 by 14 dialog units, used when the button is given the default size.
    return ConvertDialogToPixels(wxSize(36, 14));
}

void CColorBtn::Choose()
{
    // While no cell is remembered, the popup opens on the cell holding the current colour, if
    // there is one.
    if (m_nSelected == -1)
        m_nSelected = CColorPalette::Shared().Find(m_color);
    CColorBtnDlg popup(this, m_nSelected);
    // After a cancel, or when no cell came back, the colour stays and no event is sent.
    if (popup.ShowModal() != wxID_OK || popup.GetSelected() < 0)
        return;
    m_nSelected = popup.GetSelected();
    m_color = CColorPalette::Shared().Colour(m_nSelected);
    Refresh();
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    // ProcessWindowEvent sends a wxEVT_BUTTON with the button's id, and as a command event it
    // travels up to the parent like a normal button click.
    ProcessWindowEvent(click);
}

void CColorBtn::OnLeftDown(wxMouseEvent& /*event*/)
{
    if (!IsEnabled())
        return;
    SetFocus();
    m_bPressed = true;
    // The button takes the mouse so the release is seen even outside it; OnLeftUp opens the popup
    // only when the release is inside.
    CaptureMouse();
    Refresh();
}

void CColorBtn::OnLeftUp(wxMouseEvent& event)
{
    if (!m_bPressed)
        return;
    m_bPressed = false;
    if (HasCapture())
        ReleaseMouse();
    Refresh();
    if (GetClientRect().Contains(event.GetPosition()))
        Choose();
}

void CColorBtn::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_SPACE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_F4 ||
        (key == WXK_DOWN && event.AltDown())) {
        Choose();
        return;
    }
    if (key == WXK_TAB) {
        Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return;
    }
    event.Skip();
}

// The frame is the theme's push button; on it, in the places the classic button had
// them, a separator, the drop-down arrow, the swatch and the dotted focus mark, all
// in the theme's colours so that they show on light and dark themes alike.
void CColorBtn::OnPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    const wxRect rc = GetClientRect();
    const bool enabled = IsEnabled();
    const bool focused = HasFocus();
    // The parent's colour fills the corners the themed frame leaves uncovered.
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    int flags = 0;
    if (m_bPressed)
        flags |= wxCONTROL_PRESSED;
    if (!enabled)
        flags |= wxCONTROL_DISABLED;
    if (focused)
        flags |= wxCONTROL_FOCUSED;
    wxRendererNative::Get().DrawPushButton(this, dc, rc, flags);

    // The content moves one pixel right and down while pressed.
    const int shift = m_bPressed ? 1 : 0;
    // r and b lie just past the right and bottom edges, and every offset below is measured from
    // them.
    const int l = rc.x + shift, t = rc.y + shift, r = rc.x + rc.width + shift, b = rc.y + rc.height + shift;
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
    const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    const wxColour grey = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);

    dc.SetPen(wxPen(light));
    // The light line beside the shadow line gives an etched separator 10 to 11 pixels from the
    // right.
    dc.DrawLine(r - 10, t + 4, r - 10, b - 4);
    dc.SetPen(wxPen(shadow));
    dc.DrawLine(r - 11, t + 4, r - 11, b - 4);

    // The arrow is three shrinking rows centred on the middle line; when the button is disabled,
    // grey and light points give it an embossed look.
    const int y0 = (t + b) / 2;
    dc.SetPen(wxPen(enabled ? text : grey));
    dc.DrawLine(r - 4, y0 - 1, r - 9, y0 - 1);
    dc.DrawLine(r - 5, y0, r - 8, y0);
    dc.SetPen(wxPen(enabled ? text : light));
    dc.DrawPoint(r - 6, y0 + 1);
    if (!enabled) {
        dc.SetPen(wxPen(light));
        dc.DrawPoint(r - 4, y0 - 1);
        dc.DrawPoint(r - 5, y0);
    }

    if (enabled) {
        dc.SetPen(wxPen(text));
        dc.SetBrush(wxBrush(FromRef(m_color)));
        // The swatch runs from 5 pixels in at the left to 15 pixels short of the right edge; on a
        // 54-pixel button with l = 0 it is 34 wide.
        dc.DrawRectangle(l + 5, t + 4, (r - 15) - (l + 5), (b - 4) - (t + 4));
    }
    if (focused) {
        dc.SetPen(wxPen(text));
        // The focus mark sits 3 pixels inside the frame, around the swatch and the arrow.
        DrawDottedRect(dc, l + 3, t + 3, r - 4, b - 4);
    }
}
