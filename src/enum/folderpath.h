#pragma once
// The path text the folder picker works on: the browser starts at the last path of a
// ";" list, and the folder chosen replaces that last path while the paths before it
// stay.
#include <string>

class CFolderPath {
public:
    void SetPath(const std::wstring& text);
    std::wstring GetPath() const;
    // Where the browser starts: the last path without its trailing backslash (a drive
    // root such as C:\ keeps it).
    std::wstring StartFolder() const;
    void SetChosen(const std::wstring& folder) { m_strFolder = folder; }

    std::wstring m_strFolder;
    std::wstring m_strPrefix;
};
