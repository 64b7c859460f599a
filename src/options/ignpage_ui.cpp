/*
 * The Ignore page holds the ignore list in one multi-line field. Load turns the stored
 * carriage-return and line-feed separators into the bare line feeds the control uses, and Save
 * turns them back.
 */
#include "options/ignpage_ui.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CIgnPage::CIgnPage(wxWindow* parent) : wxPanel(parent, wxID_ANY)
{
    const int gap = ConvertDialogToPixels(wxSize(4, 0)).x;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* label = new wxStaticText(
        this, wxID_ANY,
        _("Enter drives or directories to ignore when validating.  Hit Enter to add more(one on each line)"));
    label->Wrap(ConvertDialogToPixels(wxSize(204, 0)).x);
    top->Add(label, 0, wxBOTTOM, gap);
    m_edtIgnoreList = new wxTextCtrl(this, IDC_IGNORE_LIST, wxEmptyString, wxDefaultPosition,
                                     ConvertDialogToPixels(wxSize(204, 91)), wxTE_MULTILINE | wxHSCROLL);
    top->Add(m_edtIgnoreList, 1, wxEXPAND);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(top, 1, wxEXPAND | wxALL, 2 * gap);
    SetSizer(outer);
}

void CIgnPage::Load(const std::wstring& ignoreList)
{
    wxString text(ignoreList);
    text.Replace("\r\n", "\n");
    m_edtIgnoreList->ChangeValue(text);
}

std::wstring CIgnPage::Save() const
{
    wxString text = m_edtIgnoreList->GetValue();
    text.Replace("\r\n", "\n");
    // Pairs are first reduced to line feeds so that "a\r\nb\nc" becomes "a\r\nb\r\nc" instead of
    // gaining a second carriage return.
    text.Replace("\n", "\r\n");
    return text.ToStdWstring();
}
