// The main window's commands, their enabled states, keys, closing and the run's host.
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "app/commandids.h"
#include "app/helpbook.h"
#include "app/msgbox.h"
#include "controls/aboutbox.h"
#include "controls/fstoolbar.h"
#include "mainwnd/pathcombo.h"
#include "mainwnd/promptdlg.h"

#include "enum/dirdlg.h"
#include "mainwnd/qvlistbox.h"

namespace {

// Every command of the menus and the toolbar; each one has an update handler.
const unsigned kCommands[] = {
    cmd::kCheck, cmd::kEmptyRecent, cmd::kFindReplace, cmd::kAdd, cmd::kResolve, cmd::kDelete,
    cmd::kEdit, cmd::kExit, cmd::kCopy, cmd::kViewToolbar, cmd::kViewStatusBar,
    cmd::kCustomizeToolbar, cmd::kOptions, cmd::kHelpContents, cmd::kHelpSearch, cmd::kAbout,
};

} // namespace

void CPromptDlg::BindHandlers()
{
    for (unsigned command : kCommands) {
        Bind(wxEVT_MENU, &CPromptDlg::OnCommand, this, WxCommandId(command));
        Bind(wxEVT_UPDATE_UI, &CPromptDlg::OnUpdateCommand, this, WxCommandId(command));
    }
    Bind(wxEVT_CLOSE_WINDOW, &CPromptDlg::OnClose, this);
    Bind(wxEVT_QUERY_END_SESSION, &CPromptDlg::OnQueryEndSession, this);
    Bind(wxEVT_END_SESSION, &CPromptDlg::OnEndSession, this);
    Bind(wxEVT_CHAR_HOOK, &CPromptDlg::OnCharHook, this);
    Bind(wxEVT_MAXIMIZE, &CPromptDlg::OnMaximize, this);
    Bind(wxEVT_TIMER, &CPromptDlg::OnTimer, this, ID_REFRESH_TIMER);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        OnFrameGeometry();
        event.Skip();
    });
    Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
        OnFrameGeometry();
        event.Skip();
    });
    m_pPanel->Bind(wxEVT_SIZE, &CPromptDlg::OnPanelSize, this);
    m_cmbPath->Bind(wxEVT_TEXT_ENTER, &CPromptDlg::OnPathEnter, this);
    m_btnBrowse->Bind(wxEVT_BUTTON, &CPromptDlg::OnBrowse, this);
    m_cmbPath->Bind(wxEVT_TEXT, &CPromptDlg::OnPathText, this);
}

template <typename F>
void CPromptDlg::RunCommand(F f)
{
    f();
    if (m_bCloseWhenStopped && m_run.IsIdle()) {
        m_bCloseWhenStopped = false;
        CallAfter([this] { Close(true); });
    }
}

bool CPromptDlg::IsCommandEnabled(unsigned command) const
{
    const bool idle = m_run.IsIdle();
    switch (command) {
    case cmd::kCheck:
    case cmd::kExit:
    case cmd::kAbout:
        return idle;
    case cmd::kViewToolbar:
    case cmd::kViewStatusBar:
    case cmd::kCustomizeToolbar:
    case cmd::kHelpContents:
    case cmd::kHelpSearch:
        return true;
    default:
        // Find or Replace, Add, Edit, Delete, Resolve, Copy, Empty Recent Files and
        // Options open dialogs this window does not have yet.
        return false;
    }
}

bool CPromptDlg::IsCommandChecked(unsigned command) const
{
    if (command == cmd::kViewToolbar)
        return m_bToolBar != 0;
    if (command == cmd::kViewStatusBar)
        return m_bStatusBar != 0;
    return false;
}

void CPromptDlg::OnUpdateCommand(wxUpdateUIEvent& event)
{
    const unsigned command = CommandFromWxId(event.GetId());
    event.Enable(IsCommandEnabled(command));
    if (command == cmd::kViewToolbar || command == cmd::kViewStatusBar)
        event.Check(IsCommandChecked(command));
}

void CPromptDlg::OnCommand(wxCommandEvent& event)
{
    const unsigned command = CommandFromWxId(event.GetId());
    switch (command) {
    case cmd::kCheck:
        RunCommand([this] { m_run.OnCheck(); });
        break;
    case cmd::kFindReplace:
        RunCommand([this] { m_run.OnFindReplace(); });
        break;
    case cmd::kExit:
        Close(false);
        break;
    case cmd::kViewToolbar:
        ShowToolBar(!m_bToolBar);
        break;
    case cmd::kViewStatusBar:
        ShowStatusBar(!m_bStatusBar);
        break;
    case cmd::kHelpContents:
        HelpBook().WinHelp(help::kMainWindow, help::kHelpContext);
        break;
    case cmd::kHelpSearch:
        HelpBook().DisplayIndex();
        break;
    case cmd::kCustomizeToolbar:
        if (m_wndToolBar)
            m_wndToolBar->Customize();
        break;
    case cmd::kAbout: {
        CAboutBox about(this);
        about.ShowModal();
        break;
    }
    default:
        break;
    }
}

void CPromptDlg::ShowToolBar(bool bShow)
{
    m_bToolBar = bShow ? 1 : 0;
    if (m_wndToolBar) {
        m_wndToolBar->Show(bShow);
        // The frame puts the client area (the controls) below the toolbar, or moves it
        // up by the toolbar's height when the toolbar is hidden.
        SendSizeEvent();
    }
    LayoutChildren();
}

void CPromptDlg::ShowStatusBar(bool bShow)
{
    m_bStatusBar = bShow ? 1 : 0;
    if (m_wndStatusBar) {
        m_wndStatusBar->Show(bShow);
        SendSizeEvent();
    }
    LayoutChildren();
}

// ---- keys

void CPromptDlg::OnOK()
{
    if (m_run.IsIdle())
        RunCommand([this] { m_run.OnCheck(); });
}

void CPromptDlg::OnCancel()
{
    if (!m_run.IsIdle())
        m_run.RequestStop();
}

void CPromptDlg::OnCharHook(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
        // Escape stops a run; it never closes the window.
        OnCancel();
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // A focused button takes Enter itself, as in a dialog; elsewhere it is OK.
        if (wxWindow* focus = FindFocus(); focus && dynamic_cast<wxButton*>(focus)) {
            event.Skip();
            return;
        }
        if (event.HasAnyModifiers()) {
            event.Skip();
            return;
        }
        OnOK();
        return;
    default:
        event.Skip();
    }
}

void CPromptDlg::OnPathEnter(wxCommandEvent& /*event*/) { OnOK(); }

// The "..." button: the chosen folder replaces the last path of the box's text.
void CPromptDlg::OnBrowse(wxCommandEvent& /*event*/)
{
    if (!m_run.IsIdle())
        return;
    CProcessInfo& process = m_run.m_process;
    process.m_strPath = m_cmbPath->GetValue().ToStdWstring();
    CDirDlg picker(this);
    picker.SetPath(process.m_strPath);
    if (picker.ShowModal() != wxID_OK)
        return;
    process.m_strPath = picker.GetPath();
    m_cmbPath->ChangeValue(wxString(process.m_strPath));
}

// ---- closing

void CPromptDlg::OnClose(wxCloseEvent& event)
{
    if (!m_run.IsIdle()) {
        // While a run goes on, closing only asks it to stop.
        m_run.RequestStop();
        if (event.CanVeto()) {
            event.Veto();
            return;
        }
        // The run is still on the stack below us: the window goes once it returns.
        m_bCloseWhenStopped = true;
        return;
    }
    if (!m_bEndingSession)
        SaveSettings();
    m_timer.Stop();
    HelpBook().Close();
    Destroy();
}

void CPromptDlg::OnQueryEndSession(wxCloseEvent& event)
{
    if (!m_run.IsIdle()) {
        m_run.RequestStop();
        if (event.CanVeto())
            event.Veto();
    }
}

void CPromptDlg::OnEndSession(wxCloseEvent& event)
{
    // The session ends: the window goes without saving the settings.
    m_bEndingSession = true;
    event.Skip();
}

// ---- geometry

void CPromptDlg::OnPanelSize(wxSizeEvent& event)
{
    LayoutChildren();
    event.Skip();
}

void CPromptDlg::OnFrameGeometry()
{
    if (m_bCreated && !IsIconized() && !IsMaximized()) {
        const wxRect rect = GetRect();
        m_rcNormal = CWindowRect{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    }
}

void CPromptDlg::OnMaximize(wxMaximizeEvent& event)
{
    // The rectangle to keep is the last normal one.
    CAppSettings::SaveWindowPosition(m_rcNormal);
    event.Skip();
}

void CPromptDlg::OnTimer(wxTimerEvent& /*event*/)
{
    if (m_wndToolBar)
        m_wndToolBar->UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
}

// ---- the run's host

bool CPromptDlg::ReadControls(CProcessInfo& process) { return DoDataExchange(true, process); }

void CPromptDlg::WriteControls(const CProcessInfo& process)
{
    CProcessInfo copy = process;
    DoDataExchange(false, copy);
}

void CPromptDlg::AddRecentPath(const std::wstring& path)
{
    if (m_cmbPath && m_cmbPath->IsPopupShown())
        m_cmbPath->Dismiss();
    m_recent.Add(path);
    SyncPathBox();
    if (m_cmbPath)
        m_cmbPath->Refresh();
}

void CPromptDlg::SetPathText(const std::wstring& path)
{
    if (m_cmbPath)
        m_cmbPath->ChangeValue(wxString(path));
}

void CPromptDlg::SetResultsLabel(const std::wstring& text)
{
    if (m_stcResults)
        m_stcResults->SetLabel(wxString(text));
}

void CPromptDlg::ShowMessage(const std::wstring& text) { QvMessageBox(text, wxOK, this); }

void CPromptDlg::PostCommand(ERunCommand command)
{
    switch (command) {
    case ERunCommand::Close:
        CallAfter([this] { Close(false); });
        break;
    case ERunCommand::Check:
    case ERunCommand::FindReplace: {
        auto* event = new wxCommandEvent(wxEVT_MENU, WxCommandId(static_cast<unsigned>(command)));
        event->SetEventObject(this);
        wxQueueEvent(this, event);
        break;
    }
    }
}

EChangePathsResult CPromptDlg::ShowChangePaths(CChangePathsValues& /*values*/)
{
    // The Change paths dialog comes with its own work; until then the command is
    // disabled, and only a command line (which needs no dialog) reaches a run.
    return EChangePathsResult::Cancel;
}

EReplAnswer CPromptDlg::ConfirmReplace(const std::wstring& /*file*/, const std::wstring& /*prompt*/)
{
    // The confirmation dialog comes later; nothing is changed without it.
    return EReplAnswer::SkipThis;
}
