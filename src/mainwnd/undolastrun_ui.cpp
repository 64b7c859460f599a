#include "mainwnd/undolastrun_ui.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "app/helpbook.h"
#include "mainwnd/undolastrun.h"

CUndoLastRunDlg::CUndoLastRunDlg(const CUndoLastRun& undo, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxGetTranslation("Undo Last Run"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation("The last run that wrote shortcuts:")),
             wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP));
    auto* heading = new wxStaticText(this, wxID_ANY, undo.Heading());
    heading->SetFont(heading->GetFont().Bold());
    top->Add(heading, wxSizerFlags().Border(wxLEFT | wxRIGHT | wxBOTTOM));

    m_list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, FromDIP(wxSize(700, 240)),
                            wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_SUNKEN);
    m_list->AppendColumn(wxGetTranslation("Shortcut"), wxLIST_FORMAT_LEFT, FromDIP(380));
    m_list->AppendColumn(wxGetTranslation("Undo"), wxLIST_FORMAT_LEFT, FromDIP(300));
    long row = 0;
    for (const CUndoRow& item : undo.Rows()) {
        const long at = m_list->InsertItem(row++, item.path);
        m_list->SetItem(at, 1, item.outcome);
        if (item.skipped)
            m_list->SetItemTextColour(at, *wxRED);
    }
    top->Add(m_list, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT));

    wxString question = wxString::Format(wxGetTranslation("Restore %d shortcut(s) to what they held before the run?"),
                                         undo.ToRestore());
    if (undo.ToSkip() > 0)
        question += "\n" + wxString::Format(wxGetTranslation("%d changed since the run and will be left as they are."),
                                            undo.ToSkip());
    top->Add(new wxStaticText(this, wxID_ANY, question), wxSizerFlags().Border(wxALL));

    auto* buttons = new wxStdDialogButtonSizer();
    auto* restore = new wxButton(this, wxID_OK, wxGetTranslation("&Restore"));
    restore->SetDefault();
    restore->Enable(undo.ToRestore() > 0);
    buttons->AddButton(restore);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("Cancel")));
    buttons->Realize();
    top->Add(buttons, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM));
    SetSizerAndFit(top);
    CentreOnParent();
    BindHelpTopic(this, help::kUndoLastRun);
}
