/*
 * Runs the modal dialog that edits a CChangePathsValues: two multiline boxes for the find and
 * change lists, five switches and four buttons, all placed at fixed dialog-unit positions. Create
 * builds the controls and copies m_values into them. Search or Replace copies the controls back
 * through DoDataExchange(true) and ends the dialog only when that succeeds, so after either result
 * m_values holds what the user entered. Get Mappings rewrites both boxes in place and leaves the
 * dialog open. Text is kept in CR LF form in m_values and LF form in the boxes, converted by
 * ToControl and FromControl.
 */
#include "shortcut/chgdlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include "app/helpbook.h"
#include "app/messages.h"
#include "app/msgbox.h"

namespace {

// The boxes show one string per line; the program keeps them separated by CR LF.
wxString ToControl(const std::wstring& text)
{
    wxString out(text);
    // Only CR LF pairs become LF; a lone CR or a lone LF is left as it is.
    out.Replace("\r\n", "\n");
    return out;
}

std::wstring FromControl(const wxString& text)
{
    wxString out(text);
    // Collapsing CR LF first stops existing pairs from turning into CR CR LF in the next step,
    // e.g. "a\r\nb\nc" becomes "a\r\nb\r\nc".
    out.Replace("\r\n", "\n");
    out.Replace("\n", "\r\n");
    return out.ToStdWstring();
}

} // namespace

CChgDlg::CChgDlg(wxWindow* pParent) : m_pParentWnd(pParent) {}

bool CChgDlg::Create()
{
    if (!wxDialog::Create(m_pParentWnd, wxID_ANY, wxGetTranslation("Change paths"), wxDefaultPosition,
                          wxDefaultSize, wxDEFAULT_DIALOG_STYLE))
        return false;
    CreateControls();
    // The controls take their start values from m_values here, so m_values must be filled before
    // the first Create or DoModal.
    DoDataExchange(false);
    Centre(wxBOTH);
    m_edtFind->SetFocus();
    return true;
}

int CChgDlg::DoModal()
{
    // A window that already exists is shown again as it stands, without rebuilding the controls or
    // reloading m_values; a failed Create reads as a cancel.
    if (!GetHandle() && !Create())
        return IDC_CANCEL;
    // ShowModal returns the id passed to EndModal in OnButton, so the caller sees IDC_SEARCH,
    // IDC_REPLACE or IDC_CANCEL from there.
    return ShowModal();
}

void CChgDlg::CreateControls()
{
    // Positions and sizes are given in dialog units, so the layout scales with the dialog font.
    auto at = [this](int x, int y, int w, int h) {
        return std::make_pair(ConvertDialogToPixels(wxPoint(x, y)), ConvertDialogToPixels(wxSize(w, h)));
    };
    auto label = [&](const char* text, int x, int y, int w) {
        auto [pos, size] = at(x, y, w, 8);
        new wxStaticText(this, wxID_ANY, wxGetTranslation(text), pos, size);
    };
    auto check = [&](int id, const char* text, int x, int y, int w, long style = 0) {
        auto [pos, size] = at(x, y, w, 10);
        return new wxCheckBox(this, id, wxGetTranslation(text), pos, size, style);
    };
    // The buttons share one column 56 units wide at x 322; callers pass y values 18 apart, which
    // leaves 4 units between buttons 14 high.
    auto button = [&](int id, const char* text, int y) {
        auto [pos, size] = at(322, y, 56, 14);
        return new wxButton(this, id, wxGetTranslation(text), pos, size);
    };

    // In tab order: each box after its label, the switches, then the buttons.
    label(wxTRANSLATE("Strings to &find:"), 7, 7, 150);
    {
        auto [pos, size] = at(7, 17, 152, 64);
        m_edtFind = new wxTextCtrl(this, IDC_FIND, wxString(), pos, size, wxTE_MULTILINE | wxTE_DONTWRAP);
    }
    label(wxTRANSLATE("Strings to &change to:"), 164, 7, 150);
    {
        auto [pos, size] = at(164, 17, 152, 64);
        m_edtReplace = new wxTextCtrl(this, IDC_REPLACE_TEXT, wxString(), pos, size, wxTE_MULTILINE | wxTE_DONTWRAP);
    }
    m_chkCheckPaths = check(IDC_CHECK_PATHS, wxTRANSLATE("Chec&k paths before replacing"), 7, 87, 152);
    m_chkUncFirst = check(IDC_UNC_FIRST, wxTRANSLATE("Put &UNC paths first"), 7, 100, 152);
    m_chkTracking = check(IDC_TRACKING, wxTRANSLATE("&Make network shortcuts non-tracking"), 7, 113, 152,
                          wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER);
    m_chkPrompt = check(IDC_PROMPT, wxTRANSLATE("&Prompt before replacing"), 164, 87, 152);
    m_chkShowProgress = check(IDC_SHOW_PROGRESS, wxTRANSLATE("Sho&w Progress window"), 164, 100, 152);
    // A translated label may need more room than the English one.
    for (wxCheckBox* box : {m_chkCheckPaths, m_chkUncFirst, m_chkTracking, m_chkPrompt, m_chkShowProgress}) {
        const wxSize best = box->GetBestSize();
        // This only widens a box and keeps its height; a box whose label fits is left at its set
        // width.
        if (best.x > box->GetSize().x)
            box->SetSize(best.x, box->GetSize().y);
    }

    button(IDC_SEARCH, wxTRANSLATE("&Search"), 17)->SetDefault();
    button(IDC_REPLACE, wxTRANSLATE("&Replace"), 35);
    button(IDC_CANCEL, wxTRANSLATE("Cancel"), 53);
    button(IDC_GET_MAPPINGS, wxTRANSLATE("&Get Mappings"), 71);
    // Esc produces an IDC_CANCEL click, so it ends up in OnButton like the Cancel button.
    SetEscapeId(IDC_CANCEL);
    SetAffirmativeId(IDC_SEARCH);
    Bind(wxEVT_BUTTON, &CChgDlg::OnButton, this);
    Bind(wxEVT_CHAR_HOOK, &CChgDlg::OnCharHook, this);
    BindHelpTopic(this, help::kChangePaths);
    // A fixed client size of 385 by 130 dialog units leaves room for the button column, which ends
    // at 378.
    SetClientSize(ConvertDialogToPixels(wxSize(385, 130)));
}

bool CChgDlg::DoDataExchange(bool bSaveAndValidate)
{
    CChangePathsValues& v = m_values;
    if (!bSaveAndValidate) {
        m_edtFind->ChangeValue(ToControl(v.m_strSearch));
        m_chkCheckPaths->SetValue(v.m_bCheckBeforeReplace != 0);
        m_chkUncFirst->SetValue(v.m_bUncLeft != 0);
        // Any m_nTracking other than 0 or 1 shows the third state, and that state reads back as 2;
        // e.g. a stored 5 is saved as 2.
        m_chkTracking->Set3StateValue(v.m_nTracking == 0   ? wxCHK_UNCHECKED
                                      : v.m_nTracking == 1 ? wxCHK_CHECKED
                                                           : wxCHK_UNDETERMINED);
        m_chkPrompt->SetValue(v.m_bPrompt != 0);
        m_chkShowProgress->SetValue(v.m_bShowProgress != 0);
        m_edtReplace->ChangeValue(ToControl(v.m_strReplace));
        return true;
    }
    // Read in the order of the controls; the exchange stops at an empty find text.
    const std::wstring find = FromControl(m_edtFind->GetValue());
    // Only a completely empty box stops here: a box holding just a line break becomes "\r\n" and
    // passes. Nothing is assigned before this check, so m_values is untouched when it fails.
    if (find.empty()) {
        QvMessageBox(LoadMessage(2242), wxOK, this);
        m_edtFind->SetFocus();
        return false;
    }
    v.m_strSearch = find;
    v.m_bCheckBeforeReplace = m_chkCheckPaths->GetValue() ? 1 : 0;
    v.m_bUncLeft = m_chkUncFirst->GetValue() ? 1 : 0;
    switch (m_chkTracking->Get3StateValue()) {
    case wxCHK_UNCHECKED:
        v.m_nTracking = 0;
        break;
    case wxCHK_CHECKED:
        v.m_nTracking = 1;
        break;
    default:
        v.m_nTracking = 2;
        break;
    }
    v.m_bPrompt = m_chkPrompt->GetValue() ? 1 : 0;
    v.m_bShowProgress = m_chkShowProgress->GetValue() ? 1 : 0;
    v.m_strReplace = FromControl(m_edtReplace->GetValue());
    return true;
}

void CChgDlg::GetMappings()
{
    std::wstring find = FromControl(m_edtFind->GetValue());
    std::wstring replace = FromControl(m_edtReplace->GetValue());
    // The current UNC-first switch decides which box gets the drive letters, and m_mappingSource
    // is called again on every press, so the tables are fresh each time.
    AppendMappings(find, replace, m_chkUncFirst->GetValue(), ConnectedNetworkDrives(m_mappingSource()));
    // ChangeValue replaces the text without sending a text-changed event.
    m_edtFind->ChangeValue(ToControl(find));
    m_edtReplace->ChangeValue(ToControl(replace));
}

void CChgDlg::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case IDC_SEARCH:
    case IDC_REPLACE:
        // When the find text is empty, the dialog stays open and the message has already been
        // shown.
        if (DoDataExchange(true))
            EndModal(event.GetId());
        break;
    case IDC_CANCEL:
    // The close box arrives as wxID_CANCEL and is reported as IDC_CANCEL, so the caller sees one
    // cancel code.
    case wxID_CANCEL:  // the close box
        EndModal(IDC_CANCEL);
        break;
    case IDC_GET_MAPPINGS:
        GetMappings();
        break;
    default:
        // Button events this dialog does not handle go on to other handlers.
        event.Skip();
    }
}

// Return in the find box starts a new line; in the change box, as anywhere else but
// on a button, it is "&Search".
void CChgDlg::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    wxWindow* focus = FindFocus();
    // With a modifier, or in the find box, Return goes on to the control, which is how the
    // multiline find box gets its new line; on a button the button handles it.
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers() && focus != m_edtFind &&
        !dynamic_cast<wxButton*>(focus)) {
        wxCommandEvent click(wxEVT_BUTTON, IDC_SEARCH);
        click.SetEventObject(FindWindow(IDC_SEARCH));
        // The made-up click goes through the same OnButton path as a real Search press, including
        // the empty-text check.
        ProcessWindowEvent(click);
        return;
    }
    event.Skip();
}
