#pragma once
// The "Undo Last Run" window: the run, its files with what would happen to each, and
// the question.  wxID_OK: restore.
#include <vector>

#include <wx/dialog.h>

class CUndoLastRun;
class wxListCtrl;

class CUndoLastRunDlg : public wxDialog {
public:
    CUndoLastRunDlg(const CUndoLastRun& undo, wxWindow* parent);

    wxListCtrl* m_list = nullptr;

private:
    // The shortcut column takes the width the outcome column leaves.
    void FitPathColumn();

    std::vector<wxString> m_paths;
};
