#pragma once
// The recent-paths list of the path box: loaded from the profile values Path1,
// Path2, ... with the current "Path" selected, new paths put at the top, and saved
// back up to the configured length.  The window's combo box shows this list.
#include <string>
#include <vector>

class CRecentPaths {
public:
    // Empties the list and reads Path1 .. Path<count> (empty values are skipped); then
    // the stored "Path": selected when in the list, else inserted at the top and
    // selected.  A count of 0 or less reads no numbered value.
    void Load(int count);

    // Puts `path` at the top and selects it, dropping an entry equal to it with or
    // without a trailing backslash.  An empty path changes nothing.  The list is not
    // trimmed here.
    void Add(const std::wstring& path);

    // Writes the first min(count, size) entries as Path1 .. Path<n>.  Higher numbered
    // values stored earlier stay as they are.
    void Save(int count) const;

    // The entry equal to `text` ignoring case, or -1.
    int FindExact(const std::wstring& text) const;

    void Clear();
    const std::vector<std::wstring>& Entries() const { return m_entries; }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    int GetSelection() const { return m_nSelection; }

private:
    void RemoveExact(const std::wstring& text);

    std::vector<std::wstring> m_entries;
    int m_nSelection = -1;
};
