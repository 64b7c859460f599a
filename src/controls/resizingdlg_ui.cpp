#include "controls/resizingdlg_ui.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/pen.h>
#include <wx/settings.h>

#include "platform/profile.h"

namespace {

// A system metric, or `fallback` where the toolkit has none (-1).
int Metric(wxSystemMetric index, int fallback)
{
    const int value = wxSystemSettings::GetMetric(index);
    return value > 0 ? value : fallback;
}

wxSize DesktopSize() { return wxGetDisplaySize(); }

} // namespace

CResizingDialog::CResizingDialog(unsigned nDlgId, wxWindow* pParent) : m_nDlgId(nDlgId), m_pParentWnd(pParent) {}

CResizingDialog::~CResizingDialog()
{
    // The rectangle is kept when the window goes, unless it is minimised.
    if (GetHandle() && m_bSavePos && !IsIconized())
        SaveWindowRect();
    m_sizeLast = wxSize(0, 0);
    m_sizeMin = wxSize(0, 0);
}

bool CResizingDialog::Create(const wxString& caption)
{
    if (!wxDialog::Create(m_pParentWnd, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
                          wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER))
        return false;
    CreateControls();
    // What the frame adds around the client area, as the toolkit reckons it before the
    // window manager has framed the window: a restored rectangle is turned back into a
    // client size with this very figure, so the size kept is the size shown.
    m_sizeDecor = GetSize() - GetClientSize();

    // The template's size is the smallest the window may get, within the desktop.
    const wxSize desktop = DesktopSize();
    m_sizeMin = GetSize();
    if (m_sizeMin.x > desktop.x)
        m_sizeMin.x = desktop.x - 2;
    if (m_sizeMin.y > desktop.y)
        m_sizeMin.y = desktop.y - 2;
    SetMinSize(m_sizeMin);
    // The controls stand where the template put them: the layout starts from here.
    if (!m_ctlInfo.empty())
        m_sizeLast = GetSize();

    Bind(wxEVT_SIZE, &CResizingDialog::OnSize, this);
    Bind(wxEVT_PAINT, &CResizingDialog::OnPaint, this);
    Bind(wxEVT_CLOSE_WINDOW, &CResizingDialog::OnClose, this);
    Bind(wxEVT_MOTION, &CResizingDialog::OnMouse, this);
    Bind(wxEVT_LEFT_DOWN, &CResizingDialog::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &CResizingDialog::OnMouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &CResizingDialog::OnMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CResizingDialog::OnCaptureLost, this);

    Centre(wxBOTH);
    if (m_bSavePos)
        RestoreWindowRect();
    OnInitDialog();
    return true;
}

int CResizingDialog::DoModal(const wxString& caption)
{
    if (!GetHandle() && !Create(caption))
        return wxID_CANCEL;
    return ShowModal();
}

void CResizingDialog::AddControl(unsigned id, std::uint16_t flags, wxWindow* handle)
{
    if (flags == 0)
        return;
    m_ctlInfo.push_back(CCtlInfo{handle, id, flags});
    if (GetHandle() && m_ctlInfo.size() == 1)
        CallAfter([this] { OnSizeChanged(); });
}

std::wstring CResizingDialog::GetSectionName() const
{
    return wxString::Format("%x", m_nDlgId).ToStdWstring();
}

void CResizingDialog::SaveWindowRect() const
{
    // The frame the window manager drew may be thicker or thinner than the toolkit's
    // first guess; saving the real outer size would make the window grow or shrink by
    // the difference at every opening.
    wxRect rect = GetRect();
    rect.SetSize(GetClientSize() + m_sizeDecor);
    IProfileStore& profile = Profile();
    const std::wstring section = GetSectionName();
    profile.WriteInt(section, L"top", rect.y);
    profile.WriteInt(section, L"left", rect.x);
    profile.WriteInt(section, L"right", rect.x + rect.width);
    profile.WriteInt(section, L"bottom", rect.y + rect.height);
}

void CResizingDialog::RestoreWindowRect()
{
    IProfileStore& profile = Profile();
    const std::wstring section = GetSectionName();
    const int top = profile.GetInt(section, L"top", 0);
    const int left = profile.GetInt(section, L"left", 0);
    const int right = profile.GetInt(section, L"right", 0);
    const int bottom = profile.GetInt(section, L"bottom", 0);

    const wxRect current = GetRect();
    const wxSize desktop = DesktopSize();
    wxRect rect(left, top, right - left, bottom - top);
    // A rectangle saved while minimised or on a display that is gone is not used.
    if (right <= left || bottom <= top || left < 0 || top < 0 || right > desktop.x || bottom > desktop.y)
        rect = current;
    // Never smaller than the window is now (the template).
    if (rect.width < current.width)
        rect.width = current.width;
    if (rect.height < current.height)
        rect.height = current.height;
    if (rect.width > 0 && rect.height > 0)
        SetSize(rect);
    // A dialog that asks about the main window's work opens over it, even when the main
    // window has moved since the rectangle was kept.
    if (m_pParentWnd && m_pParentWnd->IsShownOnScreen() &&
        !m_pParentWnd->GetScreenRect().Intersects(GetRect()))
        CentreOnParent();
    if (m_ctlInfo.empty())
        m_sizeLast = GetSize();
    // A toplevel window's size event may come later, or not at all while hidden.
    OnSizeChanged();
}

wxRect CResizingDialog::DluRect(int x, int y, int w, int h) const
{
    return wxRect(ConvertDialogToPixels(wxPoint(x, y)), ConvertDialogToPixels(wxSize(w, h)));
}

void CResizingDialog::OnSize(wxSizeEvent& event)
{
    event.Skip();
    if (IsIconized())
        return;
    OnSizeChanged();
}

void CResizingDialog::OnSizeChanged()
{
    if (!GetHandle() || m_ctlInfo.empty())
        return;
    const wxSize size = GetSize();
    if (m_sizeLast.x != 0 || m_sizeLast.y != 0) {
        const int dx = size.x - m_sizeLast.x;
        const int dy = size.y - m_sizeLast.y;
        if (dx == 0 && dy == 0)
            return;
        LayoutControls(dx, dy, true);
        Refresh(true);
    }
    m_sizeLast = size;
    if (m_bSizeGrip)
        RefreshRect(m_rcGrip, true);
}

void CResizingDialog::LayoutControls(int dx, int dy, bool bLimit)
{
    const wxSize client = GetClientSize();
    const int bx = Metric(wxSYS_BORDER_X, 1);
    const int by = Metric(wxSYS_BORDER_Y, 1);
    for (const CCtlInfo& info : m_ctlInfo) {
        wxWindow* ctl = info.m_nID != 0 ? FindWindow(static_cast<int>(info.m_nID)) : info.m_hCtl;
        if (!ctl || info.m_wFlags == 0)
            continue;
        wxRect rc = ctl->GetRect();
        int left = rc.x, top = rc.y, right = rc.x + rc.width, bottom = rc.y + rc.height;
        if (info.m_wFlags & SizeX)
            right += dx;
        else if (info.m_wFlags & MoveX) {
            left += dx;
            right += dx;
        }
        if (info.m_wFlags & SizeY)
            bottom += dy;
        else if (info.m_wFlags & MoveY) {
            top += dy;
            bottom += dy;
        }
        if (bLimit) {
            if (left < 0)
                left = bx;
            if (top < 0)
                top = by;
            if (right > client.x)
                right = client.x - bx;
            if (bottom > client.y)
                bottom = client.y - by;
        }
        ctl->SetSize(left, top, right - left, bottom - top);
        ctl->Refresh();
    }
}

wxRect CResizingDialog::GetGripRect() const
{
    const wxSize client = GetClientSize();
    const int w = Metric(wxSYS_HSCROLL_ARROW_X, 16);
    const int h = Metric(wxSYS_VSCROLL_ARROW_Y, 16);
    return wxRect(client.x - w, client.y - h, w, h);
}

void CResizingDialog::OnPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    if (!m_bSizeGrip)
        return;
    m_rcGrip = GetGripRect();
    // Three diagonal ridges, as a size grip is drawn.
    const wxPen light(wxSystemSettings::GetColour(wxSYS_COLOUR_3DHIGHLIGHT));
    const wxPen dark(wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW));
    const int right = m_rcGrip.GetRight();
    const int bottom = m_rcGrip.GetBottom();
    const int step = m_rcGrip.width / 4 > 2 ? m_rcGrip.width / 4 : 3;
    for (int i = 1; i <= 3; ++i) {
        const int off = i * step;
        dc.SetPen(dark);
        dc.DrawLine(right - off, bottom, right, bottom - off);
        dc.DrawLine(right - off + 1, bottom, right, bottom - off + 1);
        dc.SetPen(light);
        dc.DrawLine(right - off + 2, bottom, right, bottom - off + 2);
    }
}

void CResizingDialog::OnClose(wxCloseEvent& event)
{
    // Closing through the close box keeps the rectangle whatever m_bSavePos says.
    SaveWindowRect();
    event.Skip();
}

// The grip: the pointer over it shows the diagonal sizing cursor, and dragging it
// resizes the window (never below the template's size).
void CResizingDialog::OnMouse(wxMouseEvent& event)
{
    event.Skip();
    const wxPoint screen = ClientToScreen(event.GetPosition());
    if (m_bDragging) {
        if (event.LeftUp() || !event.LeftIsDown()) {
            m_bDragging = false;
            if (HasCapture())
                ReleaseMouse();
            return;
        }
        if (event.Dragging()) {
            wxSize size = m_sizeDragStart + wxSize(screen.x - m_ptDragStart.x, screen.y - m_ptDragStart.y);
            size.x = size.x < m_sizeMin.x ? m_sizeMin.x : size.x;
            size.y = size.y < m_sizeMin.y ? m_sizeMin.y : size.y;
            SetSize(size);
            OnSizeChanged();
        }
        return;
    }
    const bool overGrip = m_bSizeGrip && GetGripRect().Contains(event.GetPosition());
    if (event.Leaving() || !overGrip) {
        SetCursor(wxNullCursor);
        return;
    }
    SetCursor(wxCursor(wxCURSOR_SIZENWSE));
    if (event.LeftDown()) {
        m_bDragging = true;
        m_ptDragStart = screen;
        m_sizeDragStart = GetSize();
        CaptureMouse();
    }
}

void CResizingDialog::OnCaptureLost(wxMouseCaptureLostEvent& /*event*/) { m_bDragging = false; }

void CResizingDialog::KeepSize(wxDialog* dialog, const std::wstring& section)
{
    const wxSize least = dialog->GetClientSize();
    dialog->SetMinClientSize(least);
    IProfileStore& profile = Profile();
    const wxSize desktop = DesktopSize();
    const int width = profile.GetInt(section, L"width", 0);
    const int height = profile.GetInt(section, L"height", 0);
    // A size from a larger display than this one is not used.
    if (width > 0 && height > 0 && width <= desktop.x && height <= desktop.y)
        dialog->SetClientSize(wxSize(std::max(width, least.x), std::max(height, least.y)));
    // Kept when the dialog goes off the screen (a modal one ends), the close box included.
    dialog->Bind(wxEVT_SHOW, [dialog, section](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown() || dialog->IsIconized())
            return;
        const wxSize client = dialog->GetClientSize();
        Profile().WriteInt(section, L"width", client.x);
        Profile().WriteInt(section, L"height", client.y);
    });
}
