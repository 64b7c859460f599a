/*
 * The Drives page keeps its own copy of a CDriveTable and shows the drive and share tables in two
 * report lists, each with a third column that marks the entries equal to a default. Add and Edit
 * open a CDriveEntryDlg modally; its OK button hands the typed entry to Commit, which runs the
 * table's check, stores or appends the entry, sorts, redraws and sets the changed flag. Remove and
 * Restore Defaults change the copy directly and redraw the same way. Every change ends in
 * ShowTables, which refills both lists in table order, so a list's row number is always the index
 * into its table. Load replaces the copy and clears the flag; GetTable and IsChanged hand the
 * result back to the caller.
 */
#include "options/drivetable_ui.h"

#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/helpbook_ui.h"
#include "app/langmodule_ui.h"
#include "app/msgbox_ui.h"
#include "controls/dialogmnemonics_ui.h"

CDrivesPage::CDrivesPage(wxWindow* parent) : wxPanel(parent, wxID_ANY)
{
    CreateControls();
}

void CDrivesPage::CreateControls()
{
    // Four dialog units across in pixels; the spacing below uses half, one or two times this gap.
    const int gap = ConvertDialogToPixels(wxSize(4, 0)).x;
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Builds a single-selection report list with three columns: the name, the folder, and an
    // untitled column that ShowTables fills with the default mark.
    auto makeList = [this](int id, const wxString& first) {
        auto* list = new wxListCtrl(this, id, wxDefaultPosition, ConvertDialogToPixels(wxSize(170, 48)),
                                    wxLC_REPORT | wxLC_SINGLE_SEL);
        list->AppendColumn(first, wxLIST_FORMAT_LEFT, ConvertDialogToPixels(wxSize(44, 0)).x);
        list->AppendColumn(_("Folder"), wxLIST_FORMAT_LEFT, ConvertDialogToPixels(wxSize(90, 0)).x);
        list->AppendColumn(wxString(), wxLIST_FORMAT_LEFT, ConvertDialogToPixels(wxSize(30, 0)).x);
        return list;
    };
    // Each button of the page has a letter of its own.
    auto makeButtons = [this, gap](int add, int edit, int remove, const wxString& addText, const wxString& editText,
                                   const wxString& removeText) {
        auto* col = new wxBoxSizer(wxVERTICAL);
        col->Add(new wxButton(this, add, addText), 0, wxEXPAND | wxBOTTOM, gap / 2);
        col->Add(new wxButton(this, edit, editText), 0, wxEXPAND | wxBOTTOM, gap / 2);
        col->Add(new wxButton(this, remove, removeText), 0, wxEXPAND);
        return col;
    };

    top->Add(new wxStaticText(this, wxID_ANY, _("Dri&ves (letter and the folder it stands for):")), 0,
             wxBOTTOM, gap / 2);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_lstDrives = makeList(IDC_DRIVES, _("Drive"));
    row->Add(m_lstDrives, 1, wxEXPAND | wxRIGHT, gap);
    row->Add(makeButtons(IDC_ADD_DRIVE, IDC_EDIT_DRIVE, IDC_REMOVE_DRIVE, _("A&dd..."), _("&Edit..."), _("&Remove")), 0);
    top->Add(row, 1, wxEXPAND | wxBOTTOM, 2 * gap);

    top->Add(new wxStaticText(this, wxID_ANY, _("&Network shares (\\\\server\\share and its folder):")), 0,
             wxBOTTOM, gap / 2);
    row = new wxBoxSizer(wxHORIZONTAL);
    m_lstShares = makeList(IDC_SHARES, _("Share"));
    row->Add(m_lstShares, 1, wxEXPAND | wxRIGHT, gap);
    row->Add(makeButtons(IDC_ADD_SHARE, IDC_EDIT_SHARE, IDC_REMOVE_SHARE, _("&Add..."), _("Edi&t..."), _("Re&move")),
             0);
    top->Add(row, 1, wxEXPAND | wxBOTTOM, 2 * gap);

    top->Add(new wxButton(this, IDC_RESTORE, _("Restore De&faults")), 0);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(top, 1, wxEXPAND | wxALL, 2 * gap);
    SetSizer(outer);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OpenEditor(false, true); }, IDC_ADD_DRIVE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OpenEditor(false, false); }, IDC_EDIT_DRIVE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OpenEditor(true, true); }, IDC_ADD_SHARE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OpenEditor(true, false); }, IDC_EDIT_SHARE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // GetNextItem gives -1 when no row is selected, and Remove's range check turns that into
        // no change.
        Remove(false, static_cast<int>(m_lstDrives->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)));
    }, IDC_REMOVE_DRIVE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        Remove(true, static_cast<int>(m_lstShares->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)));
    }, IDC_REMOVE_SHARE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RestoreDefaults(); }, IDC_RESTORE);
    for (wxListCtrl* list : {m_lstDrives, m_lstShares}) {
        // Edit and Remove follow the selection; Skip lets the list's own handling of the event go
        // on.
        list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) { UpdateButtons(); e.Skip(); });
        list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent& e) { UpdateButtons(); e.Skip(); });
    }
    // The folder column takes the width the other two leave.
    for (wxListCtrl* list : {m_lstDrives, m_lstShares})
        list->Bind(wxEVT_SIZE, [list](wxSizeEvent& event) {
            event.Skip();
            // The width is measured after the resize has been handled, so the client size is the
            // new one. Say the client is 300 pixels wide with columns 0 and 2 at 88 and 60: the
            // folder column gets 152.
            list->CallAfter([list] {
                const int rest = list->GetClientSize().x - list->GetColumnWidth(0) - list->GetColumnWidth(2);
                // A list narrower than the other two columns leaves the folder column as it is,
                // and an equal width is not set again.
                if (rest > 0 && rest != list->GetColumnWidth(1))
                    list->SetColumnWidth(1, rest);
            });
        });
    // Double-click or Enter on a row edits it as the Edit button does.
    m_lstDrives->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OpenEditor(false, false); });
    m_lstShares->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OpenEditor(true, false); });
}

void CDrivesPage::Load(const CDriveTable& table)
{
    // Edits go to this copy only; the caller takes them back through GetTable.
    m_table = table;
    m_bChanged = false;
    ShowTables();
}

void CDrivesPage::ShowTables()
{
    const wxString mark = _("default");
    // Each list is rebuilt from scratch, so row i always shows entries[i]; Commit, Remove and
    // OpenEditor pass row numbers as table indices and rely on this.
    auto fill = [&](wxListCtrl* list, const std::vector<CDriveEntry>& entries, bool share) {
        list->DeleteAllItems();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const long item = list->InsertItem(static_cast<long>(i), wxString(entries[i].m_strName));
            list->SetItem(item, 1, wxString(entries[i].m_strFolder));
            // The mark goes only on an entry that equals a default exactly, folder included.
            const bool isDefault = share ? m_table.IsDefaultShare(entries[i]) : m_table.IsDefaultDrive(entries[i]);
            list->SetItem(item, 2, isDefault ? mark : wxString());
        }
    };
    fill(m_lstDrives, m_table.m_drives, false);
    fill(m_lstShares, m_table.m_shares, true);
    // The refilled lists have no selected row, so Edit and Remove end up disabled after each
    // change.
    UpdateButtons();
}

void CDrivesPage::UpdateButtons()
{
    const bool drive = m_lstDrives->GetSelectedItemCount() > 0;
    const bool share = m_lstShares->GetSelectedItemCount() > 0;
    FindWindow(IDC_EDIT_DRIVE)->Enable(drive);
    FindWindow(IDC_REMOVE_DRIVE)->Enable(drive);
    FindWindow(IDC_EDIT_SHARE)->Enable(share);
    FindWindow(IDC_REMOVE_SHARE)->Enable(share);
}

bool CDrivesPage::Commit(bool share, int editing, CDriveEntry entry)
{
    // The check may rewrite entry.m_strName into the table's form (for example "c" into "C:"), so
    // the entry is taken by value and the rewritten one is what gets stored.
    const std::wstring message = share ? m_table.CheckShare(entry, editing) : m_table.CheckDrive(entry, editing);
    if (!message.empty()) {
        // Returning false keeps the entry dialog open with the user's text in it.
        QvMessageBox(message, wxOK, this);
        return false;
    }
    std::vector<CDriveEntry>& entries = share ? m_table.m_shares : m_table.m_drives;
    // An index outside the table, such as -1 for a new entry, appends instead of replacing.
    if (editing >= 0 && editing < static_cast<int>(entries.size()))
        entries[static_cast<std::size_t>(editing)] = entry;
    else
        entries.push_back(entry);
    // A new or renamed entry can belong elsewhere in name order: editing D: into A: moves it to
    // the first row.
    m_table.Sort();
    m_bChanged = true;
    ShowTables();
    return true;
}

void CDrivesPage::Remove(bool share, int index)
{
    std::vector<CDriveEntry>& entries = share ? m_table.m_shares : m_table.m_drives;
    // Nothing selected (-1) or a stale index leaves the table and the changed flag alone.
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return;
    entries.erase(entries.begin() + index);
    m_bChanged = true;
    ShowTables();
}

void CDrivesPage::RestoreDefaults()
{
    // The page counts as changed even when every default was already in place.
    m_table.RestoreDefaults();
    m_bChanged = true;
    ShowTables();
}

void CDrivesPage::OpenEditor(bool share, bool add)
{
    wxListCtrl* list = share ? m_lstShares : m_lstDrives;
    const int index = add ? -1 : static_cast<int>(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
    const std::vector<CDriveEntry>& entries = share ? m_table.m_shares : m_table.m_drives;
    // Edit with no row selected opens nothing.
    if (!add && index < 0)
        return;
    // The dialog commits to the page itself on OK, so the result of ShowModal is not needed here;
    // a new entry starts empty.
    CDriveEntryDlg dialog(this, share, index, index >= 0 ? entries[static_cast<std::size_t>(index)] : CDriveEntry{});
    dialog.ShowModal();
}

// ---- one entry

CDriveEntryDlg::CDriveEntryDlg(CDrivesPage* page, bool share, int editing, const CDriveEntry& entry)
    : wxDialog(page, wxID_ANY, share ? _("Network Share") : _("Drive")),
      m_pPage(page),
      m_bShare(share),
      m_nEditing(editing)
{
    const int gap = ConvertDialogToPixels(wxSize(4, 0)).x;
    // Three columns: label, field, and a third cell that is a spacer on the name row and the
    // browse button on the folder row; only the field column grows.
    auto* grid = new wxFlexGridSizer(3, gap, gap);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, share ? _("&Share (\\\\server\\share):") : _("&Drive letter:")), 0,
              wxALIGN_CENTER_VERTICAL);
    m_edtName = new wxTextCtrl(this, IDC_NAME, wxString(entry.m_strName));
    grid->Add(m_edtName, 1, wxEXPAND);
    grid->AddSpacer(0);
    grid->Add(new wxStaticText(this, wxID_ANY, _("&Folder:")), 0, wxALIGN_CENTER_VERTICAL);
    m_edtFolder = new wxTextCtrl(this, IDC_FOLDER, wxString(entry.m_strFolder), wxDefaultPosition,
                                 wxSize(ConvertDialogToPixels(wxSize(150, 0)).x, -1));
    grid->Add(m_edtFolder, 1, wxEXPAND);
    grid->Add(new wxButton(this, IDC_BROWSE, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 2 * gap);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 2 * gap);
    UseCatalogButtonLabels(this);
    EnableDialogMnemonics(this);
    SetSizerAndFit(top);
    CentreOnParent();
    // This handler does not Skip, so the dialog's default OK handling does not run and the dialog
    // closes only through OnOK's EndModal.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); }, IDC_BROWSE);
    BindHelpTopic(this, help::kDriveEntry);
}

void CDriveEntryDlg::OnOK()
{
    // The text goes over as typed; putting the name into the table's form is left to the check in
    // Commit.
    const CDriveEntry entry{m_edtName->GetValue().ToStdWstring(), m_edtFolder->GetValue().ToStdWstring()};
    // A refused entry keeps the dialog open so that it can be corrected.
    if (m_pPage->Commit(m_bShare, m_nEditing, entry))
        EndModal(wxID_OK);
}

void CDriveEntryDlg::OnBrowse()
{
    // The chooser starts at the folder now typed and accepts only an existing folder.
    wxDirDialog dialog(this, wxDirSelectorPromptStr, m_edtFolder->GetValue(), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK)
        m_edtFolder->ChangeValue(dialog.GetPath());
}
