/*
 * Gives a processing record its default path and moves its persisted fields to and from the
 * settings store. The fields live in three sections, Settings, Flags and Options, and reading and
 * writing use the same keys. The script-only switches and the ignore list are neither read nor
 * written. The action queue owns its records and keeps the index of the next one to run.
 */
#include "app/processinfo.h"

#include "platform/profile.h"
#include "platform/shellfolders.h"

namespace {
const wchar_t* const kSettings = L"Settings";
const wchar_t* const kFlags = L"Flags";
const wchar_t* const kOptions = L"Options";
} // namespace

std::wstring DefaultProcessPath()
{
    std::wstring path;
    std::wstring startMenu;
    if (!GetSpecialFolder(ESpecialFolder::StartMenu, startMenu)) {
        path = GetWindowsDirectoryPath();
    } else {
        // ...\Documents and Settings\User\Start Menu -> ...\Documents and Settings\ :
        // the folder that holds every user's profile.
        path = startMenu;
        // Example: "C:\Docs\User\Start Menu" first loses "\Start Menu", then everything after the
        // next backslash, giving "C:\Docs\". With no backslash at all the path empties and ends as
        // "\".
        std::size_t last = path.rfind(L'\\');
        path.erase(last == std::wstring::npos ? 0 : last);
        last = path.rfind(L'\\');
        if (last != std::wstring::npos)
            path.erase(last + 1);
    }
    if (path.empty() || path.back() != L'\\')
        path.push_back(L'\\');
    return path;
}

// Most fields keep their current value when their key is missing. Search_subdir, Show All and
// Prompt on replace fall back to the fixed values 1, 0 and 0 instead, and an empty Path falls back
// to the default path.
void CProcessInfo::LoadProfile()
{
    IProfileStore& p = Profile();
    m_strSearch = p.GetString(kSettings, L"Search_string", m_strSearch);
    m_strReplace = p.GetString(kSettings, L"Replace_string", m_strReplace);
    m_strMask = p.GetString(kSettings, L"Mask", m_strMask);
    m_strPath = p.GetString(kSettings, L"Path", L"");
    if (m_strPath.empty())
        m_strPath = DefaultProcessPath();
    m_bSubdirs = p.GetInt(kFlags, L"Search_subdir", 1);
    m_bShowAll = p.GetInt(kFlags, L"Show All", 0);
    m_bPrompt = p.GetInt(kFlags, L"Prompt on replace", 0);
    m_nSearchFields = p.GetInt(kFlags, L"Search fields", m_nSearchFields);
    m_strOutputFile = p.GetString(kOptions, L"Output_File", m_strOutputFile);
    m_bAppend = p.GetInt(kOptions, L"Append to output file", m_bAppend);
    m_bShowProgress = p.GetInt(kOptions, L"Show Progress", m_bShowProgress);
    m_bUncLeft = p.GetInt(kOptions, L"UNC left", m_bUncLeft);
    m_bCheckBeforeReplace = p.GetInt(kOptions, L"Check before replace", m_bCheckBeforeReplace);
}

void CProcessInfo::SaveProfile() const
{
    IProfileStore& p = Profile();
    p.WriteString(kSettings, L"Search_string", m_strSearch);
    p.WriteString(kSettings, L"Replace_string", m_strReplace);
    p.WriteString(kSettings, L"Mask", m_strMask);
    p.WriteString(kSettings, L"Path", m_strPath);
    p.WriteInt(kFlags, L"Search_subdir", m_bSubdirs);
    p.WriteInt(kFlags, L"Show All", m_bShowAll);
    p.WriteInt(kFlags, L"Prompt on replace", m_bPrompt);
    p.WriteInt(kFlags, L"Search fields", m_nSearchFields);
    p.WriteString(kOptions, L"Output_File", m_strOutputFile);
    p.WriteInt(kOptions, L"Append to output file", m_bAppend);
    p.WriteInt(kOptions, L"Show Progress", m_bShowProgress);
    p.WriteInt(kOptions, L"UNC left", m_bUncLeft);
    p.WriteInt(kOptions, L"Check before replace", m_bCheckBeforeReplace);
}

void CProcessArray::RemoveAll()
{
    // The main window's saved record in m_saved is left as it is.
    m_entries.clear();
    m_nCurrent = 0;
}
