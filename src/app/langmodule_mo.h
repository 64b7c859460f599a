#pragma once
// A gettext catalog file (.mo) read without wxWidgets, for the console runner: the same
// qvlang.mo the window program loads.  Texts are looked up by their English text, the
// numbered messages by their number as context.
#include <map>
#include <string>
#include <vector>

class CMoCatalog {
public:
    // False (and an empty catalog) for a missing, short or damaged file.
    bool Load(const std::string& path);
    bool IsLoaded() const { return m_bLoaded; }

    // The translation of `msgid` (in `context` when one is given), or null.
    const std::string* Find(const std::string& msgid, const std::string& context = {}) const;
    // Every entry: the key is the English text, behind its context and "\x04" when it
    // has one; the empty key holds the header.
    const std::map<std::string, std::string, std::less<>>& Texts() const { return m_texts; }
    // A value of the catalog's header ("X-Quorvel-Version"), or "".
    std::string HeaderValue(const std::string& name) const;

private:
    bool m_bLoaded = false;
    std::map<std::string, std::string, std::less<>> m_texts;
};

// The user's language as gettext finds it (LANGUAGE's first entry, LC_ALL, LC_MESSAGES,
// LANG): "de_DE.UTF-8" gives "de_DE"; empty for C and POSIX.
std::string UserLanguageName();

// The catalog for `language` (empty: the user's) among the folders the program keeps
// them in, below `dirs` in turn: "qvlang.mo" in the folder itself (whatever language it
// holds), "lang/<language>/qvlang.mo", "../locale/<language>/LC_MESSAGES/qvlang.mo"; the
// full name ("de_DE") before the language alone ("de").  Empty when there is none.
std::string FindCatalogFile(const std::vector<std::string>& dirs, const std::string& language);
