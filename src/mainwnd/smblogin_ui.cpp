/*
 * Builds the log-in dialog from CSmbLoginValues and reads it back into them. It also installs a
 * prompt that shows the dialog, together with the keyring, as the SMB session's prompt and
 * password store. The dialog keeps the values it was given, so Values returns the server and retry
 * flag unchanged with the typed fields laid over them.
 */
#include "mainwnd/smblogin_ui.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/thread.h>
#include <wx/translation.h>

#include <memory>

#include "mainwnd/smbkeyring_ui.h"

CSmbLoginDlg::CSmbLoginDlg(const CSmbLoginValues& values, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxGetTranslation("Log On to File Server")), m_values(values)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, values.Heading()), wxSizerFlags().Border(wxALL));

    auto* grid = new wxFlexGridSizer(2, wxSize(FromDIP(8), FromDIP(6)));
    grid->AddGrowableCol(1);
    // Each call adds a label and its text box as one row of the two-column grid; the box column
    // grows with the dialog.
    auto field = [&](const char* label, wxTextCtrl*& ctrl, const std::wstring& text, long style) {
        grid->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation(label)), wxSizerFlags().CentreVertical());
        ctrl = new wxTextCtrl(this, wxID_ANY, text, wxDefaultPosition, FromDIP(wxSize(260, -1)), style);
        grid->Add(ctrl, wxSizerFlags().Expand());
    };
    field(wxTRANSLATE("&User name:"), m_user, values.user, 0);
    field(wxTRANSLATE("&Domain:"), m_domain, values.domain, 0);
    field(wxTRANSLATE("&Password:"), m_password, values.password, wxTE_PASSWORD);
    top->Add(grid, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT));

    m_remember = new wxCheckBox(this, wxID_ANY, wxGetTranslation("&Remember this password in the keyring"));
    m_remember->SetValue(values.remember);
    top->Add(m_remember, wxSizerFlags().Border(wxALL));

    auto* buttons = new wxStdDialogButtonSizer();
    auto* logOn = new wxButton(this, wxID_OK, wxGetTranslation("&Log On"));
    logOn->SetDefault();
    buttons->AddButton(logOn);
    buttons->AddButton(new wxButton(this, wxID_CANCEL));
    buttons->Realize();
    top->Add(buttons, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM));
    SetSizerAndFit(top);

    // Evaluated again on each UI update, so Log On is off while the user name is blank or only
    // spaces.
    logOn->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(Values().CanLogOn()); });
    (values.user.empty() ? m_user : m_password)->SetFocus();
    CentreOnParent();
}

CSmbLoginValues CSmbLoginDlg::Values() const
{
    CSmbLoginValues out = m_values;
    out.user = m_user->GetValue().ToStdWstring();
    out.domain = m_domain->GetValue().ToStdWstring();
    out.password = m_password->GetValue().ToStdWstring();
    out.remember = m_remember->GetValue();
    return out;
}

void InstallSmbLogin(wxWindow* parent)
{
    // Both live for the whole program; a later call replaces the prompt object and hands the
    // session the new one.
    static CSmbKeyring keyring;
    static std::unique_ptr<CSmbLoginPrompt> prompt;
    prompt = std::make_unique<CSmbLoginPrompt>([parent](CSmbLoginValues& values) {
        // A Check's workers look up targets on servers too; windows belong to the main
        // thread, so a refusal met there is not asked about (the server gets its line).
        if (!wxIsMainThread())
            return false;
        CSmbLoginDlg dlg(values, parent);
        if (dlg.ShowModal() != wxID_OK)
            return false;
        values = dlg.Values();
        return true;
    });
    CSmbSession::Get().SetPrompt(prompt.get());
    CSmbSession::Get().SetPasswordStore(&keyring);
}
