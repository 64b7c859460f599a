#pragma once
// The program's help: an HTML help book (help/quorvel.hhp in the program's folder, or
// help/<language>/quorvel.hhp for the language of the catalog in use) shown by topic
// number, as contents or with its index.  Every window has a topic of its own, which F1
// and its Help button open.
#include <functional>
#include <memory>

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxHtmlHelpController;
class wxWindow;

// Help topic numbers: windows have 0x20000 plus their dialog number (the book's
// contents, quorvel.hhc, gives each its page).
namespace help {
constexpr int kAbout = 0x20000 + 100;
constexpr int kMainWindow = 0x20000 + 102;
constexpr int kReplaceConfirm = 0x20000 + 105;
constexpr int kChangePaths = 0x20000 + 116;
constexpr int kProperties = 0x20000 + 117;
constexpr int kProgress = 0x20000 + 128;
constexpr int kChooseIcon = 0x20000 + 129;
constexpr int kUndoLastRun = 0x20000 + 150;
constexpr int kOptionsGeneral = 0x20000 + 1538;
constexpr int kOptionsIgnore = 0x20000 + 1539;
constexpr int kIncludeExclude = 0x20000 + 1540;
constexpr int kOptionsDrives = 0x20000 + 1541;
constexpr int kDriveEntry = 0x20000 + 1542;
constexpr int kToolbar = 131215;  // the toolbar's customize dialog
constexpr int kHelpContext = 1;   // the help command that asks for a topic number
}  // namespace help

// Makes `window` (a dialog) answer F1, wherever its focus is, and its Help button
// (wxID_HELP) with its help topic; the function form asks for the topic each time (a
// sheet's current page).
void BindHelpTopic(wxWindow* window, int topic);
void BindHelpTopic(wxWindow* window, std::function<int()> topic);
// Where the help window opens: beside `owner` (right of it, else left of it, else on
// the side with more room), as tall as the owner and about two fifths of the display
// wide, never smaller than a page of help can be read in, and inside `display`.
wxRect HelpWindowPlace(const wxRect& owner, const wxRect& display);

class CHelpBook {
public:
    CHelpBook();
    ~CHelpBook();

    // The book file: AppDataDir()/help/quorvel.hhp (or the book of the language set)
    // unless set.
    void SetBookFile(const wxString& file) { m_strBook = file; }
    wxString GetBookFile() const;
    // The language of the catalog in use ("de", "de_DE"; empty: the program's own): its
    // book, help/<language>/quorvel.hhp, is shown where there is one.  A change closes
    // the book open.
    void SetLanguage(const wxString& language);

    // The help request: a topic-number request opens that topic; any other command
    // shows the contents.  False when the book cannot be opened.
    // Asked from a modal dialog, the help window is a modal dialog over it, the only
    // window a modal dialog lets the user work in.
    bool WinHelp(int context, int command, wxWindow* from = nullptr);
    bool DisplayContents();
    bool DisplayIndex();

    wxHtmlHelpController* Controller() const { return m_pController.get(); }
    // Closes the help window (before the program ends).
    void Close();

private:
    // A new help window goes beside `owner` (see HelpWindowPlace).
    bool Open(bool modal, wxWindow* owner);
    // The program's main window, or the active window when it has none on the screen.
    static wxWindow* MainWindow();

    wxString m_strBook;
    wxString m_strLanguage;
    bool m_bModal = false;
    std::unique_ptr<wxHtmlHelpController> m_pController;
    bool m_bOpen = false;
};

// The program's help book.
CHelpBook& HelpBook();
