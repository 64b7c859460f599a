#pragma once
// The options sheet's "General" page: recent-paths count, result colours, output
// file, name prefix for new shortcuts, file masks and the progress window switch.
#include <wx/panel.h>

#include "options/optionsvalues.h"

class CColorBtn;
class wxCheckBox;
class wxSpinButton;
class wxSpinEvent;
class wxTextCtrl;

class CGenPage : public wxPanel {
public:
    static constexpr int IDC_MASK = 1007;
    static constexpr int IDC_OUTPUT_FILE = 1018;
    static constexpr int IDC_START_WITH = 1019;
    static constexpr int IDC_FOUND_COLOR = 1031;
    static constexpr int IDC_FILE_COLOR = 1032;
    static constexpr int IDC_MAX_ITEMS = 1040;
    static constexpr int IDC_BROWSE_OUTPUT = 1043;
    static constexpr int IDC_EDIT_MASKS = 1099;
    static constexpr int IDC_SPIN_MAX_ITEMS = 1103;
    static constexpr int IDC_APPEND = 1117;
    static constexpr int IDC_SHOW_PROGRESS = 1121;

    explicit CGenPage(wxWindow* parent);

    // Values -> controls.
    void Load(const COptionsValues& values);
    // Controls -> values.  A recent-paths count that is no integer from 5 to 50 is
    // refused with its message; the focus then goes back to its field.
    bool Save(COptionsValues& values);

    // Button 1043: the file chosen becomes the output file.
    void OnBrowseOutput();
    // Button 1099: the include/exclude dialog over the masks typed.
    void OnEditMasks();

    wxTextCtrl* m_editMask = nullptr;
    wxTextCtrl* m_edtMaxItems = nullptr;
    wxTextCtrl* m_edtOutputFile = nullptr;
    wxTextCtrl* m_edtStartWith = nullptr;
    wxSpinButton* m_spinMaxItems = nullptr;
    CColorBtn* m_btnFileColor = nullptr;
    CColorBtn* m_btnFoundColor = nullptr;
    wxCheckBox* m_chkAppend = nullptr;
    wxCheckBox* m_chkShowProgress = nullptr;

private:
    void CreateControls();
    void OnSpin(wxSpinEvent& event);
};
