/*
 * Builds the confirmation window for taking back the last journalled run: a bold heading with the
 * run's command and time, a two-column list of each file with what undoing would do to it, and a
 * question that gives the counts to restore and to skip. The dialog only reads the CUndoLastRun it
 * is given; the caller shows it and acts on wxID_OK. The full paths are kept in m_paths, so the
 * list can show them shortened while the tooltip and every later resize still work from the whole
 * text.
 */
#include "mainwnd/undolastrun_ui.h"

#include "controls/dialogmnemonics_ui.h"
#include "controls/resizingdlg_ui.h"
#include <algorithm>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "app/helpbook_ui.h"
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
        // m_paths holds the full path at the same index as its list row; FitPathColumn and the
        // tooltip handler both rely on that match.
        m_paths.push_back(item.path);
        const long at = m_list->InsertItem(row++, item.path);
        m_list->SetItem(at, 1, item.outcome);
        // Red marks the files that will be left as they are, among those that will be restored.
        if (item.skipped)
            m_list->SetItemTextColour(at, *wxRED);
    }
    top->Add(m_list, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT));

    wxString question = wxString::Format(wxGetTranslation("Restore %d shortcut(s) to what they held before the run?"),
                                         undo.ToRestore());
    // The second sentence appears only when at least one file changed since the run.
    if (undo.ToSkip() > 0)
        question += "\n" + wxString::Format(wxGetTranslation("%d changed since the run and will be left as they are."),
                                            undo.ToSkip());
    top->Add(new wxStaticText(this, wxID_ANY, question), wxSizerFlags().Border(wxALL));

    auto* buttons = new wxStdDialogButtonSizer();
    auto* restore = new wxButton(this, wxID_OK, wxGetTranslation("&Restore"));
    restore->SetDefault();
    // With nothing to restore, Restore is disabled and only Cancel can close the window.
    restore->Enable(undo.ToRestore() > 0);
    buttons->AddButton(restore);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("Cancel")));
    buttons->Realize();
    top->Add(buttons, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM));
    EnableDialogMnemonics(this);
    SetSizerAndFit(top);
    CResizingDialog::KeepSize(this, L"UndoLastRun");
    CentreOnParent();
    BindHelpTopic(this, help::kUndoLastRun);
    // The outcome column keeps its width; the shortcut column takes the rest, and a
    // path too long for it is cut in the middle (its folder and name stay), the whole
    // path in the tooltip.
    m_list->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // Skip lets the list do its own resizing first.
        event.Skip();
        // Deferred so that FitPathColumn reads the list's client size after the resize has been
        // handled.
        CallAfter([this] { FitPathColumn(); });
    });
    m_list->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
        event.Skip();
        int flags = 0;
        const long item = m_list->HitTest(event.GetPosition(), flags);
        // HitTest gives a negative index off any item, and the bounds check covers the rest; both
        // give an empty tip.
        const wxString tip = item >= 0 && static_cast<std::size_t>(item) < m_paths.size() ? m_paths[item] : wxString();
        // Set only on a change, so the tooltip is not reset on every mouse move.
        if (m_list->GetToolTipText() != tip)
            m_list->SetToolTip(tip);
    });
}

void CUndoLastRunDlg::FitPathColumn()
{
    const int outcome = m_list->GetColumnWidth(1);
    // For example, a client width of 700 with a 300-wide outcome column gives 400; the column
    // never gets narrower than 120 DIP, even when the list is narrower than that.
    const int width = std::max(m_list->GetClientSize().x - outcome, FromDIP(120));
    m_list->SetColumnWidth(0, width);
    wxClientDC dc(m_list);
    dc.SetFont(m_list->GetFont());
    // 12 DIP is left inside the column as room for the cell's padding.
    const int room = width - FromDIP(12);
    for (std::size_t i = 0; i < m_paths.size(); ++i) {
        // Always shortened from the full path, so widening the column brings the hidden text back.
        const wxString shown = wxControl::Ellipsize(m_paths[i], dc, wxELLIPSIZE_MIDDLE, room);
        // Only rows whose shown text changes are rewritten.
        if (m_list->GetItemText(static_cast<long>(i), 0) != shown)
            m_list->SetItemText(static_cast<long>(i), shown);
    }
}
