#pragma once
// The slash options of the command line: /s find strings, /r change strings, /p path,
// /o output file, /f script file (each value right after its letter, optionally in
// double quotes with '" for a quote inside), and the flag letters c d q t n.
#include <memory>
#include <string>

class CProcessInfo;

// Whether a command-line word that begins with a slash names an existing host file or
// folder (on this platform such a word is a path, never an option).
bool IsHostPathWord(const std::wstring& word);
class CProcessArray;

class CCmdLineOptions {
public:
    CCmdLineOptions() = default;
    // Parses the command-line text (everything after the program's own name).  An
    // option is a word that begins with a slash; other words are passed over.  A
    // missing value leaves its field unchanged.  A word that names an existing host
    // path, or a flag word holding a second slash, is a path and no option.  A word
    // with any other letter stops the parsing and is kept in m_strUnknown: the caller
    // must then run nothing.
    explicit CCmdLineOptions(const std::wstring& commandLine);

    // Field order is the record's declaration order.
    int m_bCheck = 0;            // c
    int m_bSubdirs = 0;          // d
    int m_bQuit = 0;             // q: close after the run (or the last script action)
    int m_bMakeTracking = 0;     // t
    int m_bMakeNonTracking = 0;  // n
    int m_bSearch = 0;           // s with a non-empty value
    int m_bReplace = 0;          // r with a non-empty value
    std::wstring m_strSearch;    // "|"-separated
    std::wstring m_strReplace;   // "|"-separated
    std::wstring m_strPath;
    std::wstring m_strOutputFile;
    std::wstring m_strScriptFile;
    // The first word that is no known option (empty when every option is known).
    std::wstring m_strUnknown;

private:
    void Parse(const std::wstring& text);
};

// Applies a command-line record to the processing options, as the main window and the
// console runner both do when a command line is given: output file (always, also when
// empty), script file name, find strings, change strings (when replacing or changing
// tracking), the normalised path, the script queue (loaded, or null when it yields no
// action; its saved record is `info` before the subdirectory flag changes), and last
// the subdirectory flag.
void ApplyCmdLineRecord(const CCmdLineOptions& rec, CProcessInfo& info, std::wstring& scriptFile,
                        std::unique_ptr<CProcessArray>& script);

// Sets the record's check, search, replace and tracking flags from a script action:
// no strings -> Check; find strings only -> Search; find and change strings ->
// Replace; change strings only -> Check; a tracking flag -> Replace (tracking pass).
void SetActionFromEntry(CCmdLineOptions& rec, const CProcessInfo& entry);
