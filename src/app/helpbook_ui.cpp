#include "app/helpbook_ui.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpdlg.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/intl.h>
#include <wx/weakref.h>

#include "app/appresources_ui.h"

namespace {

// The help window is wxWidgets' own; its texts come from our catalog too (the program
// carries no catalog of wxWidgets' own).
[[maybe_unused]] const char* const kHelpWindowTexts[] = {
    wxTRANSLATE("Help: %s"), wxTRANSLATE("Contents"), wxTRANSLATE("Index"), wxTRANSLATE("Search"),
    wxTRANSLATE("Find"), wxTRANSLATE("Show all"), wxTRANSLATE("Case sensitive"), wxTRANSLATE("Whole words only"),
    wxTRANSLATE("(bookmarks)"), wxTRANSLATE("(Help)"), wxTRANSLATE("Add current page to bookmarks"),
    wxTRANSLATE("Remove current page from bookmarks"),
    wxTRANSLATE("Display all index items that contain given substring. Search is case insensitive."),
    wxTRANSLATE("Show all items in index"),
    wxTRANSLATE("Search contents of help book(s) for all occurrences of the text you typed above"),
    wxTRANSLATE("Show/hide navigation panel"), wxTRANSLATE("Go back"), wxTRANSLATE("Go forward"),
    wxTRANSLATE("Go one level up in document hierarchy"), wxTRANSLATE("Previous page"), wxTRANSLATE("Next page"),
    wxTRANSLATE("Print this page"), wxTRANSLATE("Display options dialog"),
    wxTRANSLATE("Displays help as you browse the books on the left."), wxTRANSLATE("Searching..."),
    wxTRANSLATE("No matching page found yet"), wxTRANSLATE("Found %i matches"),
    wxTRANSLATE("Please choose the page to display:"), wxTRANSLATE("Help Topics"),
};

} // namespace


namespace {

// Below this a help page with its contents pane needs scrolling both ways.
constexpr int kLeastWidth = 720;
constexpr int kLeastHeight = 560;

// Puts a help window that is not on the screen yet beside `owner` (none: centred on
// the screen).  A modal help window starts its own loop as soon as it is shown, so it
// is placed between its creation and its showing.
void PlaceHelpWindow(wxTopLevelWindow* window, wxWindow* owner)
{
    if (!owner || owner == window || !owner->IsShown()) {
        window->SetSize(HelpWindowPlace(window->GetRect(), wxDisplay(window).GetClientArea()).GetSize());
        window->Centre();
        return;
    }
    window->SetSize(HelpWindowPlace(owner->GetScreenRect(), wxDisplay(owner).GetClientArea()));
}

// wx lays out the pages beside the help text (contents, index, search) only once GTK
// has given their notebook its size.  Until then the index's and the search's lists keep
// their made-up first width (some 40 pixels), too narrow for their scroll bars, and GTK
// complains as it first fits the window together.  So the window is laid out at its
// size, and every page at the notebook's, before it is shown.
void LayOutHelpWindow(wxTopLevelWindow* window)
{
    window->Layout();
    auto* book = wxDynamicCast(window->FindWindow(wxID_HTML_NOTEBOOK), wxBookCtrlBase);
    if (!book)
        return;
    for (std::size_t i = 0; i < book->GetPageCount(); ++i) {
        wxWindow* page = book->GetPage(i);
        page->SetSize(book->GetClientSize());
        page->Layout();
    }
}

// wx's help controller with its windows placed as they are made.
class CPlacedHelpController : public wxHtmlHelpController {
public:
    CPlacedHelpController(int style, wxWindow* owner) : wxHtmlHelpController(style), m_owner(owner) {}

protected:
    wxHtmlHelpFrame* CreateHelpFrame(wxHtmlHelpData* data) override
    {
        wxHtmlHelpFrame* frame = wxHtmlHelpController::CreateHelpFrame(data);
        PlaceHelpWindow(frame, m_owner);
        LayOutHelpWindow(frame);
        return frame;
    }
    wxHtmlHelpDialog* CreateHelpDialog(wxHtmlHelpData* data) override
    {
        wxHtmlHelpDialog* dialog = wxHtmlHelpController::CreateHelpDialog(data);
        PlaceHelpWindow(dialog, m_owner);
        LayOutHelpWindow(dialog);
        return dialog;
    }

private:
    wxWeakRef<wxWindow> m_owner;
};

} // namespace

wxRect HelpWindowPlace(const wxRect& owner, const wxRect& display)
{
    wxRect place;
    place.width = std::min(display.width, std::max(kLeastWidth, display.width * 2 / 5));
    place.height = std::min(display.height, std::max(kLeastHeight, owner.height));
    const int roomRight = display.GetRight() - owner.GetRight();
    const int roomLeft = owner.x - display.x;
    if (roomRight >= place.width)
        place.x = owner.GetRight() + 1;
    else if (roomLeft >= place.width)
        place.x = owner.x - place.width;
    else if (roomRight >= roomLeft)
        place.x = display.GetRight() + 1 - place.width;
    else
        place.x = display.x;
    place.y = std::clamp(owner.y, display.y, display.GetBottom() + 1 - place.height);
    return place;
}

CHelpBook::CHelpBook() = default;

// Close() runs before the window system goes; whatever is left at exit is not touched,
// since wx is already cleaned up then.
CHelpBook::~CHelpBook() { (void)m_pController.release(); }

CHelpBook& HelpBook()
{
    static CHelpBook book;
    return book;
}

wxString CHelpBook::GetBookFile() const
{
    if (!m_strBook.empty())
        return m_strBook;
    wxFileName file(AppDataDir(), "quorvel.hhp");
    file.AppendDir("help");
    if (!m_strLanguage.empty()) {
        for (const wxString& name : {m_strLanguage, m_strLanguage.BeforeFirst('_')}) {
            wxFileName own(file);
            own.AppendDir(name);
            if (own.FileExists())
                return own.GetFullPath();
        }
    }
    return file.GetFullPath();
}

void CHelpBook::SetLanguage(const wxString& language)
{
    if (language == m_strLanguage)
        return;
    Close();
    m_strLanguage = language;
}

bool CHelpBook::Open(bool modal, wxWindow* owner)
{
    if (m_bOpen && m_bModal == modal)
        return true;
    Close();
    const wxString book = GetBookFile();
    if (!wxFileName::FileExists(book))
        return false;
    // No parent: the help outlives the dialog it was asked from (a modal one goes over
    // whatever window is active).
    const int style = wxHF_DEFAULT_STYLE | (modal ? wxHF_DIALOG | wxHF_MODAL : wxHF_FRAME);
    m_pController = std::make_unique<CPlacedHelpController>(style, owner);
    if (!m_pController->AddBook(wxFileName(book))) {
        m_pController.reset();
        return false;
    }
    m_bOpen = true;
    m_bModal = modal;
    return true;
}

bool CHelpBook::WinHelp(int context, int command, wxWindow* from)
{
    auto* dialog = dynamic_cast<wxDialog*>(from ? wxGetTopLevelParent(from) : nullptr);
    const bool modal = dialog && dialog->IsModal();
    // Over a modal dialog the help goes beside that dialog, else beside the main window.
    if (!Open(modal, modal ? dialog : MainWindow()))
        return false;
    return (command == help::kHelpContext && m_pController->Display(context)) || m_pController->DisplayContents();
}

bool CHelpBook::DisplayContents() { return Open(false, MainWindow()) && m_pController->DisplayContents(); }

bool CHelpBook::DisplayIndex() { return Open(false, MainWindow()) && m_pController->DisplayIndex(); }

wxWindow* CHelpBook::MainWindow()
{
    wxWindow* owner = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!owner || !owner->IsShown())
        owner = wxGetActiveWindow();
    return owner;
}

void CHelpBook::Close()
{
    if (!m_pController)
        return;
    if (wxHtmlHelpWindow* window = m_pController->GetHelpWindow()) {
        if (wxWindow* frame = wxGetTopLevelParent(window)) {
            // A modal help window's loop ends when control is back in it; the window
            // goes after that (Destroy waits for the next idle time).
            if (auto* dialog = dynamic_cast<wxDialog*>(frame); dialog && dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
            frame->Destroy();
        }
    }
    m_pController.reset();
    m_bOpen = false;
    m_bModal = false;
}

void BindHelpTopic(wxWindow* window, std::function<int()> topic)
{
    auto show = [window, topic] { HelpBook().WinHelp(topic(), help::kHelpContext, window); };
    // The dialog hears every key before the control with the focus does.
    window->Bind(wxEVT_CHAR_HOOK, [show](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_F1 && event.GetModifiers() == wxMOD_NONE)
            show();
        else
            event.Skip();
    });
    window->Bind(wxEVT_BUTTON, [show](wxCommandEvent&) { show(); }, wxID_HELP);
}

void BindHelpTopic(wxWindow* window, int topic)
{
    BindHelpTopic(window, [topic] { return topic; });
}
