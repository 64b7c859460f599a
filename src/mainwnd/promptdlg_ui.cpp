// The main window: construction, initialisation, layout, data exchange and settings.
#include "mainwnd/promptdlg_ui.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/translation.h>
#include <wx/xrc/xmlres.h>

#include "app/appresources_ui.h"
#include "app/commandids.h"
#include "app/messageids.h"
#include "app/messages.h"
#include "app/windowfit.h"
#include "controls/windowplace_ui.h"
#include "controls/fstoolbar_ui.h"
#include "mainwnd/pathcombo_ui.h"
#include "mainwnd/qvlistbox_ui.h"
#include "platform/winpath.h"
#include "results/clipsink_ui.h"

namespace {

// The most characters the path box takes.
constexpr int kMaxPathChars = 255;

} // namespace

CWindowRect CPromptDlg::ToWindowRect(const wxRect& rect)
{
    return CWindowRect{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
}

bool CPromptDlg::IsKeepableRect(const CWindowRect& rect)
{
    return rect.Width() >= kMinTrackWidth && rect.Height() >= kMinTrackHeight;
}

CPromptDlg::CPromptDlg(const std::wstring& cmdLine)
    : m_lstResults(new CQVListBox()),
      m_run(*this, m_lstResults->GetModel()),
      m_strCmdLine(cmdLine),
      m_timer(this, ID_REFRESH_TIMER)
{
    m_settings.Load(m_run.m_process, m_run.m_strIgnoreList);
}

CPromptDlg::~CPromptDlg()
{
    m_timer.Stop();
    if (m_bCreated)
        RemoveClipFileSink();
    // A list whose window was never made is no child, so nobody else deletes it.
    const bool listIsChild = m_lstResults->GetParent() != nullptr;
    // The children (the results list above all) reach back into this window while they
    // go, so they go while it is still whole.
    DestroyChildren();
    if (!listIsChild)
        delete m_lstResults;
    // The program ends with its main window, whatever other window is still open.
    if (wxTheApp && wxTheApp->GetTopWindow() == this && wxTheApp->IsMainLoopRunning())
        wxTheApp->ExitMainLoop();
}

bool CPromptDlg::Create(wxWindow* parent)
{
    // 1. The command line fills the options before the controls show them.
    if (!m_strCmdLine.empty())
        m_run.ApplyCommandLine(m_strCmdLine);

    if (!wxFrame::Create(parent, wxID_ANY, wxGetTranslation("Quorvel for Windows"), wxDefaultPosition,
                         wxDefaultSize, wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL))
        return false;
    // 2. The controls, filled from the options.
    CreateControls();
    if (!m_pPanel)
        return false;
    DoDataExchange(false, m_run.m_process);
    // 3. Icon 2, big and small.
    SetIcons(LoadAppIcon());
    // 4., 5. and 12. Status bar, toolbar and menu.
    CreateBars();
    // 6. The results list.
    SetupResultsList();
    // 7. Recent paths.
    LoadRecentPaths();
    if (m_recent.GetCount() == 0)
        SetPathText(m_run.m_process.m_strPath);
    // 8. and 9. Size, position and layout.
    SetMinSize(wxSize(kMinTrackWidth, kMinTrackHeight));
    PlaceWindow();
    LayoutChildren();
    BindHandlers();
    // Output to "Clipboard" and "Default Printer" goes through this window.
    InstallClipFileSink(this);
    m_bCreated = true;
    // 10. The timer that keeps the toolbar's buttons current.
    m_timer.Start(500);
    // 11. What the command line asks for (it may post a Check or Find or Replace).
    m_run.FinishCommandLine();
    // 13. The focus goes where the framework puts it: the path box.
    m_cmbPath->SetFocus();
    return true;
}

bool CPromptDlg::Show(bool show)
{
    // A window manager places a window by its own rules unless the window says where it
    // goes; what wx says about it is not enough (see controls/windowplace_ui.h).
    if (show && m_firstPlace && !IsShown())
        AskFirstPosition(this, *m_firstPlace);
    const bool changed = wxFrame::Show(show);
    if (show && changed && m_firstPlace) {
        KeepFirstPosition(this, *m_firstPlace);
        m_firstPlace.reset();
    }
    return changed;
}

void CPromptDlg::CreateControls()
{
    m_pPanel = LoadDialogPanel(this, res::kMainDialog);
    if (!m_pPanel)
        return;
    m_cmbPath = dynamic_cast<CPathCombo*>(m_pPanel->FindWindow(IDC_PATH));
    m_btnBrowse = dynamic_cast<wxButton*>(m_pPanel->FindWindow(IDC_BROWSE));
    m_chkSubdirs = dynamic_cast<wxCheckBox*>(m_pPanel->FindWindow(IDC_SUBDIRS));
    m_chkShowAll = dynamic_cast<wxCheckBox*>(m_pPanel->FindWindow(IDC_SHOW_ALL));
    m_stcResults = dynamic_cast<wxStaticText*>(m_pPanel->FindWindow(IDC_RESULTS_LABEL));
    if (!m_cmbPath || !m_btnBrowse || !m_chkSubdirs || !m_chkShowAll || !m_stcResults) {
        m_pPanel->Destroy();
        m_pPanel = nullptr;
        return;
    }
    // A translated label may be longer than the English one the layout was made for.
    for (wxWindow* box : {static_cast<wxWindow*>(m_chkSubdirs), static_cast<wxWindow*>(m_chkShowAll)}) {
        const wxSize best = box->GetBestSize();
        if (best.x > box->GetSize().x)
            box->SetSize(best.x, box->GetSize().y);
    }
    // The results list (6,39 294x199 in dialog units), created here so the window
    // keeps the very list the run reports to.
    const wxRect rect(m_pPanel->ConvertDialogToPixels(wxPoint(6, 39)),
                      m_pPanel->ConvertDialogToPixels(wxSize(294, 199)));
    m_lstResults->Create(m_pPanel, IDC_RESULTS, rect.GetPosition(), rect.GetSize(), wxBORDER_SIMPLE);
    // Tab order as in the dialog: the list comes after its label.
    m_lstResults->MoveAfterInTabOrder(m_stcResults);
    m_pPanel->SetClientSize(m_pPanel->ConvertDialogToPixels(wxSize(307, 245)));
}

void CPromptDlg::CreateBars()
{
    // Status bar with one stretching pane; the idle prompt (string 57345) when the
    // catalog has one.
    m_wndStatusBar = CreateStatusBar(1, wxSTB_DEFAULT_STYLE, WxCommandId(cmd::kViewStatusBar));
    SetStatusText(wxString(LoadMessage(msg::kIdlePrompt)));

    // Toolbar 119 / 120 with its saved arrangement, tooltips and fly-by prompts.
    m_wndToolBar = new CFsToolBar(this, WxCommandId(cmd::kViewToolbar), wxTB_HORIZONTAL | wxTB_FLAT);
    m_wndToolBar->LoadButtons(res::kToolbarSmall, res::kToolbarLarge, true);
    SetToolBar(m_wndToolBar);

    // Menu 112 with the toolbar's pictures.
    SetMenuBar(LoadMenuBarResource(res::kMainMenu, true));
}

void CPromptDlg::SetupResultsList()
{
    m_lstResults->SetTree(m_settings.m_bShowTree != 0, m_settings.m_bLoadTreeClosed != 0);
    m_lstResults->SetColors(m_settings.m_crString, m_settings.m_crFile);
    m_lstResults->DragAcceptFiles(true);
    m_lstResults->SetupItemMetrics();
    m_lstResults->SetCommandImages([](int command) {
        return CommandPicture(CommandFromWxId(command), 16);
    });
}

void CPromptDlg::PlaceWindow()
{
    // The client area holds the dialog's controls.
    SetClientSize(m_pPanel->GetSize());
    const CWindowRect& stored = m_settings.m_rcWindow;
    if (!stored.IsNull()) {
        // The rectangle comes back on the display it was on, moved in (and shrunk only
        // if the display is smaller now) so that no edge is out of reach: a window
        // manager places a window that does not fit by its own rules instead.  One that
        // meets no display any more (a monitor was removed) is centred.
        std::vector<CWindowRect> areas;
        for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
            areas.push_back(ToWindowRect(wxDisplay(i).GetClientArea()));
        const int display = BestAreaFor(stored, areas);
        if (display >= 0) {
            const CWindowRect fit = FitWindowRect(stored, areas[static_cast<std::size_t>(display)]);
            SetSize(wxRect(fit.left, fit.top, fit.Width(), fit.Height()));
            m_firstPlace = wxPoint(fit.left, fit.top);
            m_awaitedSize = GetSize();
            m_rcNormal = ToWindowRect(GetRect());
            return;
        }
    }
    Centre(wxBOTH);
    m_rcNormal = ToWindowRect(GetRect());
}

void CPromptDlg::LayoutChildren()
{
    if (!m_btnBrowse)
        return;
    const wxSize client = m_pPanel->GetClientSize();

    // The browse button keeps its size; its right edge stays half its width from the
    // right edge.
    const wxRect browse = m_btnBrowse->GetRect();
    const int browseX = client.x - browse.width / 2 - browse.width;
    m_btnBrowse->Move(browseX, browse.y);

    // The list ends a pixel above the status bar.
    const int bottom = client.y - (m_bStatusBar ? 1 : 0);

    // The path box reaches to half a button's width left of the button; its drop-down
    // shows one row more than the recent paths kept, at most six.
    const wxRect path = m_cmbPath->GetRect();
    m_cmbPath->SetSize(path.x, path.y, browseX - browse.width / 2 - path.x, path.height);
    const int rows = m_settings.m_nMaxItems + 1 < 6 ? m_settings.m_nMaxItems + 1 : 6;
    m_cmbPath->SetDroppedRows(rows);

    // The list: same margin on both sides, down to the bottom limit.
    const wxRect list = m_lstResults->GetRect();
    m_lstResults->SetSize(list.x, list.y, client.x - 2 * list.x, bottom - list.y);

    m_pPanel->Refresh();
    if (!m_cmbPath->HasFocus() && !(m_cmbPath->GetTextCtrl() && m_cmbPath->GetTextCtrl()->HasFocus()))
        m_cmbPath->SelectNone();
}

// ---- data exchange

bool CPromptDlg::DoDataExchange(bool bSaveAndValidate, CProcessInfo& process)
{
    if (!bSaveAndValidate) {
        m_chkSubdirs->SetValue(process.m_bSubdirs != 0);
        m_chkShowAll->SetValue(process.m_bShowAll != 0);
        m_cmbPath->ChangeValue(wxString(process.m_strPath));
        return true;
    }
    process.m_bSubdirs = m_chkSubdirs->GetValue() ? 1 : 0;
    process.m_bShowAll = m_chkShowAll->GetValue() ? 1 : 0;
    std::wstring path = m_cmbPath->GetValue().ToStdWstring();
    if (m_bValidate) {
        // A longer path is refused whole: cut to the box's length it could name some
        // other folder, which the run would then search instead.
        if (static_cast<int>(path.size()) > kMaxPathChars) {
            std::wstring text = LoadMessage(msg::kEnterAtMostChars);
            const std::size_t at = text.find(L"%1");
            if (at != std::wstring::npos)
                text.replace(at, 2, std::to_wstring(kMaxPathChars));
            ShowMessage(text);
            m_cmbPath->SetFocus();
            return false;
        }
        if (path.empty()) {
            ShowMessage(LoadMessage(msg::kEnterValidPath));
            m_cmbPath->SetFocus();
            return false;
        }
        // A folder typed as the host spells it ("/home/ann/Links") is taken in its
        // Windows form, which is what the run and the recent paths work with.
        path = CPathNamespace::Get().AcceptTyped(path);
    }
    process.m_strPath = path;
    if (m_bValidate)
        AddRecentPath(path);
    return true;
}

void CPromptDlg::SaveSettings()
{
    m_bValidate = 0;
    if (DoDataExchange(true, m_run.m_process)) {
        // The last normal rectangle the window had on the screen; a window that never
        // got there leaves the stored one as it was.
        const bool keep = m_bShownOnScreen && IsKeepableRect(m_rcNormal);
        m_settings.SaveAll(m_run.m_process, m_run.m_strIgnoreList, m_recent, keep ? &m_rcNormal : nullptr);
    }
    m_bValidate = 1;
}

void CPromptDlg::LoadRecentPaths()
{
    m_recent.Load(m_settings.RecentPathCount());
    SyncPathBox();
}

// The path box's list shows the recent paths; its edit text is the selected one.
void CPromptDlg::SyncPathBox()
{
    if (!m_cmbPath)
        return;
    const wxString text = m_cmbPath->GetValue();
    m_cmbPath->Clear();
    for (const std::wstring& path : m_recent.Entries())
        m_cmbPath->Append(wxString(path));
    if (m_recent.GetSelection() >= 0)
        m_cmbPath->SetSelection(m_recent.GetSelection());
    else
        m_cmbPath->ChangeValue(text);
}
