#pragma once
// The program's help: an HTML help book (help/quorvel.hhp in the program's folder)
// shown by topic number, as contents or with its index.
#include <memory>

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxHtmlHelpController;

// Help topic numbers: windows have 0x20000 plus their dialog number.
namespace help {
constexpr int kMainWindow = 0x20000 + 102;
constexpr int kToolbar = 131215;  // the toolbar's customize dialog
constexpr int kHelpContext = 1;   // the help command that asks for a topic number
}  // namespace help

// Where the help window opens: beside `owner` (right of it, else left of it, else on
// the side with more room), as tall as the owner and about two fifths of the display
// wide, never smaller than a page of help can be read in, and inside `display`.
wxRect HelpWindowPlace(const wxRect& owner, const wxRect& display);

class CHelpBook {
public:
    CHelpBook();
    ~CHelpBook();

    // The book file: AppDataDir()/help/quorvel.hhp unless set.
    void SetBookFile(const wxString& file) { m_strBook = file; }
    const wxString& GetBookFile() const { return m_strBook; }

    // The help request: a topic-number request opens that topic; any other command
    // shows the contents.  False when the book cannot be opened.
    bool WinHelp(int context, int command);
    bool DisplayContents();
    bool DisplayIndex();

    wxHtmlHelpController* Controller() const { return m_pController.get(); }
    // Closes the help window (before the program ends).
    void Close();

private:
    bool Open();
    // Puts a newly made help window beside the program's main window.
    void PlaceFirstWindow();

    wxString m_strBook;
    std::unique_ptr<wxHtmlHelpController> m_pController;
    bool m_bOpen = false;
    bool m_bPlaced = false;
};

// The program's help book.
CHelpBook& HelpBook();
