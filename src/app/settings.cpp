/*
 * Translates CAppSettings and the colour and rectangle values to and from the profile's [Flags]
 * and [Options] sections. Flags and counts go through the store's integer calls. Colours and the
 * window rectangle are stored as decimal text that is formatted and parsed here. Load and SaveAll
 * both work on the shared Profile() store, and SaveAll ends with a single Flush after all its
 * writes.
 */
#include "app/settings.h"

#include <cwchar>
#include <cwctype>

#include "app/processinfo.h"
#include "app/recentpaths.h"
#include "platform/profile.h"

namespace {
const wchar_t* const kFlags = L"Flags";
const wchar_t* const kOptions = L"Options";

// Converts a decimal number at the start of `text` (leading white space and a sign
// allowed, as the C library reads numbers); false when none is there.
bool ConvertDecimal(const std::wstring& text, std::uint32_t& value)
{
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    // The cast keeps only the low 32 bits of whatever wcstoull read.
    const unsigned long long n = std::wcstoull(begin, &end, 10);
    if (end == begin)
        return false;
    value = static_cast<std::uint32_t>(n);
    return true;
}
} // namespace

std::wstring FormatWindowRect(const CWindowRect& rect)
{
    return std::to_wstring(rect.left) + L"," + std::to_wstring(rect.top) + L"," + std::to_wstring(rect.right) +
           L"," + std::to_wstring(rect.bottom);
}

CWindowRect ParseWindowRect(const std::wstring& text)
{
    CWindowRect rect;
    // The pointers fill the four fields in order, so a text with fewer numbers leaves the rest at
    // 0: "10,20" gives left 10, top 20, and right and bottom 0.
    int* parts[] = {&rect.left, &rect.top, &rect.right, &rect.bottom};
    std::size_t pos = 0;
    for (int* part : parts) {
        if (pos >= text.size())
            break;
        const wchar_t* begin = text.c_str() + pos;
        wchar_t* end = nullptr;
        const long n = std::wcstol(begin, &end, 10);
        *part = static_cast<int>(n);
        // A part with no digits reads nothing, so the position then moves on by one character
        // only.
        pos += static_cast<std::size_t>(end - begin) + 1;  // the number and one separator
    }
    return rect;
}

std::uint32_t ReadColourSetting(const std::wstring& section, const std::wstring& entry, std::uint32_t def,
                                bool numberFallback)
{
    IProfileStore& profile = Profile();
    const std::wstring text = profile.GetString(section, entry);
    std::uint32_t value = def;
    // With the fallback, a text that is empty or fails to convert falls through to GetInt on the
    // same entry, with def as its default.
    if (numberFallback) {
        if (!text.empty() && ConvertDecimal(text, value))
            return value;
        return static_cast<std::uint32_t>(profile.GetInt(section, entry, static_cast<int>(def)));
    }
    if (text.empty())
        return def;
    // Without the fallback, a text that is not a number gives 0 rather than def.
    if (!ConvertDecimal(text, value))
        value = 0;
    return value;
}

void WriteColourSetting(const std::wstring& section, const std::wstring& entry, std::uint32_t colour)
{
    Profile().WriteString(section, entry, std::to_wstring(colour));
}

int CAppSettings::RecentPathCount() const
{
    // A stored 0 or a negative length keeps no recent paths, and 5000 is cut to kRecentPathsLimit,
    // 1000.
    if (m_nMaxItems <= 0)
        return 0;
    return m_nMaxItems < kRecentPathsLimit ? m_nMaxItems : kRecentPathsLimit;
}

void CAppSettings::Load(CProcessInfo& process, std::wstring& ignoreList)
{
    IProfileStore& p = Profile();
    m_strStartWith = p.GetString(kFlags, L"Start With");
    m_bFlatToolbar = p.GetInt(kFlags, L"Flat Toolbar", 1);
    m_bShowTree = p.GetInt(kFlags, L"Show Tree", 0);
    m_bLoadTreeClosed = p.GetInt(kFlags, L"Load Tree Closed", 0);
    m_crString = ReadColourSetting(kOptions, L"String Color", kDefaultFoundColour, true);
    m_crSelected = ReadColourSetting(kOptions, L"Selected Color", kDefaultSelectedColour, false);
    m_rcWindow = ParseWindowRect(p.GetString(kOptions, L"Window Position"));
    m_nMaxItems = p.GetInt(kOptions, L"Max Items Saved", 5);
    m_crFile = ReadColourSetting(kOptions, L"File Color", kDefaultFileColour, true);
    ignoreList = p.GetString(kOptions, L"Ignore List");
    process.LoadProfile();
}

void CAppSettings::SaveAll(const CProcessInfo& process, const std::wstring& ignoreList,
                           const CRecentPaths& recent, const CWindowRect* normalRect) const
{
    IProfileStore& p = Profile();
    process.SaveProfile();
    recent.Save(RecentPathCount());
    p.WriteString(kFlags, L"Start With", m_strStartWith);
    p.WriteInt(kFlags, L"Show Tree", m_bShowTree);
    p.WriteInt(kFlags, L"Load Tree Closed", m_bLoadTreeClosed);
    WriteColourSetting(kOptions, L"String Color", m_crString);
    WriteColourSetting(kOptions, L"Selected Color", m_crSelected);
    // With a null rectangle, the Window Position already stored is left in place, such as one
    // SaveWindowPosition wrote before maximising.
    if (normalRect)
        p.WriteString(kOptions, L"Window Position", FormatWindowRect(*normalRect));
    p.WriteInt(kOptions, L"Max Items Saved", m_nMaxItems);
    WriteColourSetting(kOptions, L"File Color", m_crFile);
    p.WriteString(kOptions, L"Ignore List", ignoreList);
    process.SaveProfile();
    p.Flush();
}

void CAppSettings::SaveWindowPosition(const CWindowRect& rect)
{
    Profile().WriteString(kOptions, L"Window Position", FormatWindowRect(rect));
    // This call stands apart from SaveAll, so it does its own Flush.
    Profile().Flush();
}
