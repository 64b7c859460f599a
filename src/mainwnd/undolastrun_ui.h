#pragma once
// The "Undo Last Run" window: the run, its files with what would happen to each, and
// the question.  wxID_OK: restore.
#include <wx/dialog.h>

class CUndoLastRun;
class wxListCtrl;

class CUndoLastRunDlg : public wxDialog {
public:
    CUndoLastRunDlg(const CUndoLastRun& undo, wxWindow* parent);

    wxListCtrl* m_list = nullptr;
};
