#pragma once
// "Include/Exclude Files and Directories": the mask text edited as an ordered list of
// rules.  The editing itself is CIncExclEditor's; this window shows it.
#include <string>

#include <wx/dialog.h>

#include "enum/incexclrules.h"

class wxCheckBox;
class wxListBox;
class wxRadioButton;
class wxTextCtrl;

class CIncExclDlg : public wxDialog {
public:
    static constexpr int IDC_LIST = 1002;
    static constexpr int IDC_INCLUDE = 1003;
    static constexpr int IDC_EXCLUDE = 1004;
    static constexpr int IDC_FILES = 1005;
    static constexpr int IDC_DIR_MATCH = 1006;
    static constexpr int IDC_UP = 1007;
    static constexpr int IDC_DOWN = 1008;
    static constexpr int IDC_ADD = 1009;
    static constexpr int IDC_DELETE = 1011;
    static constexpr int IDC_ALL = 1012;
    static constexpr int IDC_USE_MATCH = 1013;
    static constexpr int IDC_ANY_LEVELS = 1014;
    static constexpr int IDC_ALSO_SUBDIRS = 1015;
    static constexpr int IDC_APPLY = 1063;
    static constexpr int IDC_INSERT = 1069;

    CIncExclDlg(const std::wstring& masks, wxWindow* parent);

    // After OK: the new mask text.
    std::wstring m_strMasks;
    CIncExclEditor& GetEditor() { return m_editor; }

    // Runs one of the editor's actions as its button does: the controls go into the
    // fields first, the result is shown afterwards.
    void Run(void (CIncExclEditor::*action)());
    void SelectLine(int line);
    void OnOK();

private:
    void CreateControls();
    void ReadControls();
    void ShowEditor();
    void OnDirText();

    CIncExclEditor m_editor;
    wxListBox* m_list = nullptr;
    wxRadioButton* m_radAll = nullptr;
    wxRadioButton* m_radUseMatch = nullptr;
    wxRadioButton* m_radInclude = nullptr;
    wxRadioButton* m_radExclude = nullptr;
    wxCheckBox* m_chkAnyLevels = nullptr;
    wxCheckBox* m_chkAlsoSubdirs = nullptr;
    wxTextCtrl* m_edtDirMatch = nullptr;
    wxTextCtrl* m_edtFiles = nullptr;
};
