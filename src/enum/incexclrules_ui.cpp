/*
 * Joins the include/exclude dialog's controls to the windowless CIncExclEditor, which holds all
 * rule state while the controls only show it. Every rule button and every list selection follows
 * the same order: ReadControls copies the controls into the editor's fields, the editor acts, and
 * ShowEditor redraws the list, the selection, the fields and the button states from the editor. OK
 * does the same read, lets the editor store and join the rules, and copies the joined mask into
 * m_strMasks before ending the modal loop.
 */
#include "enum/incexclrules_ui.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/helpbook_ui.h"
#include "controls/dialogmnemonics_ui.h"

CIncExclDlg::CIncExclDlg(const std::wstring& masks, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Include/Exclude Files and Directories")), m_strMasks(masks), m_editor(masks)
{
    // ShowEditor needs the controls to exist. The editor was already loaded from the mask by the
    // member initializer, so the first line's fields appear at once.
    CreateControls();
    ShowEditor();
    CentreOnParent();
}

void CIncExclDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Four dialog units across, converted to pixels. Every spacing below is a half or a multiple
    // of it, so the layout scales with the dialog font.
    const int gap = ConvertDialogToPixels(wxSize(4, 0)).x;

    // The rules, with the buttons that move them.
    auto* listRow = new wxBoxSizer(wxHORIZONTAL);
    auto* listCol = new wxBoxSizer(wxVERTICAL);
    listCol->Add(new wxStaticText(this, wxID_ANY, _("Include/Exclude &Masks:")), 0, wxBOTTOM, gap / 2);
    m_list = new wxListBox(this, IDC_LIST, wxDefaultPosition, ConvertDialogToPixels(wxSize(180, 70)), 0, nullptr,
                           wxLB_SINGLE | wxLB_HSCROLL);
    listCol->Add(m_list, 1, wxEXPAND);
    listRow->Add(listCol, 1, wxEXPAND);
    auto* moveCol = new wxBoxSizer(wxVERTICAL);
    moveCol->AddSpacer(ConvertDialogToPixels(wxSize(0, 10)).y);
    moveCol->Add(new wxButton(this, IDC_UP, _("U&p")), 0, wxEXPAND | wxBOTTOM, gap);
    moveCol->Add(new wxButton(this, IDC_DOWN, _("Do&wn")), 0, wxEXPAND);
    listRow->Add(moveCol, 0, wxLEFT, gap);
    top->Add(listRow, 1, wxEXPAND | wxALL, 2 * gap);

    // The directory part of a rule.
    auto* dirBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Directories"));
    // A static box sizer's controls are created as children of its box.
    wxWindow* dirParent = dirBox->GetStaticBox();
    auto* dirRow = new wxBoxSizer(wxHORIZONTAL);
    // wxRB_GROUP starts a new radio group, so All/Use match and Include/Exclude switch
    // independently.
    m_radAll = new wxRadioButton(dirParent, IDC_ALL, _("A&ll"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_radUseMatch = new wxRadioButton(dirParent, IDC_USE_MATCH, _("&Use match"));
    dirRow->Add(m_radAll, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2 * gap);
    dirRow->Add(m_radUseMatch, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2 * gap);
    dirRow->Add(new wxStaticText(dirParent, wxID_ANY, _("Ma&tching:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    m_edtDirMatch = new wxTextCtrl(dirParent, IDC_DIR_MATCH);
    dirRow->Add(m_edtDirMatch, 1, wxALIGN_CENTER_VERTICAL);
    dirBox->Add(dirRow, 0, wxEXPAND | wxALL, gap);
    m_chkAnyLevels = new wxCheckBox(dirParent, IDC_ANY_LEVELS, _("A&ny # of levels under start directory"));
    m_chkAlsoSubdirs = new wxCheckBox(dirParent, IDC_ALSO_SUBDIRS, _("Al&so process its subdirectories"));
    dirBox->Add(m_chkAnyLevels, 0, wxLEFT | wxRIGHT | wxBOTTOM, gap);
    dirBox->Add(m_chkAlsoSubdirs, 0, wxLEFT | wxRIGHT | wxBOTTOM, gap);
    top->Add(dirBox, 0, wxEXPAND | wxLEFT | wxRIGHT, 2 * gap);

    // The kind of rule and its file pattern.
    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    auto* typeBox = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Type"));
    wxWindow* typeParent = typeBox->GetStaticBox();
    m_radInclude = new wxRadioButton(typeParent, IDC_INCLUDE, _("In&clude"), wxDefaultPosition, wxDefaultSize,
                                     wxRB_GROUP);
    m_radExclude = new wxRadioButton(typeParent, IDC_EXCLUDE, _("&Exclude"));
    typeBox->Add(m_radInclude, 0, wxALL, gap);
    typeBox->Add(m_radExclude, 0, wxALL, gap);
    fileRow->Add(typeBox, 0, wxEXPAND | wxRIGHT, 2 * gap);
    auto* filesCol = new wxBoxSizer(wxVERTICAL);
    filesCol->Add(new wxStaticText(this, wxID_ANY, _("&Files Matching:")), 0, wxBOTTOM, gap / 2);
    m_edtFiles = new wxTextCtrl(this, IDC_FILES);
    filesCol->Add(m_edtFiles, 0, wxEXPAND);
    fileRow->Add(filesCol, 1, wxALIGN_BOTTOM);
    top->Add(fileRow, 0, wxEXPAND | wxALL, 2 * gap);

    // The rule's own buttons, then the dialog's.
    auto* ruleRow = new wxBoxSizer(wxHORIZONTAL);
    ruleRow->Add(new wxButton(this, IDC_APPLY, _("Appl&y")), 0, wxRIGHT, gap);
    ruleRow->Add(new wxButton(this, IDC_ADD, _("&Add")), 0, wxRIGHT, gap);
    ruleRow->Add(new wxButton(this, IDC_INSERT, _("&Insert")), 0, wxRIGHT, gap);
    ruleRow->Add(new wxButton(this, IDC_DELETE, _("&Delete")), 0);
    top->Add(ruleRow, 0, wxLEFT | wxRIGHT, 2 * gap);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, _("OK")), 0, wxRIGHT, gap);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), 0, wxRIGHT, gap);
    buttons->Add(new wxButton(this, wxID_HELP, wxGETTEXT_IN_CONTEXT("button", "&Help")), 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, 2 * gap);
    EnableDialogMnemonics(this);
    SetSizerAndFit(top);

    // Maps each rule button to an editor action. Each button goes through Run, so every action is
    // wrapped by the read-controls and show-editor steps.
    const struct {
        int id;
        void (CIncExclEditor::*action)();
    } actions[] = {{IDC_APPLY, &CIncExclEditor::Apply}, {IDC_ADD, &CIncExclEditor::Add},
                   {IDC_INSERT, &CIncExclEditor::Insert}, {IDC_DELETE, &CIncExclEditor::Delete},
                   {IDC_UP, &CIncExclEditor::Up}, {IDC_DOWN, &CIncExclEditor::Down}};
    for (const auto& a : actions) {
        // The action is copied into the lambda because the table is local and is gone once
        // CreateControls returns.
        auto action = a.action;
        Bind(wxEVT_BUTTON, [this, action](wxCommandEvent&) { Run(action); }, a.id);
    }
    // OK has its own handler because it must store the fields and copy the mask out before the
    // dialog ends.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    BindHelpTopic(this, help::kIncludeExclude);
    // A selection goes through SelectLine, which reads the controls first, so the edits to the
    // previously shown line reach the editor before it switches.
    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& event) { SelectLine(event.GetSelection()); });
    m_edtDirMatch->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnDirText(); });
}

void CIncExclDlg::ReadControls()
{
    CIncExclFields& f = m_editor.m_fields;
    // When neither button is set the value is -1. If Use match is checked it wins over All.
    f.m_nDirMode = m_radUseMatch->GetValue() ? 1 : (m_radAll->GetValue() ? 0 : -1);
    f.m_nType = m_radExclude->GetValue() ? 1 : (m_radInclude->GetValue() ? 0 : -1);
    f.m_bAnyLevels = m_chkAnyLevels->GetValue() ? 1 : 0;
    f.m_bAlsoSubdirs = m_chkAlsoSubdirs->GetValue() ? 1 : 0;
    f.m_strDirMatch = m_edtDirMatch->GetValue().ToStdWstring();
    f.m_strFiles = m_edtFiles->GetValue().ToStdWstring();
}

void CIncExclDlg::ShowEditor()
{
    const std::vector<std::wstring>& lines = m_editor.Lines();
    wxArrayString items;
    for (const std::wstring& line : lines)
        items.Add(wxString(line));
    // The items are replaced only when they differ, so the list is left untouched after actions
    // that change no line, such as a plain selection.
    if (m_list->GetStrings() != items)
        m_list->Set(items);
    // A selection of -1 from the editor clears the list's selection.
    if (m_editor.GetSel() >= 0)
        m_list->SetSelection(m_editor.GetSel());
    else
        m_list->SetSelection(wxNOT_FOUND);

    const CIncExclFields& f = m_editor.m_fields;
    // A group with no choice yet (a new, empty dialog) shows its first button, which
    // means the same when the rule is stored.
    m_radUseMatch->SetValue(f.m_nDirMode == 1);
    m_radAll->SetValue(f.m_nDirMode != 1);
    m_radExclude->SetValue(f.m_nType == 1);
    m_radInclude->SetValue(f.m_nType != 1);
    m_chkAnyLevels->SetValue(f.m_bAnyLevels != 0);
    m_chkAlsoSubdirs->SetValue(f.m_bAlsoSubdirs != 0);
    // ChangeValue, unlike SetValue, sends no wxEVT_TEXT. Loading a rule therefore does not run
    // OnDirText, which would otherwise override the rule's stored directory mode with one derived
    // from the text.
    m_edtDirMatch->ChangeValue(wxString(f.m_strDirMatch));
    m_edtFiles->ChangeValue(wxString(f.m_strFiles));

    // Delete and Apply need a selected line, Up needs a line above it, and Down needs a line below
    // it.
    FindWindow(IDC_DELETE)->Enable(m_editor.CanDelete());
    FindWindow(IDC_APPLY)->Enable(m_editor.CanApply());
    FindWindow(IDC_UP)->Enable(m_editor.CanMoveUp());
    FindWindow(IDC_DOWN)->Enable(m_editor.CanMoveDown());
}

void CIncExclDlg::Run(void (CIncExclEditor::*action)())
{
    ReadControls();
    (m_editor.*action)();
    ShowEditor();
}

void CIncExclDlg::SelectLine(int line)
{
    ReadControls();
    m_editor.SelectLine(line);
    ShowEditor();
}

void CIncExclDlg::OnDirText()
{
    // Only typing reaches this handler. Any text selects Use match, and clearing the field selects
    // All.
    const bool any = !m_edtDirMatch->GetValue().empty();
    m_radUseMatch->SetValue(any);
    m_radAll->SetValue(!any);
}

void CIncExclDlg::OnOK()
{
    ReadControls();
    m_editor.Ok();
    // The caller reads the public m_strMasks once the dialog has ended with wxID_OK.
    m_strMasks = m_editor.Mask();
    EndModal(wxID_OK);
}
