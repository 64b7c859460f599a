#pragma once
// The folder picker: the system's folder chooser over the program's path text.
#include <wx/window.h>

#include "enum/folderpath.h"

class CDirDlg : public CFolderPath {
public:
    explicit CDirDlg(wxWindow* owner) : m_pOwner(owner) {}
    // wxID_OK when a folder was chosen (GetPath then gives the new text), else wxID_CANCEL.
    int ShowModal();

private:
    wxWindow* m_pOwner;
};
