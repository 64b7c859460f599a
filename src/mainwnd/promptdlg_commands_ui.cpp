// The main window's commands, their enabled states, keys, closing and the run's host.
#include <algorithm>
#include <memory>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/progdlg.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include "app/commandids.h"
#include "app/helpbook_ui.h"
#include "app/langmodule_text.h"
#include "app/messageids.h"
#include "app/messages.h"
#include "app/msgbox_ui.h"
#include "controls/abouttext_ui.h"
#include "controls/dialogmnemonics_ui.h"
#include "controls/fstoolbar_ui.h"
#include "controls/windowplace_ui.h"
#include "mainwnd/pathcombo_ui.h"
#include "mainwnd/promptdlg_ui.h"

#include "app/messages.h"
#include "enum/folderpath_ui.h"
#include "enum/progressdlg_ui.h"
#include "mainwnd/qvlistbox_ui.h"
#include "results/repldlg_ui.h"
#include "shortcut/chgdlg_ui.h"
#include "mainwnd/recentcleaner.h"
#include "mainwnd/undolastrun.h"
#include "mainwnd/undolastrun_ui.h"
#include "results/markup.h"
#include "results/resultslist.h"
#include "mainwnd/giotrash_ui.h"
#include "journal/runjournal.h"
#include "mainwnd/selectioncmds.h"
#include "platform/urlfile.h"
#include "platform/wstrings.h"
#include "shortcut/shortcut.h"
#include "shortcut/shtpropvalues_ui.h"

namespace {

// Undo Last Run shows its progress from this many files on.
constexpr std::size_t kUndoProgressFrom = 100;

// Every command of the menus and the toolbar; each one has an update handler.
const unsigned kCommands[] = {
    cmd::kCheck, cmd::kEmptyRecent, cmd::kFindReplace, cmd::kUndoLastRun, cmd::kAdd, cmd::kResolve, cmd::kDelete,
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
    m_lstResults->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) {
        if (m_run.IsIdle())
            OnEdit();
    });
    m_lstResults->SetPropertiesHandler([this](CShortcut& shortcut, wxWindow* parent) {
        CShtProp properties(m_settings.m_strStartWith, parent);
        properties.SetShortcut(&shortcut);
        properties.ShowModal();
    });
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
    case cmd::kFindReplace:
    case cmd::kExit:
    case cmd::kEmptyRecent:
    case cmd::kOptions:
    case cmd::kAbout:
        return idle;
    case cmd::kUndoLastRun:
        return idle && HaveRunToUndo();
    case cmd::kCopy:
        return idle && m_lstResults && m_lstResults->GetCount() > 0;
    case cmd::kAdd:
        return idle;
    case cmd::kResolve:
    case cmd::kDelete:
    case cmd::kEdit:
        return idle && m_lstResults && SelectionHasFiles(m_lstResults->GetModel());
    case cmd::kViewToolbar:
    case cmd::kViewStatusBar:
    case cmd::kCustomizeToolbar:
    case cmd::kHelpContents:
    case cmd::kHelpSearch:
        return true;
    default:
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
    case cmd::kResolve:
        OnResolve();
        break;
    case cmd::kDelete:
        OnDelete();
        break;
    case cmd::kEdit:
        OnEdit();
        break;
    case cmd::kAdd:
        OnAdd();
        break;
    case cmd::kExit:
        Close(false);
        break;
    case cmd::kCopy:
        if (m_run.IsIdle())
            m_lstResults->CopyToClipboard();
        break;
    case cmd::kEmptyRecent:
        RunCommand([this] { OnEmptyRecent(); });
        break;
    case cmd::kUndoLastRun:
        RunCommand([this] { OnUndoLastRun(); });
        break;
    case cmd::kOptions:
        RunCommand([this] { OnOptions(); });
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

// Empty Recent Files: the cleaner reports its count in the results label and asks
// through message boxes.
void CPromptDlg::OnEmptyRecent()
{
    if (!m_run.IsIdle())
        return;
    CRecentCleanerUi ui;
    bool told = false, yes = false;
    ui.countText = [this](const std::wstring& text) { SetResultsLabel(text); };
    ui.showMessage = [this, &told](const std::wstring& text) {
        told = true;
        ShowMessage(text);
    };
    ui.askYesNo = [this, &told, &yes](const std::wstring& text) {
        told = true;
        yes = QvMessageBox(text, wxYES_NO, this) == wxYES;
        return yes;
    };
    const long deleted = EmptyRecentDocuments(m_run.m_bIdle, m_run.m_process, ui);
    // The label showed the walk's count; what the command did goes to the status bar.
    SetResultsLabel(LoadMessage(msg::kResultsLabel));
    if (yes)
        ShowOutcome(TrFormat("Empty Recent Files: deleted %1 shortcut(s).", std::to_wstring(deleted)));
    else if (!told)
        ShowOutcome(TrText(L"Empty Recent Files: this user has no Recent Files folder."));
}

// Undo Last Run: the run's files and the question in a dialog, the outcome in the
// results list as a run's lines are.
void CPromptDlg::OnUndoLastRun()
{
    if (!m_run.IsIdle())
        return;
    CUndoLastRun undo;
    if (!undo.Load()) {
        ShowMessage(wxGetTranslation("There is no run to undo.").ToStdWstring());
        return;
    }
    {
        CUndoLastRunDlg dlg(undo, this);
        if (dlg.ShowModal() != wxID_OK)
            return;
    }
    m_run.MarkRunning();
    // The question's window is gone before the work starts; a long undo shows how far
    // it got instead of a window that does not paint.
    Update();
    std::unique_ptr<wxProgressDialog> progress;
    if (undo.Rows().size() > kUndoProgressFrom)
        progress = std::make_unique<wxProgressDialog>(
            wxGetTranslation("Undo Last Run"), wxGetTranslation("Restoring shortcuts..."),
            static_cast<int>(undo.Rows().size()), this, wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_SMOOTH);
    const CUndoReport report = undo.Apply([&progress](int done, int total) {
        if (progress)
            progress->Update(std::min(done, total));
        return true;
    });
    progress.reset();
    CSearchListModel& results = m_lstResults->GetModel();
    results.ResetContent();
    for (std::wstring line : report.lines)
        results.ReportLine(nullptr, line);
    std::wstring summary = MARK_FILE + undo.Summary(report);
    results.ReportLine(nullptr, summary);
    m_run.MarkIdle();
    SetResultsLabel(LoadMessage(msg::kResultsLabel));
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
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE: {
        if (event.HasAnyModifiers()) {
            event.Skip();
            return;
        }
        const bool toTextBox = dynamic_cast<wxTextEntry*>(FindFocus()) != nullptr;
        if (m_run.IsIdle())
            OnDelete();
        // A skipped key that the focused control leaves alone travels on up the window
        // chain and comes back here as a second press, which would run the command
        // again.  Only a text box, which always takes the key, gets it too (the path box
        // deletes a character).
        if (toTextBox)
            event.Skip();
        return;
    }
    case WXK_F2:
        if (event.HasAnyModifiers()) {
            event.Skip();
            return;
        }
        if (m_run.IsIdle())
            OnEdit();
        return;
    default:
        if (const wchar_t key = AltLetterOf(event); key && DoMnemonic(key))
            return;
        event.Skip();
    }
}

// ---- the commands on the selected results

bool CPromptDlg::SelectedFilesOrAsk(std::vector<std::wstring>& files)
{
    if (!m_run.IsIdle())
        return false;
    if (m_lstResults->GetSelectedFiles(files) > 0)
        return true;
    QvMessageBox(LoadMessage(msg::kSelectSomeFiles), wxOK, this);
    return false;
}

void CPromptDlg::OnResolve()
{
    std::vector<std::wstring> files;
    if (!SelectedFilesOrAsk(files))
        return;
    const std::vector<CResolveOutcome> outcomes = ResolveShortcuts(files);
    ShowResolveOutcomes(m_lstResults->GetModel(), outcomes);
    const std::size_t failed = ResolveFailures(outcomes).size();
    for (std::size_t i = 0; i < failed; ++i)
        QvMessageBox(LoadMessage(msg::kCouldNotResolve), wxOK, this);
    // Internet shortcuts have nothing to resolve and are not counted.
    const auto links = static_cast<std::size_t>(std::count_if(
        files.begin(), files.end(), [](const std::wstring& file) { return !IsInternetShortcutPath(file); }));
    ShowOutcome(TrFormat("Resolve: %1 of %2 shortcut(s) resolved.", std::to_wstring(links - failed),
                         std::to_wstring(links)));
}

void CPromptDlg::OnDelete()
{
    std::vector<std::wstring> files;
    if (!SelectedFilesOrAsk(files))
        return;
    // Deleted shortcuts go to the trash, never for good, and only after the user said
    // yes; those on a file server, which has no trash, are said to go for good and
    // are kept in the journal for Undo Last Run.
    const bool permanent = AnyOnFileServer(files);
    if (QvMessageBox(DeleteConfirmText(files.size(), permanent), wxYES_NO | wxICON_QUESTION, this) == wxYES) {
        const CJournalledRun journal(TrText("Delete: ") + WideToUtf8(files.front()), permanent);
        CGioTrash trash;
        const CDeleteOutcome outcome = TrashFiles(files, trash);
        RemoveDeletedEntries(m_lstResults->GetModel(), outcome.deleted);
        ShowOutcome(DeleteOutcomeText(outcome.deleted));
        if (!outcome.failed.empty())
            QvMessageBox(TrashFailureText(outcome.failed), wxOK | wxICON_WARNING, this);
    }
    RemoveEmptyFolders(files);
}

void CPromptDlg::OnEdit()
{
    if (!m_run.IsIdle())
        return;
    CShtProp properties(m_settings.m_strStartWith, this);
    std::vector<std::wstring> files;
    if (m_lstResults->GetSelectedFiles(files) == 0)
        return;
    std::unique_ptr<CShortcut> shortcut = LoadShortcutFile(files.front());
    if (shortcut->m_strTarget.empty()) {
        QvMessageBox(LoadMessage(msg::kShortcutNotLoaded), wxOK, this);
        return;
    }
    properties.SetShortcut(shortcut.get());
    if (properties.ShowModal() == wxID_OK && !properties.SavedFile().empty())
        ShowOutcome(TrFormat("Shortcut saved: %1", properties.SavedFile()));
}

void CPromptDlg::OpenShortcutFile(const std::wstring& path)
{
    if (!m_run.IsIdle())
        return;
    // A file that does not load (no shell link, a damaged one) leaves the target empty.
    std::unique_ptr<CShortcut> shortcut = LoadShortcutFile(path);
    if (shortcut->m_strTarget.empty()) {
        QvMessageBox(FormatMessageArgs(LoadMessage(msg::kNotAShortcutFile), path), wxOK | wxICON_WARNING, this);
        return;
    }
    CShtProp properties(m_settings.m_strStartWith, this);
    properties.SetShortcut(shortcut.get());
    properties.ShowModal();
}

void CPromptDlg::OnAdd()
{
    if (!m_run.IsIdle())
        return;
    CShtProp properties(m_settings.m_strStartWith, this);
    if (properties.ShowModal() == wxID_OK && !properties.SavedFile().empty())
        ShowOutcome(TrFormat("Shortcut added: %1", properties.SavedFile()));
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
    // Only a window on the screen has the rectangle the window manager gave it; before
    // that GTK reports a provisional one (at 0,0, or a few pixels wide).
    if (!m_bCreated || !IsShown() || IsIconized() || IsMaximized())
        return;
    // A window put at its saved rectangle is on the screen once its frame has that
    // rectangle's size.  On its way there it reports others (the least size the window
    // allows, say); one closed by then, as a command-line run that ends by itself may
    // be, keeps the stored rectangle.
    if (m_awaitedSize) {
        if (!FrameHasSize(this, *m_awaitedSize))
            return;
        m_awaitedSize.reset();
    }
    const CWindowRect rect = ToWindowRect(GetRect());
    if (IsKeepableRect(rect)) {
        m_rcNormal = rect;
        m_bShownOnScreen = true;
    }
}

void CPromptDlg::OnMaximize(wxMaximizeEvent& event)
{
    // The rectangle to keep is the last normal one.
    if (m_bShownOnScreen)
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

void CPromptDlg::ShowOutcome(const std::wstring& text)
{
    m_strOutcome = text;
    // A hidden status bar would swallow it: the list's label says it then.
    if (m_wndStatusBar && m_bStatusBar)
        SetStatusText(wxString(text));
    else
        SetResultsLabel(text);
}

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

EChangePathsResult CPromptDlg::ShowChangePaths(CChangePathsValues& values)
{
    CChgDlg dlg(this);
    dlg.m_values = values;
    switch (dlg.DoModal()) {
    case CChgDlg::IDC_SEARCH:
        values = dlg.m_values;
        return EChangePathsResult::Search;
    case CChgDlg::IDC_REPLACE:
        values = dlg.m_values;
        return EChangePathsResult::Replace;
    default:
        return EChangePathsResult::Cancel;
    }
}

EReplAnswer CPromptDlg::ConfirmReplace(const std::wstring& file, const std::wstring& current,
                                       const std::wstring& prompt)
{
    CReplDlg dlg(prompt, this);
    dlg.m_strFile = file;
    dlg.m_strCurrent = current;
    if (!dlg.Create(wxGetTranslation("Replace Confirmation"))) {
        // Skipping without asking would report the run as done while nothing was
        // written: the run stops instead, before this change.
        ShowMessage(LoadMessage(msg::kReplaceUnconfirmed));
        return EReplAnswer::CancelRemaining;
    }
    dlg.DoModal();
    return dlg.m_answer;
}

IProgressWindow* CPromptDlg::CreateProgress()
{
    // No owner: the main window stays usable (its Escape and close box stop the run).
    auto* dlg = new CProgressDlg(&m_run.m_pProgress, 1000, &m_run.m_bIdle, 2305, nullptr, this);
    dlg->Show();
    return dlg;
}

void CPromptDlg::DestroyProgress(IProgressWindow* window)
{
    if (auto* dlg = dynamic_cast<CProgressDlg*>(window))
        dlg->DestroyWindow();
}
