/*
 * Keeps one help controller for the whole program, made by Open on the first request from the book
 * file and reused until Close. Each display call opens the book if needed, shows a topic, the
 * contents or the index, and then places the help window once beside the owner window through
 * HelpWindowPlace. That function only does arithmetic on two rectangles. Close destroys the window
 * and the controller so that the next request opens the book again, and the destructor releases
 * the controller rather than deleting it.
 */
#include "app/helpbook.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>

#include "app/appresources.h"


namespace {

// Below this a help page with its contents pane needs scrolling both ways.
constexpr int kLeastWidth = 720;
constexpr int kLeastHeight = 560;

} // namespace

wxRect HelpWindowPlace(const wxRect& owner, const wxRect& display)
{
    wxRect place;
    // On a 1920-pixel display this gives 1920*2/5 = 768; on a 1280-pixel display it gives 512,
    // which is raised to 720.
    place.width = std::min(display.width, std::max(kLeastWidth, display.width * 2 / 5));
    place.height = std::min(display.height, std::max(kLeastHeight, owner.height));
    // GetRight is x+width-1, so with display 0..1919 and an owner at x 100, width 800 (right edge
    // 899), roomRight is 1020 and a 768-wide window starts at x 900.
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
    // Because place.height never exceeds display.height, the upper bound is at least display.y, so
    // the clamp bounds stay ordered.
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

bool CHelpBook::Open()
{
    // Once open, the book path is not read again: a SetBookFile after this point has no effect
    // until Close.
    if (m_bOpen)
        return true;
    if (m_strBook.empty()) {
        wxFileName file(AppDataDir(), "quorvel.hhp");
        file.AppendDir("help");
        m_strBook = file.GetFullPath();
    }
    // A missing book leaves no controller and m_bOpen false, so each request tries again.
    if (!wxFileName::FileExists(m_strBook))
        return false;
    m_pController = std::make_unique<wxHtmlHelpController>(wxHF_DEFAULT_STYLE);
    if (!m_pController->AddBook(wxFileName(m_strBook))) {
        m_pController.reset();
        return false;
    }
    m_bOpen = true;
    return true;
}

bool CHelpBook::WinHelp(int context, int command)
{
    if (!Open())
        return false;
    // If the topic cannot be shown, or any other command is given, the contents are shown instead.
    const bool shown = (command == help::kHelpContext && m_pController->Display(context)) ||
                       m_pController->DisplayContents();
    PlaceFirstWindow();
    return shown;
}

bool CHelpBook::DisplayContents()
{
    const bool shown = Open() && m_pController->DisplayContents();
    PlaceFirstWindow();
    return shown;
}

bool CHelpBook::DisplayIndex()
{
    const bool shown = Open() && m_pController->DisplayIndex();
    PlaceFirstWindow();
    return shown;
}

void CHelpBook::PlaceFirstWindow()
{
    // Placing happens once per open, so a window the user has moved stays where it is; Close
    // clears the flag.
    if (m_bPlaced || !m_pController)
        return;
    wxWindow* frame = m_pController->GetFrame();
    if (!frame)
        return;
    m_bPlaced = true;
    // The main window, or the window the help was asked for from.
    wxWindow* owner = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!owner || owner == frame || !owner->IsShown())
        owner = wxGetActiveWindow();
    if (!owner || owner == frame) {
        // With no usable owner, the frame's own rectangle stands in for the owner: only the size
        // is kept, and the frame is centred.
        frame->SetSize(HelpWindowPlace(frame->GetRect(), wxDisplay(frame).GetClientArea()).GetSize());
        frame->Centre();
        return;
    }
    const wxRect ownerRect = owner->GetScreenRect();
    frame->SetSize(HelpWindowPlace(ownerRect, wxDisplay(owner).GetClientArea()));
}

void CHelpBook::Close()
{
    if (!m_pController)
        return;
    if (wxHtmlHelpWindow* window = m_pController->GetHelpWindow()) {
        if (wxWindow* frame = wxGetTopLevelParent(window))
            frame->Destroy();
    }
    m_pController.reset();
    m_bOpen = false;
    // Clearing m_bPlaced lets the next opened window be placed again.
    m_bPlaced = false;
}
