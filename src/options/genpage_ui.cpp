/*
 * The General page moves the values of a COptionsValues into its controls and back. Load fills
 * every control; Save first checks the recent-paths count with CheckIntegerField and writes
 * nothing into the values when it is refused. The count field and its spin button are kept in step
 * by OnSpin, which the spin arrows and the Up and Down keys in the field all call, passing a
 * position just above or below the allowed range to say which way to step. The two browse buttons
 * open a file chooser for the output file and the include/exclude dialog for the masks, and write
 * the result into the field with ChangeValue, which sends no text event.
 */
#include "options/genpage_ui.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/messageids.h"
#include "app/messages.h"
#include "app/msgbox_ui.h"
#include "enum/incexclrules_ui.h"
#include "options/colorpalette_ui.h"
#include "platform/winpath.h"

namespace {
// "All Files|*.*||": the string table keeps the list in the form with a closing "||".
wxString FileFilter(const std::wstring& text)
{
    wxString filter(text);
    // Every trailing bar goes, so "All Files|*.*||" becomes "All Files|*.*", one description and
    // pattern pair as wxFileDialog takes it.
    while (filter.EndsWith("|"))
        filter.RemoveLast();
    return filter;
}
} // namespace

CGenPage::CGenPage(wxWindow* parent) : wxPanel(parent, wxID_ANY)
{
    CreateControls();
}

void CGenPage::CreateControls()
{
    const int gap = ConvertDialogToPixels(wxSize(4, 0)).x;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto label = [this](const wxString& text) { return new wxStaticText(this, wxID_ANY, text); };
    auto browse = [this](int id) {
        auto* button = new wxButton(this, id, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        // Both browse buttons get at least 14 dialog units of width, however narrow the "..." text
        // would make them.
        button->SetMinSize(wxSize(ConvertDialogToPixels(wxSize(14, 0)).x, -1));
        return button;
    };

    // Recent paths and the progress window.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(label(_("# of Items to sa&ve:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    m_edtMaxItems = new wxTextCtrl(this, IDC_MAX_ITEMS, wxEmptyString, wxDefaultPosition,
                                   wxSize(ConvertDialogToPixels(wxSize(24, 0)).x, -1), wxTE_RIGHT);
    row->Add(m_edtMaxItems, 0, wxALIGN_CENTER_VERTICAL);
    m_spinMaxItems = new wxSpinButton(this, IDC_SPIN_MAX_ITEMS, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    // The spin button is held to the same 5 to 50 range that Save accepts.
    m_spinMaxItems->SetRange(kMinRecentPaths, kMaxRecentPaths);
    row->Add(m_spinMaxItems, 0, wxALIGN_CENTER_VERTICAL);
    row->AddStretchSpacer();
    m_chkShowProgress = new wxCheckBox(this, IDC_SHOW_PROGRESS, _("Show progress &window"));
    row->Add(m_chkShowProgress, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(row, 0, wxEXPAND | wxBOTTOM, gap);

    // The colours of the results list.
    row = new wxBoxSizer(wxHORIZONTAL);
    m_btnFoundColor = new CColorBtn(this, IDC_FOUND_COLOR, _("Fo&und Color"));
    m_btnFileColor = new CColorBtn(this, IDC_FILE_COLOR, _("&File Color"));
    row->Add(label(_("Fo&und Color")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    row->Add(m_btnFoundColor, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4 * gap);
    row->Add(label(_("&File Color")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    row->Add(m_btnFileColor, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(row, 0, wxBOTTOM, 2 * gap);

    // Output file.
    top->Add(label(_("Write &Output to File:")), 0, wxBOTTOM, gap / 2);
    row = new wxBoxSizer(wxHORIZONTAL);
    m_edtOutputFile = new wxTextCtrl(this, IDC_OUTPUT_FILE);
    row->Add(m_edtOutputFile, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    row->Add(browse(IDC_BROWSE_OUTPUT), 0, wxALIGN_CENTER_VERTICAL);
    top->Add(row, 0, wxEXPAND | wxBOTTOM, gap / 2);
    m_chkAppend = new wxCheckBox(this, IDC_APPEND, _("A&ppend to Output File"));
    top->Add(m_chkAppend, 0, wxBOTTOM, 2 * gap);

    // Names of new shortcuts.
    row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(label(_("&Start Shortcut Name With:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    m_edtStartWith = new wxTextCtrl(this, IDC_START_WITH);
    row->Add(m_edtStartWith, 1, wxALIGN_CENTER_VERTICAL);
    top->Add(row, 0, wxEXPAND | wxBOTTOM, 2 * gap);

    // File masks.
    top->Add(label(_("File Mas&k(s):")), 0, wxBOTTOM, gap / 2);
    row = new wxBoxSizer(wxHORIZONTAL);
    m_editMask = new wxTextCtrl(this, IDC_MASK);
    row->Add(m_editMask, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    row->Add(browse(IDC_EDIT_MASKS), 0, wxALIGN_CENTER_VERTICAL);
    top->Add(row, 0, wxEXPAND);

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(top, 1, wxEXPAND | wxALL, 2 * gap);
    SetSizer(outer);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowseOutput(); }, IDC_BROWSE_OUTPUT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnEditMasks(); }, IDC_EDIT_MASKS);
    m_spinMaxItems->Bind(wxEVT_SPIN, &CGenPage::OnSpin, this);
    // The arrow keys in the field step the number as the arrows beside it do.
    m_edtMaxItems->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        // Any other key goes on to the text field as usual.
        if (key != WXK_UP && key != WXK_DOWN) {
            event.Skip();
            return;
        }
        wxSpinEvent spin(wxEVT_SPIN, IDC_SPIN_MAX_ITEMS);
        // The position only marks the direction: above the range steps up, below it steps down.
        // The key event is not skipped, so the caret does not move.
        spin.SetPosition(key == WXK_UP ? kMaxRecentPaths + 1 : kMinRecentPaths - 1);
        OnSpin(spin);
    });
    m_spinMaxItems->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent& event) {
        wxSpinEvent spin(wxEVT_SPIN, IDC_SPIN_MAX_ITEMS);
        spin.SetPosition(kMaxRecentPaths + 1);
        OnSpin(spin);
        // The veto stops the button from stepping its own value, so the step starts from the
        // number in the field, which the user may have typed.
        event.Veto();
    });
    m_spinMaxItems->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent& event) {
        wxSpinEvent spin(wxEVT_SPIN, IDC_SPIN_MAX_ITEMS);
        spin.SetPosition(kMinRecentPaths - 1);
        OnSpin(spin);
        event.Veto();
    });
}

// One step from the number in the field, up (a position above the range) or down,
// stopping at 5 and 50.
void CGenPage::OnSpin(wxSpinEvent& event)
{
    long n = 0;
    // Text that is no number counts as 5: "abc" stepped up gives 6.
    if (!m_edtMaxItems->GetValue().Trim().Trim(false).ToLong(&n))
        n = kMinRecentPaths;
    // Examples: "12" up gives 13; "5" down gives 4, raised back to 5; "50" up gives 51, lowered
    // back to 50.
    n += event.GetPosition() > kMaxRecentPaths ? 1 : -1;
    if (n < kMinRecentPaths)
        n = kMinRecentPaths;
    if (n > kMaxRecentPaths)
        n = kMaxRecentPaths;
    m_edtMaxItems->ChangeValue(wxString::Format("%ld", n));
    // The button takes the same number, so its next arrow press starts from the field's value.
    m_spinMaxItems->SetValue(static_cast<int>(n));
}

void CGenPage::Load(const COptionsValues& v)
{
    m_edtMaxItems->ChangeValue(wxString::Format("%d", v.m_nMaxItems));
    // A stored count outside 5 to 50 still shows in the field but is not given to the button; Save
    // refuses it until it is corrected.
    if (v.m_nMaxItems >= kMinRecentPaths && v.m_nMaxItems <= kMaxRecentPaths)
        m_spinMaxItems->SetValue(v.m_nMaxItems);
    m_edtOutputFile->ChangeValue(wxString(v.m_strOutputFile));
    m_edtStartWith->ChangeValue(wxString(v.m_strStartWith));
    m_editMask->ChangeValue(wxString(v.m_strMask));
    m_btnFileColor->m_color = v.m_crFile;
    m_btnFoundColor->m_color = v.m_crFound;
    m_btnFileColor->Refresh();
    m_btnFoundColor->Refresh();
    m_chkAppend->SetValue(v.m_bAppend != 0);
    m_chkShowProgress->SetValue(v.m_bShowProgress != 0);
}

bool CGenPage::Save(COptionsValues& v)
{
    int count = 0;
    // On refusal the function returns before any member of the values is written.
    const std::wstring message =
        CheckIntegerField(m_edtMaxItems->GetValue().ToStdWstring(), kMinRecentPaths, kMaxRecentPaths, count);
    if (!message.empty()) {
        QvMessageBox(message, wxOK, this);
        m_edtMaxItems->SetFocus();
        // Selecting the whole text lets the next typing replace the refused number.
        m_edtMaxItems->SelectAll();
        return false;
    }
    v.m_nMaxItems = count;
    v.m_strOutputFile = m_edtOutputFile->GetValue().ToStdWstring();
    v.m_strStartWith = m_edtStartWith->GetValue().ToStdWstring();
    v.m_strMask = m_editMask->GetValue().ToStdWstring();
    v.m_crFile = m_btnFileColor->m_color;
    v.m_crFound = m_btnFoundColor->m_color;
    // The checkboxes are stored as the integers 0 and 1.
    v.m_bAppend = m_chkAppend->GetValue() ? 1 : 0;
    v.m_bShowProgress = m_chkShowProgress->GetValue() ? 1 : 0;
    return true;
}

void CGenPage::OnBrowseOutput()
{
    // The dialog always proposes results.txt; it leaves the current directory alone.
    wxFileDialog dialog(this, _("Select a file"), wxEmptyString, wxString(LoadMessage(msg::kDefaultOutputName)),
                        FileFilter(LoadMessage(msg::kAllFilesFilter)), wxFD_SAVE);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // A name typed without an extension gets the default output extension; the chosen host path is
    // then converted through UTF-8 into the program's own path form before it is shown.
    wxFileName name(dialog.GetPath());
    if (!name.HasExt())
        name.SetExt(wxString(LoadMessage(msg::kDefaultOutputExtension)));
    // The program names files the Windows way, as the path box does.
    m_edtOutputFile->ChangeValue(wxString(CPathNamespace::Get().FromHost(name.GetFullPath().utf8_string())));
}

void CGenPage::OnEditMasks()
{
    // The dialog starts from the masks now in the field; Cancel leaves the field unchanged.
    CIncExclDlg dialog(m_editMask->GetValue().ToStdWstring(), this);
    if (dialog.ShowModal() == wxID_OK)
        m_editMask->ChangeValue(wxString(dialog.m_strMasks));
}
