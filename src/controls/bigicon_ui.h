#pragma once
// The About box's picture: the application icon drawn large, in a black frame with a
// dark grey shadow below and to the right.
#include <wx/control.h>

class CBigIcon : public wxControl {
public:
    // Width of the shadow strips, in pixels.
    static constexpr int kShadow = 4;

    CBigIcon(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
    // Twice the system icon size plus room for the frame and the shadow.
    static wxSize FramedSize();

    bool AcceptsFocus() const override { return false; }

private:
    void OnPaint(wxPaintEvent& event);
};
