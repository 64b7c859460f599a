#include "controls/bigicon_ui.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "app/appresources_ui.h"

CBigIcon::CBigIcon(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CBigIcon::OnPaint, this);
    // Like the disabled button it stands for, it takes no clicks and no focus.
    Disable();
}

wxSize CBigIcon::FramedSize()
{
    int cx = wxSystemSettings::GetMetric(wxSYS_ICON_X);
    int cy = wxSystemSettings::GetMetric(wxSYS_ICON_Y);
    if (cx <= 0 || cy <= 0)
        cx = cy = 32;
    return wxSize(2 * cx + 8, 2 * cy + 8);
}

void CBigIcon::OnPaint(wxPaintEvent& /*event*/)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    const int w = size.x;
    const int h = size.y;
    const wxColour face = GetParent() ? GetParent()->GetBackgroundColour()
                                      : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    dc.SetBackground(wxBrush(face));
    dc.Clear();

    const wxIconBundle icons = LoadAppIcon();
    if (icons.IsEmpty())
        return;
    // The frame: black outline with a white edge inside it, then the shadow strips.
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(0, 0, w - kShadow, h - kShadow);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(64, 64, 64)));
    dc.DrawRectangle(w - kShadow, kShadow, kShadow, h - kShadow);
    dc.DrawRectangle(kShadow, h - kShadow, w - kShadow, kShadow);

    // The icon, stretched over the face inside the frame.
    const wxRect inner(2, 2, w - 8, h - 8);
    if (inner.width <= 0 || inner.height <= 0)
        return;
    dc.SetBrush(wxBrush(face));
    dc.DrawRectangle(inner);
    // Drawn from the icon at least as large as the screen's pixels under the face (twice
    // the size on a screen at 200 %), and only ever shrunk: a stretched icon is blurred.
    const double scale = GetContentScaleFactor();
    const wxSize pixels(wxRound(inner.width * scale), wxRound(inner.height * scale));
    wxIcon icon = icons.GetIcon(pixels, wxIconBundle::FALLBACK_NEAREST_LARGER);
    if (!icon.IsOk())
        return;
    wxBitmap bitmap;
    bitmap.CopyFromIcon(icon);
    wxImage image = bitmap.ConvertToImage();
    if (image.GetSize() != pixels)
        image.Rescale(pixels.x, pixels.y, wxIMAGE_QUALITY_HIGH);
    dc.DrawBitmap(wxBitmap(image, -1, scale), inner.GetTopLeft(), true);
}
