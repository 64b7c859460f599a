#pragma once
// A dialog that the user can resize: it never gets smaller than the size it was made
// at (its template), moves or stretches the controls registered with AddControl by as
// much as the window grows or shrinks, may draw a size grip in its bottom-right
// corner, and remembers its rectangle in the profile between runs.
//
// A derived dialog registers its controls in its constructor, before the window
// exists, and builds its controls in CreateControls at their template places; the
// layout then starts from the template size, so a restored, larger rectangle moves
// the controls by its difference to the template.
#include <cstdint>
#include <string>
#include <vector>

#include <wx/dialog.h>

class CResizingDialog : public wxDialog {
public:
    // How a registered control follows a size change by dx, dy.
    enum : std::uint16_t {
        MoveX = 1,  // right by dx (not with SizeX)
        MoveY = 2,  // down by dy (not with SizeY)
        SizeX = 4,  // wider by dx
        SizeY = 8,  // taller by dy
    };

    struct CCtlInfo {
        wxWindow* m_hCtl = nullptr;  // looked up by this when m_nID is 0
        unsigned m_nID = 0;
        std::uint16_t m_wFlags = 0;
    };
    using CCtlInfoArray = std::vector<CCtlInfo>;

    CResizingDialog(unsigned nDlgId, wxWindow* pParent);
    ~CResizingDialog() override;

    // Makes the window: the template's controls (CreateControls), the minimum size,
    // then the saved rectangle.  False when the window could not be made.
    bool Create(const wxString& caption);
    // Makes the window when it is not there yet and shows it modally; returns the id
    // the dialog ended with.
    int DoModal(const wxString& caption);

    // Ignored when `flags` is 0.  Registering the first control of a dialog whose
    // window already exists lays the controls out from its current size on.
    void AddControl(unsigned id, std::uint16_t flags, wxWindow* handle = nullptr);

    // The profile section of the window rectangle: the dialog id in lower-case
    // hexadecimal ("69" for dialog 105).
    virtual std::wstring GetSectionName() const;

    // Writes the window rectangle ("top", "left", "right", "bottom") to the section.
    void SaveWindowRect() const;

    // A dialog laid out by sizers gets the same treatment: the user may resize it, it
    // never gets smaller than its fitted size, and its client size comes back from the
    // profile section `section` ("width", "height") each time it is made.  Call once
    // the dialog has its sizer and is fitted.
    static void KeepSize(wxDialog* dialog, const std::wstring& section);

    // Dialog units of this dialog's font to pixels.
    wxRect DluRect(int x, int y, int w, int h) const;

    // The corner square that resizes the window, in client coordinates.
    wxRect GetGripRect() const;

    int m_bSavePos = 1;
    int m_bSizeGrip = 0;
    wxSize m_sizeMin{0, 0};
    wxSize m_sizeLast{0, 0};
    CCtlInfoArray m_ctlInfo;
    unsigned m_nDlgId;
    wxRect m_rcGrip;

protected:
    // The template: the dialog's controls at their places and its client size.
    virtual void CreateControls() = 0;
    // Runs after the window and its rectangle are set up (the dialog initialisation).
    virtual void OnInitDialog() {}

private:
    void RestoreWindowRect();
    void OnSizeChanged();
    void LayoutControls(int dx, int dy, bool bLimit);
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    wxWindow* m_pParentWnd;
    wxSize m_sizeDecor{0, 0};  // the frame around the client area when the window was made
    // Grip drag: where it started (screen) and the window size then.
    bool m_bDragging = false;
    wxPoint m_ptDragStart;
    wxSize m_sizeDragStart;
};
