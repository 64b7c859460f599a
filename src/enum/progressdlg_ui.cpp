/*
 * Shows progress for a long run: a text line, a gauge scaled to kRange and a Cancel button, while
 * the owner window stays disabled. The run calls SetText, SetFileText, SetPos and SetMessageLine,
 * and SetText and SetPos also pump messages so the window repaints and Cancel can be clicked.
 * Finish is reached from Cancel, from closing, from DestroyWindow or from the destructor, and runs
 * once. It re-enables the owner, sets *m_pbCancel when that is still set, clears the caller's
 * window pointer and hides the window.
 */
#include "enum/progressdlg_ui.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "app/helpbook_ui.h"
#include "app/messagepump.h"
#include "app/messages.h"

CProgressDlg::CProgressDlg(IProgressWindow** ppSelf, long long total, int* pbCancel, unsigned textId,
                           wxWindow* pOwner, wxWindow* pParent)
    : m_strText(LoadMessage(textId)), m_pOwner(pOwner), m_nTotal(total), m_pbCancel(pbCancel), m_ppSelf(ppSelf)
{
    Create(pParent, wxID_ANY, wxGetTranslation("Processing"), wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    auto rect = [this](int x, int y, int w, int h) {
        return std::make_pair(ConvertDialogToPixels(wxPoint(x, y)), ConvertDialogToPixels(wxSize(w, h)));
    };
    {
        auto [pos, size] = rect(7, 7, 186, 18);
        m_staticText = new wxStaticText(this, IDC_TEXT, wxString(), pos, size,
                                        wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
    }
    {
        auto [pos, size] = rect(7, 28, 186, 10);
        m_progress = new wxGauge(this, IDC_PROGRESS, kRange, pos, size, wxGA_HORIZONTAL | wxGA_SMOOTH);
    }
    {
        auto [pos, size] = rect(73, 43, 54, 14);  // room for a longer "Cancel"
        auto* cancel = new wxButton(this, wxID_CANCEL, wxGetTranslation("Cancel"), pos, size);
        // Cancel works only when the caller gave a flag to set.
        cancel->Enable(m_pbCancel != nullptr);
    }
    SetClientSize(ConvertDialogToPixels(wxSize(200, 62)));
    UpdateText();
    Centre(wxBOTH);
    Bind(wxEVT_BUTTON, &CProgressDlg::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CProgressDlg::OnClose, this);
    BindHelpTopic(this, help::kProgress);
    // The owner stays disabled until Finish.
    if (m_pOwner)
        m_pOwner->Disable();
}

CProgressDlg::~CProgressDlg() { Finish(); }

void CProgressDlg::UpdateText()
{
    // Paths contain no mnemonics: "&" is shown as it is.
    m_staticText->SetLabelText(wxString(m_strText));
}

void CProgressDlg::SetText(unsigned textId, long total)
{
    m_nTotal = total;
    m_strText = LoadMessage(textId);
    UpdateText();
    PumpMessages();
}

void CProgressDlg::SetFileText(const std::wstring& path)
{
    m_strText = path;
    // A path per file is more than anyone reads and costs a relayout each; the line
    // follows the run a few times a second.
    const auto now = std::chrono::steady_clock::now();
    // The path is always stored but shown at most once every 30 ms. For example, 1000 files in one
    // second give about 33 redraws.
    if (m_lastShown && now - *m_lastShown < std::chrono::milliseconds(30))
        return;
    m_lastShown = now;
    UpdateText();
}

void CProgressDlg::SetPos(long pos)
{
    // The position is scaled to 0..kRange in 64-bit arithmetic. For example, pos 50 of total 200
    // gives kRange/4. A total of 0 shows 0 instead of dividing by zero.
    m_nPos = m_nTotal == 0 ? 0 : static_cast<int>(pos * static_cast<long long>(kRange) / m_nTotal);
    m_progress->SetValue(m_nPos);
    PumpMessages();
}

void CProgressDlg::SetMessageLine(const std::wstring& text)
{
    m_strText = text;
    UpdateText();
}

void CProgressDlg::DestroyWindow()
{
    // The flag is cleared first, so ending the window from the program is not taken as the user's
    // cancel.
    m_pbCancel = nullptr;
    Finish();
    Destroy();
}

void CProgressDlg::OnCancel(wxCommandEvent& /*event*/)
{
    if (!m_pbCancel)
        return;
    Finish();
    Destroy();
}

void CProgressDlg::OnClose(wxCloseEvent& event)
{
    // Without a cancel flag, closing could not stop the run, so any close that can be vetoed is
    // refused.
    if (!m_pbCancel && event.CanVeto()) {
        event.Veto();
        return;
    }
    Finish();
    Destroy();
}

void CProgressDlg::Finish()
{
    // Destroy followed by the destructor would otherwise run Finish twice.
    if (m_bFinished)
        return;
    m_bFinished = true;
    if (m_pOwner)
        m_pOwner->Enable();
    // Still set: the user ended it, which stops the run.
    if (m_pbCancel)
        *m_pbCancel = 1;
    // The caller's pointer is cleared so it does not reach the window after Destroy.
    if (m_ppSelf)
        *m_ppSelf = nullptr;
    Hide();
}
