#pragma once
// The program's main window: the path box with its recent paths, the switches, the
// results list, the toolbar, the status bar and the menus.  Its commands start
// processing runs (a CProcessRun, whose host it is), and closing it saves the settings.
//
// It is a frame holding the controls of dialog 102 on a panel, so it can carry a menu
// bar, a toolbar and a status bar; Enter and Escape behave as in the dialog.
#include <optional>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/timer.h>

#include "app/recentpaths.h"
#include "app/settings.h"
#include "run/processrun.h"
#include "run/runhost.h"

class CFsToolBar;
class CPathCombo;
class CQVListBox;
class wxButton;
class wxCheckBox;
class wxPanel;
class wxStaticText;
class wxStatusBar;
class wxRect;

class CPromptDlg : public wxFrame, public IRunHost {
public:
    // Controls of dialog 102.
    static constexpr int IDC_RESULTS = 1002;
    static constexpr int IDC_PATH = 1008;
    static constexpr int IDC_SUBDIRS = 1011;
    static constexpr int IDC_BROWSE = 1024;
    static constexpr int IDC_RESULTS_LABEL = 1036;
    static constexpr int IDC_SHOW_ALL = 1100;
    static constexpr int ID_REFRESH_TIMER = 28699;
    static constexpr int kMinTrackWidth = 550;
    static constexpr int kMinTrackHeight = 400;

    // Loads every setting.  `cmdLine` is the program's command line (the text after
    // its name); when not empty it is applied as the window initialises.
    explicit CPromptDlg(const std::wstring& cmdLine = std::wstring());
    ~CPromptDlg() override;

    // Makes the window and initialises it; the caller shows it.
    bool Create(wxWindow* parent = nullptr);
    // The first showing puts the window at its saved place under any window manager.
    bool Show(bool show = true) override;

    // ---- data exchange and settings
    // Controls -> `process` (true) or `process` -> controls (false).  Reading with
    // validation on refuses an empty path (message 2041) and puts a good path at the
    // top of the recent-paths list.
    bool DoDataExchange(bool bSaveAndValidate, CProcessInfo& process);
    // Saves every setting (the controls are read without validation first).
    void SaveSettings();
    // Fills the path box's list from the profile.
    void LoadRecentPaths();
    // Positions the controls for the client size.
    void LayoutChildren();

    // ---- commands (also reachable through their menu items and buttons)
    void OnOK();      // Enter: a Check when idle
    void OnCancel();  // Escape: stops a run
    // Whether a command is enabled now, and whether it is ticked.
    bool IsCommandEnabled(unsigned command) const;
    bool IsCommandChecked(unsigned command) const;
    void ShowToolBar(bool bShow);
    // Alt+`key`: the focus to the control the letter names (clicked when only one has
    // it); false when none has it.
    bool DoMnemonic(wchar_t key);
    // "&Options...": the options sheet; after OK its values take effect at once.
    void OnOptions();
    void ShowStatusBar(bool bShow);
    // The commands on the selected results, and Add.
    void OnResolve();
    void OnDelete();
    void OnEdit();
    void OnAdd();
    // Shows one shortcut file in the Shortcut Properties dialog (a file opened with
    // the program); a file that is no shortcut gets a message instead.
    void OpenShortcutFile(const std::wstring& path);

    // ---- IRunHost
    bool ReadControls(CProcessInfo& process) override;
    void WriteControls(const CProcessInfo& process) override;
    void AddRecentPath(const std::wstring& path) override;
    void SetPathText(const std::wstring& path) override;
    void SetResultsLabel(const std::wstring& text) override;
    void ShowMessage(const std::wstring& text) override;
    void PostCommand(ERunCommand command) override;
    EChangePathsResult ShowChangePaths(CChangePathsValues& values) override;
    EReplAnswer ConfirmReplace(const std::wstring& file, const std::wstring& current,
                               const std::wstring& prompt) override;
    IProgressWindow* CreateProgress() override;
    void DestroyProgress(IProgressWindow* window) override;

    // What a command that writes no list lines did (a save, a resolve, a delete), in
    // the status bar.
    void ShowOutcome(const std::wstring& text);
    const std::wstring& LastOutcome() const { return m_strOutcome; }

    // ---- parts, for the application and tests
    CProcessRun& GetRun() { return m_run; }
    CProcessInfo& GetProcess() { return m_run.m_process; }
    CAppSettings& GetSettings() { return m_settings; }
    const CRecentPaths& GetRecentPaths() const { return m_recent; }
    CQVListBox* GetResultsList() const { return m_lstResults; }
    CPathCombo* GetPathBox() const { return m_cmbPath; }
    wxCheckBox* GetSubdirsBox() const { return m_chkSubdirs; }
    wxCheckBox* GetShowAllBox() const { return m_chkShowAll; }
    wxButton* GetBrowseButton() const { return m_btnBrowse; }
    wxStaticText* GetResultsLabel() const { return m_stcResults; }
    wxPanel* GetPanel() const { return m_pPanel; }
    CFsToolBar* GetToolBarCtrl() const { return m_wndToolBar; }
    wxStatusBar* GetStatusBarCtrl() const { return m_wndStatusBar; }
    wxTimer& GetRefreshTimer() { return m_timer; }
    bool IsToolBarShown() const { return m_bToolBar != 0; }
    bool IsStatusBarShown() const { return m_bStatusBar != 0; }
    // The rectangle kept as the window's normal position.
    CWindowRect GetNormalRect() const { return m_rcNormal; }

private:
    static CWindowRect ToWindowRect(const wxRect& rect);
    // Big enough to be a rectangle the window really had (none below the minimum size).
    static bool IsKeepableRect(const CWindowRect& rect);
    void CreateControls();
    void CreateBars();
    void PlaceWindow();
    void SetupResultsList();
    void BindHandlers();
    void SyncPathBox();
    // The selection's shortcut files; with none, message 2205 and false.
    bool SelectedFilesOrAsk(std::vector<std::wstring>& files);
    // Runs a command handler; a close that could not wait is carried out once the run
    // it interrupted has stopped.
    template <typename F>
    void RunCommand(F f);

    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnQueryEndSession(wxCloseEvent& event);
    void OnEndSession(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnPanelSize(wxSizeEvent& event);
    void OnFrameGeometry();
    void OnMaximize(wxMaximizeEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnPathEnter(wxCommandEvent& event);
    void OnBrowse(wxCommandEvent& event);
    void OnEmptyRecent();
    void OnUndoLastRun();

    // Controls.
    wxPanel* m_pPanel = nullptr;
    wxButton* m_btnBrowse = nullptr;
    wxStaticText* m_stcResults = nullptr;
    CPathCombo* m_cmbPath = nullptr;
    CQVListBox* m_lstResults = nullptr;
    wxCheckBox* m_chkSubdirs = nullptr;
    wxCheckBox* m_chkShowAll = nullptr;
    int m_bStatusBar = 1;
    int m_bToolBar = 1;
    wxStatusBar* m_wndStatusBar = nullptr;
    CFsToolBar* m_wndToolBar = nullptr;

    // The run and the options it works on (m_run.m_process).
    CProcessRun m_run;
    CAppSettings m_settings;
    CRecentPaths m_recent;
    int m_bValidate = 1;
    std::wstring m_strCmdLine;
    std::wstring m_strOutcome;
    wxTimer m_timer;
    CWindowRect m_rcNormal;
    bool m_bCreated = false;
    bool m_bShownOnScreen = false;  // m_rcNormal came from the window on the screen
    // Where the saved rectangle puts the frame's corner, until the window is first shown.
    std::optional<wxPoint> m_firstPlace;
    // The size of the saved rectangle the window was put at, until its frame has it.
    std::optional<wxSize> m_awaitedSize;
    bool m_bCloseWhenStopped = false;
    bool m_bEndingSession = false;
};
