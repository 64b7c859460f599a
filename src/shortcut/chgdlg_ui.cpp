/*
 * Runs the same find-and-change dialog as a resizable window laid out with sizers. The two list
 * boxes share the width and take any extra height, and the size the user leaves is kept under a
 * key built from IDD. Create builds the controls and copies m_values into them; Search or Replace
 * copies them back through DoDataExchange(true). A Replace with the tracking switch in its third
 * state is also refused unless the find and change lists split into the same number of lines. Get
 * Mappings appends network drive pairs to both boxes without closing the dialog.
 */
#include "shortcut/chgdlg_ui.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include "app/helpbook_ui.h"
#include "app/messageids.h"
#include "app/messages.h"
#include "app/msgbox_ui.h"
#include "controls/resizingdlg_ui.h"
#include "shortcut/splittext.h"
#include "controls/dialogmnemonics_ui.h"

namespace {

// The boxes show one string per line; the program keeps them separated by CR LF.
wxString ToControl(const std::wstring& text)
{
    wxString out(text);
    out.Replace("\r\n", "\n");
    return out;
}

std::wstring FromControl(const wxString& text)
{
    wxString out(text);
    out.Replace("\r\n", "\n");
    // Collapsing CR LF first stops existing pairs from becoming CR CR LF, e.g. "a\r\nb\nc" becomes
    // "a\r\nb\r\nc".
    out.Replace("\n", "\r\n");
    return out.ToStdWstring();
}

} // namespace

CChgDlg::CChgDlg(wxWindow* pParent) : m_pParentWnd(pParent) {}

bool CChgDlg::Create()
{
    // wxRESIZE_BORDER lets the user resize the window; the sizers built in CreateControls share
    // out the extra room.
    if (!wxDialog::Create(m_pParentWnd, wxID_ANY, wxGetTranslation("Change paths"), wxDefaultPosition,
                          wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER))
        return false;
    CreateControls();
    // The controls are filled from m_values here, so m_values must be set before the first Create
    // or DoModal.
    DoDataExchange(false);
    Centre(wxBOTH);
    m_edtFind->SetFocus();
    return true;
}

int CChgDlg::DoModal()
{
    // An existing window is shown again without reloading m_values; a failed Create counts as a
    // cancel.
    if (!GetHandle() && !Create())
        return IDC_CANCEL;
    return ShowModal();
}

void CChgDlg::CreateControls()
{
    // The box size is in dialog units, so it scales with the font; as the size given at
    // construction it also acts as each list's minimum under the sizers.
    const wxSize box = ConvertDialogToPixels(wxSize(152, 64));
    // The pixel width of 5 dialog units: half of it separates rows and one and a half of it forms
    // the outer margin, so a gap of 10 px gives 5 px between rows and 15 px around the edges.
    const int gap = ConvertDialogToPixels(wxSize(5, 0)).x;
    auto label = [&](const char* text) { return new wxStaticText(this, wxID_ANY, wxGetTranslation(text)); };
    auto check = [&](int id, const char* text, long style = 0) {
        return new wxCheckBox(this, id, wxGetTranslation(text), wxDefaultPosition, wxDefaultSize, style);
    };
    auto button = [&](int id, const char* text) { return new wxButton(this, id, wxGetTranslation(text)); };

    // Made in tab order: each box after its label, the switches, then the buttons.
    wxStaticText* findLabel = label(wxTRANSLATE("Strings to &find:"));
    m_edtFind = new wxTextCtrl(this, IDC_FIND, wxString(), wxDefaultPosition, box, wxTE_MULTILINE | wxTE_DONTWRAP);
    wxStaticText* changeLabel = label(wxTRANSLATE("Strings to &change to:"));
    m_edtReplace =
        new wxTextCtrl(this, IDC_REPLACE_TEXT, wxString(), wxDefaultPosition, box, wxTE_MULTILINE | wxTE_DONTWRAP);
    m_chkCheckPaths = check(IDC_CHECK_PATHS, wxTRANSLATE("Chec&k paths before replacing"));
    m_chkUncFirst = check(IDC_UNC_FIRST, wxTRANSLATE("Put &UNC paths first"));
    m_chkTracking = check(IDC_TRACKING, wxTRANSLATE("&Make network shortcuts non-tracking"),
                          wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER);
    m_chkPrompt = check(IDC_PROMPT, wxTRANSLATE("&Prompt before replacing"));
    m_chkShowProgress = check(IDC_SHOW_PROGRESS, wxTRANSLATE("Sho&w Progress window"));
    wxButton* search = button(IDC_SEARCH, wxTRANSLATE("&Search"));
    wxButton* replace = button(IDC_REPLACE, wxTRANSLATE("&Replace"));
    wxButton* cancel = button(IDC_CANCEL, wxTRANSLATE("Cancel"));
    wxButton* mappings = button(IDC_GET_MAPPINGS, wxTRANSLATE("&Get Mappings"));

    // The two lists share the width and take all the height the window gains; the
    // buttons keep to the right edge.
    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    auto* findCol = new wxBoxSizer(wxVERTICAL);
    findCol->Add(findLabel, 0, wxBOTTOM, gap / 2);
    findCol->Add(m_edtFind, 1, wxEXPAND);
    auto* changeCol = new wxBoxSizer(wxVERTICAL);
    changeCol->Add(changeLabel, 0, wxBOTTOM, gap / 2);
    changeCol->Add(m_edtReplace, 1, wxEXPAND);
    // Both columns have proportion 1, so extra width is split evenly between the two lists.
    lists->Add(findCol, 1, wxEXPAND | wxRIGHT, gap);
    lists->Add(changeCol, 1, wxEXPAND);
    auto* switches = new wxBoxSizer(wxHORIZONTAL);
    auto* leftSwitches = new wxBoxSizer(wxVERTICAL);
    for (wxCheckBox* box : {m_chkCheckPaths, m_chkUncFirst, m_chkTracking})
        leftSwitches->Add(box, 0, wxTOP, gap / 2);
    auto* rightSwitches = new wxBoxSizer(wxVERTICAL);
    for (wxCheckBox* box : {m_chkPrompt, m_chkShowProgress})
        rightSwitches->Add(box, 0, wxTOP, gap / 2);
    switches->Add(leftSwitches, 1, wxRIGHT, gap);
    switches->Add(rightSwitches, 1);
    auto* left = new wxBoxSizer(wxVERTICAL);
    // Proportion 1 here and 0 for the switches gives all extra height to the lists.
    left->Add(lists, 1, wxEXPAND);
    left->Add(switches, 0, wxEXPAND | wxTOP, gap / 2);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    // wxEXPAND makes every button as wide as the widest translated label.
    for (wxButton* b : {search, replace, cancel, mappings})
        buttons->Add(b, 0, wxEXPAND | wxBOTTOM, gap);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(left, 1, wxEXPAND | wxALL, gap + gap / 2);
    // There is no wxLEFT here because the left block's wxALL margin already supplies the space
    // between it and the buttons.
    top->Add(buttons, 0, wxTOP | wxRIGHT | wxBOTTOM, gap + gap / 2);

    search->SetDefault();
    SetEscapeId(IDC_CANCEL);
    SetAffirmativeId(IDC_SEARCH);
    Bind(wxEVT_BUTTON, &CChgDlg::OnButton, this);
    Bind(wxEVT_CHAR_HOOK, &CChgDlg::OnCharHook, this);
    BindHelpTopic(this, help::kChangePaths);
    EnableDialogMnemonics(this);
    // The sizer sets the window's starting size and its minimum, so the user cannot shrink it
    // below the fitted layout.
    SetSizerAndFit(top);
    // The key is IDD in hexadecimal, which is "74" for 116.
    CResizingDialog::KeepSize(this, wxString::Format("%x", IDD).ToStdWstring());
}

bool CChgDlg::DoDataExchange(bool bSaveAndValidate)
{
    CChangePathsValues& v = m_values;
    if (!bSaveAndValidate) {
        m_edtFind->ChangeValue(ToControl(v.m_strSearch));
        m_chkCheckPaths->SetValue(v.m_bCheckBeforeReplace != 0);
        m_chkUncFirst->SetValue(v.m_bUncLeft != 0);
        // Any m_nTracking other than 0 or 1 shows the third state, which reads back as 2.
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
    // Only a fully empty box fails; nothing is written to m_values before this point.
    if (find.empty()) {
        QvMessageBox(LoadMessage(msg::kEnterOneString), wxOK, this);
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
    // The UNC-first switch picks which box gets the drive letters, and the tables are read again
    // through m_mappingSource on each press.
    AppendMappings(find, replace, m_chkUncFirst->GetValue(), ConnectedNetworkDrives(m_mappingSource()));
    m_edtFind->ChangeValue(ToControl(find));
    m_edtReplace->ChangeValue(ToControl(replace));
}

void CChgDlg::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case IDC_SEARCH:
    case IDC_REPLACE:
        // When the find text is empty, the dialog stays open; DoDataExchange has already shown the
        // message.
        if (!DoDataExchange(true))
            break;
        // A replacement list that does not pair up with the find list is refused here,
        // while what was typed is still on the screen to be put right.
        if (event.GetId() == IDC_REPLACE && m_values.m_nTracking == 2) {
            std::vector<std::wstring> findList, replaceList;
            // Each stored text is split at CR LF, the form DoDataExchange saved it in, and the two
            // line counts are then compared.
            SplitText(m_values.m_strSearch, findList, L"\r\n", true);
            SplitText(m_values.m_strReplace, replaceList, L"\r\n", false);
            if (findList.size() != replaceList.size()) {
                QvMessageBox(LoadMessage(msg::kSamePathCount), wxOK, this);
                // Focus moves to the change box, the list to correct, and the dialog stays open.
                m_edtReplace->SetFocus();
                break;
            }
        }
        EndModal(event.GetId());
        break;
    case IDC_CANCEL:
    case wxID_CANCEL:  // the close box
        // The close box arrives as wxID_CANCEL and is reported as IDC_CANCEL, so the caller sees
        // one cancel code.
        EndModal(IDC_CANCEL);
        break;
    case IDC_GET_MAPPINGS:
        GetMappings();
        break;
    default:
        event.Skip();
    }
}

// Return in the find box starts a new line; in the change box, as anywhere else but
// on a button, it is "&Search".
void CChgDlg::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    wxWindow* focus = FindFocus();
    // With a modifier, in the find box or on a button, the key goes on unchanged; the find box
    // then gets its new line.
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers() && focus != m_edtFind &&
        !dynamic_cast<wxButton*>(focus)) {
        wxCommandEvent click(wxEVT_BUTTON, IDC_SEARCH);
        click.SetEventObject(FindWindow(IDC_SEARCH));
        // The made-up click follows the same OnButton path as a real Search press, including the
        // empty-text check.
        ProcessWindowEvent(click);
        return;
    }
    event.Skip();
}
