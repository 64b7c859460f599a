#pragma once
// A push button that shows a colour swatch and a drop-down arrow; a click opens a
// small popup with the shared twenty-colour palette and "Other...", which asks the
// system's colour dialog.  The owner reads and writes `m_color` directly.
#include <cstdint>
#include <functional>

#include <wx/control.h>
#include <wx/dialog.h>

class CColorBtn;

class CColorBtnDlg : public wxDialog {
public:
    static constexpr int IDC_FIRST_CELL = 5101;  // cells 5101 .. 5120, row by row
    static constexpr int IDC_OTHER = 5121;

    // `selected` is the owner's remembered cell (-1 none).
    CColorBtnDlg(CColorBtn* owner, int selected);
    ~CColorBtnDlg() override;

    int GetSelected() const { return m_nSelected; }
    // A cell was used (clicked, or Enter / Space on it).
    void OnCell(int index);
    // The "Other..." button.
    void OnOther();
    // F1: the help on the palette, over the popup.
    void OnHelp();

    // The system colour dialog; tests put their own answer in.  True when a colour
    // was chosen (0x00BBGGRR in `colour`).
    using ColourChooser = std::function<bool(std::uint32_t& colour)>;
    static void SetColourChooser(ColourChooser chooser);
    // The popup now open, if any (tests).
    static CColorBtnDlg* Current();

private:
    void PlaceBelowOwner();
    void Grab();
    void Release();
    void OnShow(wxShowEvent& event);
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnCellKey(wxKeyEvent& event);
    // Escape and F1, wherever the popup's focus is; true when `event` was one of them.
    bool OnPopupKey(const wxKeyEvent& event);
    wxWindow* ChildAt(const wxPoint& screenPoint) const;

    CColorBtn* m_pOwner;
    int m_nSelected;
    wxWindow* m_pressed = nullptr;
};

class CColorBtn : public wxControl {
public:
    CColorBtn(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize);

    // Shows the popup and takes the chosen colour (then sends the button's click event
    // to the parent).
    void Choose();

    std::uint32_t m_color = 0x00FFFFFF;
    // The cell the popup opens on; it survives between openings.
    int m_nSelected = -1;

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    bool AcceptsFocus() const override { return IsEnabled(); }

    bool m_bPressed = false;
};
