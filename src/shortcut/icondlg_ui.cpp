/*
 * Implements the Choose Icon dialog: a file name box, an owner-drawn list with one bitmap per icon
 * of that file, and OK, Cancel and Browse buttons. FillIconList rebuilds the list from
 * m_strFileName. It runs once on the first init event, and again through BrowseTo whenever Browse
 * or OK in the file box names a file. The OK button and a double click both go through OnOK, so
 * m_strFileName and m_nIconIndex hold the choice only after it returns true.
 */
#include "shortcut/icondlg_ui.h"

#include <wx/intl.h>
#include <wx/brush.h>
#include <wx/button.h>
#include <wx/dc.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/vlbox.h>

#include "app/appresources_ui.h"
#include "app/helpbook_ui.h"
#include "app/messageids.h"
#include "app/messages.h"
#include "app/msgbox_ui.h"
#include "controls/dialogmnemonics_ui.h"
#include "platform/winpath.h"
#include "shortcut/filedialogs_ui.h"
#include "shortcut/iconbitmap_ui.h"
#include "shortcut/iconfile.h"

// One row per icon, drawn 2 px from the left and 4 px from the top of its row.
class CIconListBox : public wxVListBox {
public:
    CIconListBox(wxWindow* parent, wxWindowID id)
        : wxVListBox(parent, id, wxDefaultPosition, wxSize(-1, 220), wxLB_SINGLE | wxVSCROLL | wxALWAYS_SHOW_SB)
    {
        SetBackgroundColour(*wxWHITE);
    }
    void SetIcons(std::vector<wxBitmap> icons)
    {
        m_icons = std::move(icons);
        // The item count follows the vector, so the list asks only for rows that m_icons has;
        // OnDrawItem still checks n and skips null bitmaps.
        SetItemCount(m_icons.size());
        Refresh();
    }
    std::size_t IconCount() const { return m_icons.size(); }

protected:
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override
    {
        dc.SetPen(*wxTRANSPARENT_PEN);
        // A selected row is filled with the highlight colour and the others with white, matching
        // the background set in the constructor.
        dc.SetBrush(wxBrush(IsSelected(n) ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT) : *wxWHITE));
        dc.DrawRectangle(rect);
    }
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override
    {
        if (n < m_icons.size() && m_icons[n].IsOk())
            dc.DrawBitmap(m_icons[n], rect.x + 2, rect.y + 4, true);
    }
    wxCoord OnMeasureItem(size_t /*n*/) const override
    {
        // Each row is one system icon height plus 12 px, leaving room for the 4 px top offset at
        // which OnDrawItem draws.
        return wxSystemSettings::GetMetric(wxSYS_ICON_Y, GetParent()) + 12;
    }

private:
    std::vector<wxBitmap> m_icons;
};

std::wstring CIconDialog::ShippedIconFile()
{
    const wxFileName file(AppDataDir(), "icons.dll");
    return CPathNamespace::Get().FromHost(std::string(file.GetFullPath().utf8_str()));
}

CIconDialog::CIconDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString(LoadMessage(msg::kChooseIcon)), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE)
{
    // The dialog starts on DefaultIconFile; a caller may overwrite m_strFileName before it is
    // shown, since the list is first filled only on the init event.
    m_strFileName = DefaultIconFile(ShippedIconFile());

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, _("&File name:")), 0, wxLEFT | wxRIGHT | wxTOP, 10);
    m_pFile = new wxTextCtrl(this, IDC_FILE_NAME, wxEmptyString, wxDefaultPosition, wxSize(300, -1));
    top->Add(m_pFile, 0, wxEXPAND | wxALL, 10);
    top->Add(new wxStaticText(this, wxID_ANY, _("&Current icon:")), 0, wxLEFT | wxRIGHT, 10);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_pList = new CIconListBox(this, IDC_ICONS);
    row->Add(m_pList, 1, wxEXPAND | wxRIGHT, 10);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto* ok = new wxButton(this, wxID_OK, _("OK"));
    ok->SetDefault();
    buttons->Add(ok, 0, wxEXPAND | wxBOTTOM, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), 0, wxEXPAND | wxBOTTOM, 5);
    buttons->Add(new wxButton(this, IDC_BROWSE_ICONS, _("&Browse...")), 0, wxEXPAND);
    row->Add(buttons, 0);
    top->Add(row, 1, wxEXPAND | wxALL, 10);
    EnableDialogMnemonics(this);
    SetSizerAndFit(top);
    CentreOnParent();

    Bind(wxEVT_INIT_DIALOG, &CIconDialog::OnInit, this);
    Bind(wxEVT_BUTTON, &CIconDialog::OnBrowse, this, IDC_BROWSE_ICONS);
    Bind(wxEVT_BUTTON, &CIconDialog::OnOKButton, this, wxID_OK);
    BindHelpTopic(this, help::kChooseIcon);
    // Bound on the list, so a double click on a row passes the same OnOK checks as the OK button.
    m_pList->Bind(wxEVT_LISTBOX_DCLICK, &CIconDialog::OnDoubleClick, this);
}

CIconDialog::~CIconDialog() = default;

wxVListBox* CIconDialog::GetIconList() const { return m_pList; }

int CIconDialog::GetIconCount() const { return static_cast<int>(m_pList->IconCount()); }

void CIconDialog::FillIconList()
{
    // Clearing first means a file without icons leaves the list empty rather than showing the
    // previous file's icons.
    m_pList->SetIcons({});
    // ChangeValue updates the box without sending a text event.
    m_pFile->ChangeValue(wxString(m_strFileName));
    const int count = CountIcons(m_strFileName);
    if (count <= 0) {
        std::wstring text = LoadMessage(msg::kNoIconsInFile);
        // Only the first "%1" of the message is replaced by the file name.
        const std::size_t at = text.find(L"%1");
        if (at != std::wstring::npos)
            text.replace(at, 2, m_strFileName);
        QvMessageBox(text, wxOK | wxICON_WARNING, this);
        return;
    }
    std::vector<wxBitmap> icons;
    for (int i = 0; i < count; ++i)
        icons.push_back(IconBitmap(ExtractIcon(m_strFileName, i, true)));
    m_pList->SetIcons(std::move(icons));
    // The first icon is selected, so OK succeeds without the user picking one.
    m_pList->SetSelection(0);
}

void CIconDialog::OnInit(wxInitDialogEvent& /*event*/)
{
    // GTK initialises a dialog again each time it is shown; what the user typed stays.
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    FillIconList();
    // An index set by the caller is used only when it is in range; otherwise the first-icon
    // selection made by FillIconList stays.
    if (m_nIconIndex >= 0 && m_nIconIndex < GetIconCount()) {
        m_pList->SetSelection(m_nIconIndex);
        m_pList->ScrollToRow(static_cast<size_t>(m_nIconIndex));
    }
}

void CIconDialog::BrowseTo(const std::wstring& path)
{
    m_strFileName = path;
    // The index is reset so that a newly loaded file starts on its first icon.
    m_nIconIndex = 0;
    FillIconList();
}

void CIconDialog::OnBrowse(wxCommandEvent& /*event*/)
{
    std::wstring chosen;
    if (RunOpenFileDialog(this, LoadMessage(msg::kChooseIcon),
                          _("Icon Files | *.ico;*.exe;*.dll|Programs |*.exe|Libraries |*.dll;*.ocx|Icons|*.ico|All Files|*.*||").ToStdWstring(),
                          std::wstring(), std::wstring(), chosen))
        BrowseTo(chosen);
}

bool CIconDialog::OnOK()
{
    // With the focus in the file box, OK loads the typed name and returns false, so the dialog
    // stays open on the new list.
    if (FindFocus() == m_pFile) {
        BrowseTo(m_pFile->GetValue().ToStdWstring());
        return false;
    }
    // The name is taken from the box, so an edit that was never loaded is still what the caller
    // gets back.
    m_strFileName = m_pFile->GetValue().ToStdWstring();
    const int selected = m_pList->GetSelection();
    if (selected == wxNOT_FOUND) {
        QvMessageBox(LoadMessage(msg::kSelectAnIcon), wxOK | wxICON_WARNING, this);
        return false;
    }
    // The selection is stored only on success; a failed OK leaves m_nIconIndex as it was.
    m_nIconIndex = selected;
    return true;
}

void CIconDialog::OnOKButton(wxCommandEvent& /*event*/)
{
    if (OnOK())
        EndModal(wxID_OK);
}

void CIconDialog::OnDoubleClick(wxCommandEvent& /*event*/)
{
    if (OnOK())
        EndModal(wxID_OK);
}
