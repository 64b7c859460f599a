#include "app/helpbook.h"

#include <wx/dialog.h>
#include <wx/event.h>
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

bool CHelpBook::Open(wxWindow* modalParent)
{
    if (m_bOpen && m_pModalParent == modalParent)
        return true;
    Close();
    const wxString book = GetBookFile();
    if (!wxFileName::FileExists(book))
        return false;
    const int style = wxHF_DEFAULT_STYLE | (modalParent ? wxHF_DIALOG | wxHF_MODAL : wxHF_FRAME);
    m_pController = std::make_unique<wxHtmlHelpController>(style, modalParent);
    if (!m_pController->AddBook(wxFileName(book))) {
        m_pController.reset();
        return false;
    }
    m_bOpen = true;
    m_pModalParent = modalParent;
    return true;
}

bool CHelpBook::WinHelp(int context, int command, wxWindow* from)
{
    auto* dialog = dynamic_cast<wxDialog*>(from ? wxGetTopLevelParent(from) : nullptr);
    if (!Open(dialog && dialog->IsModal() ? dialog : nullptr))
        return false;
    if (command == help::kHelpContext && m_pController->Display(context))
        return true;
    return m_pController->DisplayContents();
}

bool CHelpBook::DisplayContents() { return Open(nullptr) && m_pController->DisplayContents(); }

bool CHelpBook::DisplayIndex() { return Open(nullptr) && m_pController->DisplayIndex(); }

void CHelpBook::Close()
{
    if (!m_pController)
        return;
    if (wxHtmlHelpWindow* window = m_pController->GetHelpWindow()) {
        if (wxWindow* frame = wxGetTopLevelParent(window)) {
            if (auto* dialog = dynamic_cast<wxDialog*>(frame); dialog && dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
            frame->Destroy();
        }
    }
    m_pController.reset();
    m_bOpen = false;
    m_pModalParent = nullptr;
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
