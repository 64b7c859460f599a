#pragma once
// The slash options of the command line: /s find strings, /r change strings, /p path,
// /o output file, /f script file (each value right after its letter, optionally in
// double quotes with '" for a quote inside), and the flag letters c d q t n.
#include <memory>
#include <string>
#include <vector>

class CProcessInfo;

// Whether a command-line word that begins with a slash names an existing host file or
// folder (on this platform such a word is a path, never an option).
bool IsHostPathWord(const std::wstring& word);
class CProcessArray;

class CCmdLineOptions {
public:
    CCmdLineOptions() = default;
    // Parses the command-line text (everything after the program's own name).  An
    // option is a word that begins with a slash; a missing value leaves its field
    // unchanged.  Every other word, a word that names an existing host path and a
    // flag word holding a second slash included, is a path: kept in m_paths when it
    // names an existing file or folder, else in m_strStray.  A word with any other
    // letter stops the parsing and is kept in m_strUnknown.  Refusal() says whether
    // the caller may run anything of it.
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
    // Words that are no option and name existing files or folders, in Windows form:
    // without /p they are the path (several: a ";" list).
    std::vector<std::wstring> m_paths;
    // The first word that is no option and names nothing that exists.
    std::wstring m_strStray;

    // Whether the record asks for a run (a Check, Search, Replace, tracking pass or
    // a script).
    bool RequestsRun() const;
    // Why nothing of this command line may run (a message for the user), or empty:
    // an unknown option; a path given both as a word and with /p; a run asked for
    // while a word names nothing (a mistyped path would leave the run on a path the
    // user did not name).
    std::wstring Refusal() const;
    // The path the record gives: /p's value, else the path words joined by ";".
    std::wstring GivenPath() const;

private:
    void Parse(const std::wstring& text);
    void AddPathWord(const std::wstring& word);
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
