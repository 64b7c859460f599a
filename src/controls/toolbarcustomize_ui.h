#pragma once
// The Customize Toolbar dialog: the buttons the toolbar can take (a separator always
// among them) beside the ones it shows, each with its picture and its tooltip name;
// Add, Remove, Move Up, Move Down, Reset (to the arrangement last saved), Help and
// Close.  Every change shows on the toolbar at once; the toolbar saves the result when
// the dialog closes.
#include <wx/dialog.h>

#include "controls/toolbarcustomize.h"

class CFsToolBar;
class wxButton;
class wxImageList;
class wxListEvent;
class wxListView;

class CCustomizeToolbarDlg : public wxDialog {
public:
    CCustomizeToolbarDlg(wxWindow* parent, CFsToolBar& toolbar);
    ~CCustomizeToolbarDlg() override;

    // Selection in the lists (-1 for none).
    int GetAvailableSelection() const;
    int GetCurrentSelection() const;
    void SelectAvailable(int index);
    void SelectCurrent(int index);

    // The commands of the buttons, as clicking them does.
    void OnAdd();
    void OnRemove();
    void OnMoveUp();
    void OnMoveDown();
    void OnReset();
    void OnHelp();

    const CToolbarCustomizeModel& GetModel() const { return m_model; }
    wxListView* GetAvailableList() const { return m_lstAvailable; }
    wxListView* GetCurrentList() const { return m_lstCurrent; }
    wxButton* GetButton(int id) const;

private:
    void CreateControls();
    void FillLists(int availSel, int currentSel);
    void Fill(wxListView& list, const std::vector<unsigned>& commands, int selection);
    void Apply(int availSel, int currentSel);
    void UpdateButtons();

    CFsToolBar& m_toolbar;
    CToolbarCustomizeModel m_model;
    wxListView* m_lstAvailable = nullptr;
    wxListView* m_lstCurrent = nullptr;
    wxImageList* m_images = nullptr;
};
