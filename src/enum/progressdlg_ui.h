#pragma once
// "Processing" (dialog 128): the modeless window a run shows while it gathers the
// file list and works through it, with one centred message line and a bar.  Its
// Cancel (or closing it) stops the run through the run's stop flag.  The run creates
// it and ends it with DestroyWindow; when the user closes it first, it clears the
// run's pointer to it, so the run can always tell whether it is still there.
#include <chrono>
#include <optional>
#include <string>

#include <wx/dialog.h>

#include "run/runhost.h"

class wxGauge;
class wxStaticText;

class CProgressDlg : public wxDialog, public IProgressWindow {
public:
    static constexpr int IDD = 128;
    static constexpr int IDC_PROGRESS = 1088;
    static constexpr int IDC_TEXT = 1090;
    static constexpr int kRange = 200;

    // Loads message `textId`, makes the (hidden) window and disables `pOwner` while
    // it exists.  `ppSelf` is cleared when the dialog goes; `pbCancel` (may be null:
    // then it cannot be cancelled) is set to 1 when the user closes it.
    CProgressDlg(IProgressWindow** ppSelf, long long total, int* pbCancel, unsigned textId, wxWindow* pOwner,
                 wxWindow* pParent = nullptr);
    ~CProgressDlg() override;

    // IProgressWindow; each update lets waiting window messages through.
    void SetText(unsigned textId, long total) override;
    void SetFileText(const std::wstring& path) override;
    void SetPos(long pos) override;
    void SetMessageLine(const std::wstring& text) override;

    // The run's end: the stop flag is left as it is.
    void DestroyWindow();

    wxStaticText* m_staticText = nullptr;
    wxGauge* m_progress = nullptr;
    std::wstring m_strText;
    wxWindow* m_pOwner;
    long long m_nTotal;
    int m_nPos = 0;
    int* m_pbCancel;
    IProgressWindow** m_ppSelf;

private:
    void UpdateText();
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    // The window is going: tell the owner and the run.
    void Finish();

    bool m_bFinished = false;
    std::optional<std::chrono::steady_clock::time_point> m_lastShown;
};
