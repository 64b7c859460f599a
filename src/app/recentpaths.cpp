/*
 * Holds the path box's history in memory and moves it to and from the [Settings] section of the
 * profile store. Load rebuilds it, Add brings a path to the front and Save writes the front part
 * back. m_nSelection is an index into m_entries or -1, and each insertion or removal adjusts it so
 * it keeps naming the same entry.
 */
#include "app/recentpaths.h"

#include "app/settings.h"
#include "platform/profile.h"
#include "platform/wstrings.h"

namespace {
const wchar_t* const kSettings = L"Settings";

// Numbering starts at 1: NumberedName(3) is "Path3".
std::wstring NumberedName(int i) { return L"Path" + std::to_wstring(i); }
} // namespace

void CRecentPaths::Clear()
{
    m_entries.clear();
    m_nSelection = -1;
}

void CRecentPaths::Load(int count)
{
    Clear();
    IProfileStore& profile = Profile();
    if (count > CAppSettings::kRecentPathsLimit)
        count = CAppSettings::kRecentPathsLimit;
    for (int i = 1; i <= count; ++i) {
        std::wstring path = profile.GetString(kSettings, NumberedName(i));
        if (!path.empty())
            m_entries.push_back(std::move(path));
    }
    const std::wstring current = profile.GetString(kSettings, L"Path");
    if (current.empty())
        return;
    // Matching ignores case, so a stored "c:\work" selects an entry "C:\Work" instead of adding a
    // second copy.
    int index = FindExact(current);
    if (index < 0) {
        m_entries.insert(m_entries.begin(), current);
        index = 0;
    }
    m_nSelection = index;
}

int CRecentPaths::FindExact(const std::wstring& text) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (EqualsNoCase(m_entries[i], text))
            return static_cast<int>(i);
    return -1;
}

void CRecentPaths::RemoveExact(const std::wstring& text)
{
    const int index = FindExact(text);
    if (index < 0)
        return;
    m_entries.erase(m_entries.begin() + index);
    // A selection of 3 becomes 2 when index 1 is removed, so it still names the same path.
    if (m_nSelection == index)
        m_nSelection = -1;
    else if (m_nSelection > index)
        --m_nSelection;
}

void CRecentPaths::Add(const std::wstring& path)
{
    if (path.empty())
        return;
    std::wstring bare = path;
    // The trailing backslash is dropped only to build the two keys to remove, and the inserted
    // path keeps it: "C:\Work\" removes "C:\Work" and "C:\Work\", then goes in as typed.
    if (bare.back() == L'\\')
        bare.pop_back();
    RemoveExact(bare);
    RemoveExact(bare + L'\\');
    m_entries.insert(m_entries.begin(), path);
    m_nSelection = 0;
}

void CRecentPaths::Save(int count) const
{
    IProfileStore& profile = Profile();
    int n = count < GetCount() ? count : GetCount();
    for (int i = 0; i < n; ++i)
        profile.WriteString(kSettings, NumberedName(i + 1), m_entries[static_cast<std::size_t>(i)]);
}
