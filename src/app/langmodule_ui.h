#pragma once
// The language module: a gettext message catalog with the program's texts translated
// (the numbered messages keyed by their number as context, menu and window texts by
// their English text) and the program version it was made for, in the catalog header
// "X-Quorvel-Version: major.minor.build.revision".
//
// Where it is looked for, in the program's folder: "qvlang.mo" beside the program
// (whatever language it holds), else "lang/<language>/qvlang.mo" for the user's
// language ("de_DE", then "de").  A catalog made for another version of the program
// is refused with message 3018, and the program keeps its own texts.  The catalog's
// "Language" header picks the help book (help/<language>/quorvel.hhp) as well.
#include <functional>
#include <string>

#include <wx/string.h>

class wxWindow;

// Gives the buttons wxWidgets made for `window` from their ids alone (OK, Cancel, Help,
// Close) the catalog's labels: GTK's own labels for them follow GTK's language, which
// need not be the program's.
void UseCatalogButtonLabels(wxWindow* window);

class CLanguageModule {
public:
    enum class EResult {
        None,             // no catalog found, or it could not be loaded
        Loaded,           // in use
        VersionMismatch,  // refused after message 3018
    };

    CLanguageModule() = default;
    ~CLanguageModule();
    CLanguageModule(const CLanguageModule&) = delete;
    CLanguageModule& operator=(const CLanguageModule&) = delete;

    // Finds, loads and checks the catalog for `language` (a name such as "de_DE";
    // empty: the user's language) in `dir`.  `showMessage` shows message 3018.
    EResult Load(const wxString& dir, const std::wstring& programVersion, const wxString& language,
                 const std::function<void(const std::wstring&)>& showMessage);
    // Stops translating: the program's own texts again.
    void Unload();

    bool IsLoaded() const { return m_bLoaded; }
    const wxString& CatalogPath() const { return m_strPath; }
    // The catalog's version header ("" when it has none).
    const std::wstring& CatalogVersion() const { return m_strVersion; }

    // The catalog file for `language` in `dir`, or empty.
    static wxString FindCatalog(const wxString& dir, const wxString& language);

private:
    bool m_bLoaded = false;
    wxString m_strPath;
    std::wstring m_strVersion;
};
