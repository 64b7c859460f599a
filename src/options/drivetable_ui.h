#pragma once
// The options sheet's "Drives" page: which host folder each drive letter and each
// \\server\share stands for.  The defaults are marked and can be put back.
#include <wx/dialog.h>
#include <wx/panel.h>

#include "options/drivetable.h"

class wxListCtrl;
class wxTextCtrl;

class CDrivesPage : public wxPanel {
public:
    static constexpr int IDC_DRIVES = 1201;
    static constexpr int IDC_SHARES = 1202;
    static constexpr int IDC_ADD_DRIVE = 1203;
    static constexpr int IDC_EDIT_DRIVE = 1204;
    static constexpr int IDC_REMOVE_DRIVE = 1205;
    static constexpr int IDC_ADD_SHARE = 1206;
    static constexpr int IDC_EDIT_SHARE = 1207;
    static constexpr int IDC_REMOVE_SHARE = 1208;
    static constexpr int IDC_RESTORE = 1209;

    explicit CDrivesPage(wxWindow* parent);

    void Load(const CDriveTable& table);
    const CDriveTable& GetTable() const { return m_table; }
    // Whether the tables were changed on this page.
    bool IsChanged() const { return m_bChanged; }

    // Puts an entry at place `editing` of its table (-1: a new one) when it passes the
    // checks; otherwise shows why and returns false.
    bool Commit(bool share, int editing, CDriveEntry entry);
    void Remove(bool share, int index);
    void RestoreDefaults();

    wxListCtrl* m_lstDrives = nullptr;
    wxListCtrl* m_lstShares = nullptr;

private:
    void CreateControls();
    void ShowTables();
    void OpenEditor(bool share, bool add);
    void UpdateButtons();

    CDriveTable m_table;
    bool m_bChanged = false;
};

// Asks for one entry: its name and its host folder, with a folder chooser.
class CDriveEntryDlg : public wxDialog {
public:
    static constexpr int IDC_NAME = 1210;
    static constexpr int IDC_FOLDER = 1211;
    static constexpr int IDC_BROWSE = 1212;

    CDriveEntryDlg(CDrivesPage* page, bool share, int editing, const CDriveEntry& entry);

    wxTextCtrl* m_edtName = nullptr;
    wxTextCtrl* m_edtFolder = nullptr;

private:
    void OnOK();
    void OnBrowse();

    CDrivesPage* m_pPage;
    bool m_bShare;
    int m_nEditing;
};
