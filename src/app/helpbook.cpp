#include "app/helpbook.h"

#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>

#include "app/appresources.h"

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
    if (m_bOpen)
        return true;
    if (m_strBook.empty()) {
        wxFileName file(AppDataDir(), "quorvel.hhp");
        file.AppendDir("help");
        m_strBook = file.GetFullPath();
    }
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
    if (command == help::kHelpContext && m_pController->Display(context))
        return true;
    return m_pController->DisplayContents();
}

bool CHelpBook::DisplayContents() { return Open() && m_pController->DisplayContents(); }

bool CHelpBook::DisplayIndex() { return Open() && m_pController->DisplayIndex(); }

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
}
