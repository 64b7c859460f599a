#pragma once
// The log-in dialog a file server asks for: user, domain, password and "Remember".
// wxID_OK: Log On.  The logic is smblogin.
#include <wx/dialog.h>

#include "mainwnd/smblogin.h"

class wxCheckBox;
class wxTextCtrl;

class CSmbLoginDlg : public wxDialog {
public:
    CSmbLoginDlg(const CSmbLoginValues& values, wxWindow* parent);
    // What the user typed.
    CSmbLoginValues Values() const;

    wxTextCtrl* m_user = nullptr;
    wxTextCtrl* m_domain = nullptr;
    wxTextCtrl* m_password = nullptr;
    wxCheckBox* m_remember = nullptr;

private:
    CSmbLoginValues m_values;
};

// Installs the dialog as the SMB provider's prompt and the desktop keyring as its
// password store, for the life of the window `parent`.
void InstallSmbLogin(wxWindow* parent);
