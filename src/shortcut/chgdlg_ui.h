#pragma once
// "Change paths" (dialog 116): the find and change strings of a Find or Replace run,
// one per line, the run's switches, and "&Get Mappings", which adds the connected
// network drives to both boxes.  Ends with 1 ("&Search"), 6 ("&Replace") or 2
// ("Cancel"); after the first two the values hold what the user set.
#include <functional>

#include <wx/dialog.h>

#include "run/runhost.h"
#include "shortcut/drivemappings.h"

class wxCheckBox;
class wxTextCtrl;

class CChgDlg : public wxDialog {
public:
    static constexpr int IDD = 116;
    static constexpr int IDC_FIND = 1084;
    static constexpr int IDC_REPLACE_TEXT = 1085;
    static constexpr int IDC_UNC_FIRST = 1102;
    static constexpr int IDC_CHECK_PATHS = 1103;
    static constexpr int IDC_TRACKING = 1104;
    static constexpr int IDC_PROMPT = 1106;
    static constexpr int IDC_SHOW_PROGRESS = 1107;
    static constexpr int IDC_SEARCH = 1;  // the default button
    static constexpr int IDC_REPLACE = 6;
    static constexpr int IDC_CANCEL = 2;
    static constexpr int IDC_GET_MAPPINGS = 3;

    explicit CChgDlg(wxWindow* pParent);

    // Makes the window (once) and shows it modally: IDC_SEARCH, IDC_REPLACE or
    // IDC_CANCEL.
    int DoModal();
    bool Create();

    // Controls -> values (false: the find text is empty; the message was shown and
    // the dialog stays), or values -> controls.
    bool DoDataExchange(bool bSaveAndValidate);
    void GetMappings();

    CChangePathsValues m_values;
    // Where the drive, share and mount tables come from (tests give their own).
    std::function<CMappingSource()> m_mappingSource = CurrentMappingSource;

    wxTextCtrl* m_edtFind = nullptr;
    wxTextCtrl* m_edtReplace = nullptr;
    wxCheckBox* m_chkCheckPaths = nullptr;
    wxCheckBox* m_chkUncFirst = nullptr;
    wxCheckBox* m_chkTracking = nullptr;
    wxCheckBox* m_chkPrompt = nullptr;
    wxCheckBox* m_chkShowProgress = nullptr;

private:
    void CreateControls();
    void OnButton(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);

    wxWindow* m_pParentWnd;
};
