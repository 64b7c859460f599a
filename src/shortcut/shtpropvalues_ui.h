#pragma once
// "Shortcut Properties": shows one shortcut's properties, or collects those of a new
// one, and saves them on OK.  The rules live in CShtPropValues; this is the window.
#include <memory>
#include <string>

#include <wx/dialog.h>

#include "shortcut/shtpropvalues.h"

class CShortcut;
class wxBitmapButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxTextCtrl;

class CShtProp : public wxDialog {
public:
    static constexpr int IDC_BROWSE_TARGET = 1024;
    static constexpr int IDC_BROWSE_START = 1045;
    static constexpr int IDC_TARGET = 1088;
    static constexpr int IDC_DESCRIPTION = 1089;
    static constexpr int IDC_START_IN = 1090;
    static constexpr int IDC_LOCATION = 1091;
    static constexpr int IDC_CONTROL = 1093;
    static constexpr int IDC_ALT = 1094;
    static constexpr int IDC_RUN = 1095;
    static constexpr int IDC_KEY = 1097;
    static constexpr int IDC_SHIFT = 1098;
    static constexpr int IDC_BROWSE_LOCATION = 1099;
    static constexpr int IDC_ARGUMENTS = 1100;
    static constexpr int IDC_ICON = 1103;

    // `prefix` starts the names of new shortcuts ("Shortcut to ").
    CShtProp(const std::wstring& prefix, wxWindow* parent);
    ~CShtProp() override;

    // Edit mode: the loaded shortcut, kept by the caller; none (the default) adds one.
    void SetShortcut(CShortcut* shortcut) { m_pShortcut = shortcut; }

    // The boxes <-> the values.
    void ReadControls(CShtPropValues& values) const;
    void WriteControls(const CShtPropValues& values);
    CShtPropValues& Values() { return m_values; }

    // The buttons' work, also for tests.
    void BrowseTarget();
    void BrowseLocation();
    void BrowseStartIn();
    void ChooseIcon();
    void ProposeLocation();
    // OK: saves and ends the dialog; a failure is reported with its reason and the
    // dialog stays open with what was typed.
    void OnOK();
    // The file OK saved, or empty while nothing was saved.
    const std::wstring& SavedFile() const { return m_strSaved; }

    wxComboBox* GetLocationBox() const { return m_pLocation; }
    wxTextCtrl* GetTargetBox() const { return m_pTarget; }
    wxTextCtrl* GetArgumentsBox() const { return m_pArguments; }
    wxTextCtrl* GetStartInBox() const { return m_pStartIn; }
    wxTextCtrl* GetDescriptionBox() const { return m_pDescription; }
    wxChoice* GetRunList() const { return m_pRun; }
    wxChoice* GetKeyList() const { return m_pKey; }
    wxCheckBox* GetAltBox() const { return m_pAlt; }
    wxCheckBox* GetControlBox() const { return m_pControl; }
    wxCheckBox* GetShiftBox() const { return m_pShift; }
    wxBitmapButton* GetIconButton() const { return m_pIcon; }

private:
    void CreateControls();
    void OnInit(wxInitDialogEvent& event);
    void ShowIcon(const wxBitmap& bitmap);

    std::wstring m_strPrefix;
    CShortcut* m_pShortcut = nullptr;
    std::unique_ptr<CShortcut> m_pNew;
    CShtPropValues m_values;
    bool m_bInitialised = false;
    std::wstring m_strSaved;

    wxComboBox* m_pLocation = nullptr;
    wxBitmapButton* m_pIcon = nullptr;
    wxTextCtrl* m_pStartIn = nullptr;
    wxTextCtrl* m_pTarget = nullptr;
    wxTextCtrl* m_pDescription = nullptr;
    wxCheckBox* m_pAlt = nullptr;
    wxCheckBox* m_pControl = nullptr;
    wxCheckBox* m_pShift = nullptr;
    wxChoice* m_pRun = nullptr;
    wxChoice* m_pKey = nullptr;
    wxTextCtrl* m_pArguments = nullptr;
};
