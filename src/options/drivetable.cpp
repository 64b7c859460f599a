/*
 * Edits the drive-letter and UNC-share mappings of a CPathNamespace as two sorted lists of name
 * and host-folder pairs. FromNamespace copies them out, and CheckDrive and CheckShare normalise
 * one entry and check it against the others, returning an error text or an empty string.
 * RestoreDefaults merges in the default tables, and ApplyTo clears the namespace and writes both
 * lists back. The folders are converted from the namespace's UTF-8 to wide strings on the way in
 * and back on the way out.
 */
#include "options/drivetable.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <system_error>

#include "app/messageids.h"
#include "app/messages.h"
#include "platform/wstrings.h"

namespace {

bool IsSep(wchar_t c) { return c == L'\\' || c == L'/'; }

// Only the first "%1" is replaced; a message without one comes back unchanged.
std::wstring Fill(unsigned id, const std::wstring& value)
{
    std::wstring text = LoadMessage(id);
    if (const std::size_t at = text.find(L"%1"); at != std::wstring::npos)
        text.replace(at, 2, value);
    return text;
}

// A name as typed, without trailing blanks and separators ("d:\ " -> "d:").
std::wstring TrimName(std::wstring name)
{
    while (!name.empty() && (std::iswspace(static_cast<wint_t>(name.back())) || IsSep(name.back())))
        name.pop_back();
    return name;
}

bool SameName(const std::wstring& a, const std::wstring& b)
{
    // Case-insensitive, through UpperCase on both sides.
    return UpperCase(a) == UpperCase(b);
}

// The host folder must be an absolute path to a folder that exists now.
std::wstring CheckFolder(CDriveEntry& entry)
{
    std::wstring& dir = entry.m_strFolder;
    // Trailing slashes are dropped, but a lone "/" is kept; "/mnt/d//" becomes "/mnt/d".
    while (dir.size() > 1 && dir.back() == L'/')
        dir.pop_back();
    if (dir.empty() || dir[0] != L'/')
        return LoadMessage(msg::kEnterHostFolder);
    std::error_code ec;
    // With an error_code, a path that cannot be checked counts as not a folder instead of
    // throwing.
    if (!std::filesystem::is_directory(std::filesystem::path(WideToUtf8(dir)), ec))
        return Fill(3042, dir);
    return std::wstring();
}

} // namespace

CDriveTable CDriveTable::FromNamespace(const CPathNamespace& names, CPathNamespace::CDefaultTables defaults)
{
    CDriveTable table;
    for (const auto& [letter, dir] : names.Drives())
        table.m_drives.push_back({std::wstring(1, letter) + L":", Utf8ToWide(dir)});
    for (const auto& [name, dir] : names.ShareEntries())
        table.m_shares.push_back({name, Utf8ToWide(dir)});
    table.m_defaults = std::move(defaults);
    table.Sort();
    return table;
}

std::wstring CDriveTable::CheckDrive(CDriveEntry& entry, int editing) const
{
    std::wstring name = TrimName(entry.m_strName);
    if (name.size() == 2 && name[1] == L':')
        name.pop_back();
    // Only the ASCII letters A to Z, in either case, are accepted.
    if (name.size() != 1 || !((name[0] >= L'a' && name[0] <= L'z') || (name[0] >= L'A' && name[0] <= L'Z')))
        return LoadMessage(msg::kDriveIsOneLetter);
    entry.m_strName = std::wstring(1, static_cast<wchar_t>(std::towupper(static_cast<wint_t>(name[0])))) + L":";
    // `editing` is the index of the entry being edited, and that entry is skipped; any index no
    // entry has, such as -1, checks a new entry against all of them. The names compare exactly
    // because they are all stored in upper case.
    for (std::size_t i = 0; i < m_drives.size(); ++i)
        if (static_cast<int>(i) != editing && m_drives[i].m_strName == entry.m_strName)
            return Fill(3041, entry.m_strName);
    // The name has already been rewritten in `entry` even when the folder check then fails.
    return CheckFolder(entry);
}

std::wstring CDriveTable::CheckShare(CDriveEntry& entry, int editing) const
{
    std::wstring name = TrimName(entry.m_strName);
    // "//srv/pub/" is trimmed to "//srv/pub" and becomes "\\srv\pub".
    for (wchar_t& c : name)
        if (c == L'/')
            c = L'\\';
    // "\\server\share": two backslashes, a server, one backslash, a share, nothing more.
    const bool unc = name.size() > 2 && name[0] == L'\\' && name[1] == L'\\' && name[2] != L'\\';
    const std::size_t sep = unc ? name.find(L'\\', 2) : std::wstring::npos;
    // This rejects "\\srv" (the trailing backslash was trimmed), "\\srv\a\b" and "\\\srv\a".
    if (!unc || sep == std::wstring::npos || sep + 1 >= name.size() ||
        name.find(L'\\', sep + 1) != std::wstring::npos)
        return LoadMessage(msg::kShareNaming);
    entry.m_strName = name;
    for (std::size_t i = 0; i < m_shares.size(); ++i)
        if (static_cast<int>(i) != editing && SameName(m_shares[i].m_strName, name))
            return Fill(3044, name);
    return CheckFolder(entry);
}

bool CDriveTable::IsDefaultDrive(const CDriveEntry& entry) const
{
    // Only a two-character name of the form "X:" can match a default; the folder must match
    // exactly.
    if (entry.m_strName.size() != 2)
        return false;
    auto it = m_defaults.drives.find(entry.m_strName[0]);
    return it != m_defaults.drives.end() && Utf8ToWide(it->second) == entry.m_strFolder;
}

bool CDriveTable::IsDefaultShare(const CDriveEntry& entry) const
{
    for (const auto& [unc, dir] : m_defaults.shares)
        if (SameName(unc, entry.m_strName) && Utf8ToWide(dir) == entry.m_strFolder)
            return true;
    return false;
}

void CDriveTable::RestoreDefaults()
{
    // A default replaces the entry with the same name and is added when there is none; entries not
    // in the defaults stay.
    for (const auto& [letter, dir] : m_defaults.drives) {
        CDriveEntry entry{std::wstring(1, letter) + L":", Utf8ToWide(dir)};
        auto it = std::find_if(m_drives.begin(), m_drives.end(),
                               [&](const CDriveEntry& e) { return e.m_strName == entry.m_strName; });
        if (it != m_drives.end())
            *it = entry;
        else
            m_drives.push_back(entry);
    }
    for (const auto& [unc, dir] : m_defaults.shares) {
        CDriveEntry entry{unc, Utf8ToWide(dir)};
        auto it = std::find_if(m_shares.begin(), m_shares.end(),
                               [&](const CDriveEntry& e) { return SameName(e.m_strName, entry.m_strName); });
        if (it != m_shares.end())
            *it = entry;
        else
            m_shares.push_back(entry);
    }
    Sort();
}

void CDriveTable::ApplyTo(CPathNamespace& names) const
{
    // Cleared first, so mappings removed from the lists are removed from the namespace too.
    names.Clear();
    for (const CDriveEntry& e : m_drives)
        names.MapDrive(e.m_strName[0], WideToUtf8(e.m_strFolder));
    for (const CDriveEntry& e : m_shares)
        names.MapShare(e.m_strName, WideToUtf8(e.m_strFolder));
}

void CDriveTable::Sort()
{
    // The order is case-insensitive, so "\\Srv\a" and "\\srv\b" sort together.
    auto byName = [](const CDriveEntry& a, const CDriveEntry& b) {
        return UpperCase(a.m_strName) < UpperCase(b.m_strName);
    };
    std::sort(m_drives.begin(), m_drives.end(), byName);
    std::sort(m_shares.begin(), m_shares.end(), byName);
}
