#pragma once
// What one processing run works on: path, masks, find and change strings and the
// switches of a check or find/replace run.  The main window keeps one; each action of
// a script file is one more.
#include <memory>
#include <string>
#include <vector>

class CProcessInfo {
public:
    CProcessInfo() = default;
    CProcessInfo(const CProcessInfo&) = default;
    CProcessInfo& operator=(const CProcessInfo&) = default;

    // Reads the thirteen persisted fields from the settings store (Profile()).  A
    // missing or empty "Path" gives the default path.
    void LoadProfile();
    // Writes the same thirteen fields.
    void SaveProfile() const;

    // Field order is the record's declaration order.
    std::wstring m_strReplace;        // change strings ("\r\n" typed, "|" from command line/script)
    std::wstring m_strSearch;         // find strings, same separators
    int m_bSubdirs = 0;               // also walk subdirectories
    int m_bShowAll = 0;               // report shortcuts with nothing to report, too
    int m_bCheckBeforeReplace = 1;    // a new path must exist before it replaces an old one
    int m_bUncLeft = 1;               // put UNC paths first
    int m_bMakeTracking = 0;          // script actions only
    int m_bMakeNonTracking = 0;       // script actions only
    std::wstring m_strPath;           // directory, "a;b" list, \\server, or "Local Hard Drives"
    std::wstring m_strOutputFile;     // empty: no output file
    std::wstring m_strMask = L"*.lnk;*.url";
    std::wstring m_strIgnoreDrives;   // script actions only: "|"-separated ignore list
    int m_bPrompt = 1;                // confirm each replacement
    int m_bShowProgress = 0;
    int m_bAppend = 0;                // append to the output file
    int m_nSearchFields = 15;         // bit set of the shortcut fields examined
};

// The path a first start proposes: the folder that holds the user's profile folders
// (two levels above the Start Menu), or the Windows directory; always ends in "\".
std::wstring DefaultProcessPath();

// The queue of script actions.  Owns its records.
class CProcessArray {
public:
    CProcessArray() = default;
    CProcessArray(const CProcessArray&) = delete;
    CProcessArray& operator=(const CProcessArray&) = delete;

    // Empties the queue and fills it with the actions of a script file; returns the
    // number of actions (0 for a file that cannot be read or holds none).  Defined
    // with the script reader (shortcut/scriptfile.cpp).
    int Load(const std::wstring& fileName);
    // Deletes every record and starts again at the first.
    void RemoveAll();

    int GetSize() const { return static_cast<int>(m_entries.size()); }
    CProcessInfo* GetAt(int i) const
    {
        return i >= 0 && i < GetSize() ? m_entries[static_cast<std::size_t>(i)].get() : nullptr;
    }
    void Add(std::unique_ptr<CProcessInfo> entry) { m_entries.push_back(std::move(entry)); }

    std::vector<std::unique_ptr<CProcessInfo>> m_entries;
    int m_nCurrent = 0;       // index of the next action to run
    CProcessInfo m_saved;     // the main window's record before the script started
};
