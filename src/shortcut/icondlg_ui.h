#pragma once
// "Choose Icon": every icon of one file in a list; the user picks one or loads
// another file.  Returns the file name and the icon's index.
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "platform/icons.h"

class wxTextCtrl;
class wxVListBox;
class CIconListBox;

class CIconDialog : public wxDialog {
public:
    static constexpr int IDC_FILE_NAME = 1000;
    static constexpr int IDC_ICONS = 1004;
    static constexpr int IDC_BROWSE_ICONS = 3;

    // Starts on the default file (SHELL32.dll of a Windows installation, else the
    // program's own icon file) and its first icon.
    explicit CIconDialog(wxWindow* parent);
    ~CIconDialog() override;

    // Set before showing; after OK the choice.
    std::wstring m_strFileName;
    int m_nIconIndex = 0;

    // Lists the icons of m_strFileName (a file without icons is reported) and
    // selects the first.
    void FillIconList();
    int GetIconCount() const;
    // The chosen path as the Browse button's file dialog would give it.
    void BrowseTo(const std::wstring& path);
    // OK: in the file name box it loads that file instead; without a selection it asks
    // for one.  True when the dialog closes.
    bool OnOK();

    wxTextCtrl* GetFileBox() const { return m_pFile; }
    wxVListBox* GetIconList() const;

    // The icon file shipped with the program (beside it, in its data folder).
    static std::wstring ShippedIconFile();

private:
    void OnInit(wxInitDialogEvent& event);
    void OnBrowse(wxCommandEvent& event);
    void OnOKButton(wxCommandEvent& event);
    void OnDoubleClick(wxCommandEvent& event);

    bool m_bInitialised = false;
    wxTextCtrl* m_pFile = nullptr;
    CIconListBox* m_pList = nullptr;
};
