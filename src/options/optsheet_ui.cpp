/*
 * Builds the three-page options dialog, loads a set of option values into its General and Ignore
 * pages, and gives them back once OK accepts them. The constructor creates the pages, fixes layout
 * and size, picks the starting page and binds OK and Help. SetValues keeps a copy of the values
 * and fills the pages. OnOK saves the pages into a copy of those values and ends the dialog only
 * when the General page accepts its input. The destructor stores the open tab in the profile, and
 * a file-level pointer records the open sheet for Current.
 */
#include "options/optsheet_ui.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/textctrl.h>

#include "app/helpbook_ui.h"
#include "app/langmodule_ui.h"
#include "controls/dialogmnemonics_ui.h"
#include "controls/resizingdlg_ui.h"
#include "options/drivetable_ui.h"
#include "options/genpage_ui.h"
#include "options/ignpage_ui.h"
#include "platform/profile.h"

namespace {
COptSheet* g_pCurrent = nullptr;
}

COptSheet::COptSheet(const wxString& caption, wxWindow* parent, int firstPage)
{
    Create(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    // OK and Cancel only: the values reach the program only when the sheet closes.
    CreateButtons(wxOK | wxCANCEL);
    UseCatalogButtonLabels(this);
    wxBookCtrlBase* book = GetBookCtrl();
    m_pageGeneral = new CGenPage(book);
    m_pageIgnore = new CIgnPage(book);
    m_pageDrives = new CDrivesPage(book);
    book->AddPage(m_pageGeneral, _("General"));
    book->AddPage(m_pageIgnore, _("Ignore"));
    book->AddPage(m_pageDrives, _("Drives"));
    EnableDialogMnemonics(this);
    LayoutDialog();
    CResizingDialog::KeepSize(this, L"Options");
    // A firstPage outside 0..kPageCount-1 falls back to the first page; for example, 5 or -1 both
    // select General.
    book->SetSelection(static_cast<size_t>(firstPage >= 0 && firstPage < kPageCount ? firstPage : 0));
    book->SetSelection(static_cast<size_t>(ReadLastTab(kPageCount)));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    BindHelpTopic(this, [this] {
        const int page = GetBookCtrl()->GetSelection();
        // Help follows the selected page: 2 gives the Drives topic, 1 the Ignore topic, and
        // anything else, wxNOT_FOUND included, the General topic.
        return page == 2 ? help::kOptionsDrives : page == 1 ? help::kOptionsIgnore : help::kOptionsGeneral;
    });
    // Current returns this sheet until its destructor runs; a sheet built later replaces it.
    g_pCurrent = this;
}

COptSheet::~COptSheet()
{
    // Kept on every close, Cancel included.
    const int page = GetBookCtrl() ? GetBookCtrl()->GetSelection() : wxNOT_FOUND;
    if (page != wxNOT_FOUND) {
        WriteLastTab(page);
        Profile().Flush();
    }
    // Cleared only while this sheet is still the recorded one, so destroying an older sheet does
    // not hide a newer one from Current.
    if (g_pCurrent == this)
        g_pCurrent = nullptr;
}

COptSheet* COptSheet::Current() { return g_pCurrent; }

void COptSheet::SetValues(const COptionsValues& values)
{
    m_values = values;
    m_pageGeneral->Load(values);
    m_pageIgnore->Load(values.m_strIgnoreList);
}

void COptSheet::OnOK()
{
    // Works on a copy so that a refused General page leaves m_values, and therefore GetValues,
    // unchanged.
    COptionsValues values = m_values;
    if (!m_pageGeneral->Save(values)) {
        // Shows the General page and puts the focus on its max-items field, then returns without
        // EndModal so the dialog stays open.
        GetBookCtrl()->SetSelection(0);
        m_pageGeneral->m_edtMaxItems->SetFocus();
        return;
    }
    values.m_strIgnoreList = m_pageIgnore->Save();
    m_values = values;
    EndModal(wxID_OK);
}
