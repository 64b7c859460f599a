// The shortcut object: loading a shell link's seven properties and its icons,
// saving them back, resolving a moved target, and the ignore list.
#include "shortcut/shortcut.h"

#include <cstring>

#include "app/messageids.h"
#include "app/messages.h"
#include "platform/pathexists.h"
#include "platform/shelllink/shelllink.h"
#include "platform/winfile.h"
#include "platform/wstrings.h"

namespace {

// Whether the file at `path` at least begins like a shell link (it may be damaged
// further on).
bool StartsLikeLink(const std::wstring& path)
{
    CWinFile file;
    if (FAILED(file.Open(path, CWinFile::modeRead | CWinFile::typeBinary)))
        return false;
    std::uint8_t head[20];
    const long long got = file.Read(head, sizeof head);
    return got > 0 && HasShellLinkSignature(head, static_cast<std::size_t>(got));
}

// Whether the icon fields (`location`, `index`) are what ReadIcon shows for the icon
// the file names (`fileLocation`, `fileIndex`, with the file's target `fileTarget`).
// An icon file that is not there (a system file of another machine, often) is shown
// through the target, with index 0; that stand-in is no change of the user's file and
// must not replace the icon the file names.
bool IsShownIcon(const std::wstring& fileLocation, int fileIndex, const std::wstring& fileTarget,
                 const std::wstring& location, int index)
{
    if (location == fileLocation && index == fileIndex)
        return true;
    if (fileLocation.empty() || index != 0)
        return false;
    if (ExtractIcon(fileLocation, fileIndex, true) || ExtractIcon(fileLocation, fileIndex, false))
        return false;
    const std::wstring shown = ExtractIcon(fileTarget, 0, false) ? fileTarget : fileLocation;
    return location == shown;
}

} // namespace

CShortcut::CShortcut()
{
    Clear();
    m_bPrompt = 1;
    m_nSearchFields = 15;
}

CShortcut::CShortcut(const std::wstring& path, bool bLoad)
{
    Clear();
    m_strFile = path;
    if (bLoad)
        Load();  // callers look at the target to tell whether it worked
}

CShortcut::~CShortcut() = default;

void CShortcut::Clear()
{
    m_bDirty = 0;
    m_strFile.clear();
    m_strSource.clear();
    m_strTarget.clear();
    m_strWorkDir.clear();
    m_strDescription.clear();
    m_strIconLocation.clear();
    m_strArguments.clear();
    m_nIconIndex = 0;
    m_hLargeIcon.reset();
    m_hSmallIcon.reset();
    m_wHotkey = 0;
    m_nShowCmd = 1;
    m_bNotSaved = 0;
    m_bChanged = 0;
    m_nMissingNew = 0;
    // Every shortcut starts without a rest-of-file answer from the one before.
    g_bReplRestOfFile = 0;
    g_bSkipRestOfFile = 0;
}

bool CShortcut::Load()
{
    if (!PathExists(m_strFile, false))
        return false;
    m_pLink = std::make_unique<CShellLink>();
    if (FAILED(m_pLink->Load(m_strFile, STGM_READ_)))
        return false;
    if (FAILED(m_pLink->GetPath(m_strTarget, SLGP_UNCPRIORITY_)) ||
        FAILED(m_pLink->GetWorkingDirectory(m_strWorkDir)) ||
        FAILED(m_pLink->GetDescription(m_strDescription)) || FAILED(m_pLink->GetArguments(m_strArguments)))
        return false;
    const bool iconRead = ReadIcon();
    // An icon that cannot be read fails the load, but the hot key and the show command
    // are still taken: a later Save writes them back, and must not reset the user's
    // values to the defaults.
    if (FAILED(m_pLink->GetHotkey(m_wHotkey)) || FAILED(m_pLink->GetShowCmd(m_nShowCmd)))
        return false;
    return iconRead;
}

bool CShortcut::ReadIcon()
{
    m_hLargeIcon.reset();
    m_hSmallIcon.reset();
    if (!m_pLink || FAILED(m_pLink->GetIconLocation(m_strIconLocation, m_nIconIndex)))
        return false;
    if (!m_strIconLocation.empty()) {
        ExtractShownIcons();
        return true;
    }
    std::wstring location;
    int index = 0;
    if (m_pLink->GetIconLocationForExtract(GIL_OPENICON_, location, index) != S_OK)
        return false;
    m_hLargeIcon = ExtractIcon(location, index, true);
    m_hSmallIcon = ExtractIcon(location, index, false);
    return true;
}

void CShortcut::ExtractShownIcons()
{
    m_hLargeIcon = ExtractIcon(m_strIconLocation, m_nIconIndex, true);
    m_hSmallIcon = ExtractIcon(m_strIconLocation, m_nIconIndex, false);
    if (!m_hLargeIcon && !m_hSmallIcon) {
        m_nIconIndex = 0;
        m_hSmallIcon = ExtractIcon(m_strTarget, 0, false);
        if (m_hSmallIcon)
            m_strIconLocation = m_strTarget;
    }
}

bool CShortcut::Save()
{
    m_hrSave = S_OK;
    if (!m_bDirty)
        return true;
    // The link the file already holds is the starting point, so that everything else
    // it carries (ID list, network and tracking data, console and property blocks)
    // survives; only properties that differ are set.
    // The file itself stays locked from this load to the save, so that nobody
    // changes it in between.
    CShellLink link;
    const std::wstring& from = m_strSource.empty() ? m_strFile : m_strSource;
    HRESULT hr = link.Load(from, m_strSource.empty() ? STGM_READ_EXCLUSIVE_ : STGM_READ_);
    if (hr == HR_SHARING_VIOLATION || hr == HR_FILE_TOO_LARGE || hr == HR_CANT_ACCESS_FILE) {
        m_hrSave = hr;
        return false;
    }
    const bool fresh = FAILED(hr);
    if (fresh) {
        // A failed load leaves the object an empty link to start from.  A damaged link
        // is replaced, but some other file standing there is never overwritten.
        if (hr != HR_FILE_NOT_FOUND && hr != HR_PATH_NOT_FOUND && !StartsLikeLink(from)) {
            m_hrSave = HR_INVALID_DATA;
            return false;
        }
    }

    // What the file holds now; a property the link cannot give counts as different.
    std::wstring target, dir, icon, description, arguments;
    int index = 0, show = 1;
    std::uint16_t hotkey = 0;
    const bool known = !fresh;
    const bool sameTarget = known && SUCCEEDED(link.GetPath(target, SLGP_UNCPRIORITY_)) && target == m_strTarget;
    const bool sameDir = known && SUCCEEDED(link.GetWorkingDirectory(dir)) && dir == m_strWorkDir;
    const bool sameIcon = known && SUCCEEDED(link.GetIconLocation(icon, index)) &&
                          IsShownIcon(icon, index, target, m_strIconLocation, m_nIconIndex);
    const bool sameDescription = known && SUCCEEDED(link.GetDescription(description)) &&
                                 description == m_strDescription;
    const bool sameArguments = known && SUCCEEDED(link.GetArguments(arguments)) && arguments == m_strArguments;
    const bool sameHotkey = known && SUCCEEDED(link.GetHotkey(hotkey)) && hotkey == m_wHotkey;
    const bool sameShow = known && SUCCEEDED(link.GetShowCmd(show)) && show == m_nShowCmd;

    if (!sameTarget)
        link.SetPath(m_strTarget);
    if (!sameDir)
        link.SetWorkingDirectory(m_strWorkDir);
    if (!sameIcon)
        link.SetIconLocation(m_strIconLocation, m_nIconIndex);
    if (!sameDescription)
        link.SetDescription(m_strDescription);
    if (!sameArguments)
        link.SetArguments(m_strArguments);
    if (!sameHotkey)
        link.SetHotkey(m_wHotkey);
    if (!sameShow)
        link.SetShowCmd(m_nShowCmd);

    if (const HRESULT saved = link.Save(m_strFile, true); FAILED(saved)) {
        m_hrSave = saved;
        return false;
    }
    m_bDirty = 0;
    m_strSource.clear();
    return true;
}

bool CShortcut::Resolve(const std::wstring& path, std::wstring& result)
{
    m_pLink = std::make_unique<CShellLink>();
    HRESULT hr = m_pLink->Load(path, STGM_READ_EXCLUSIVE_);
    if (FAILED(hr))
        return false;
    hr = m_pLink->Resolve(SLR_ANY_MATCH_);
    if (FAILED(hr)) {
        m_pLink->ReleaseLock();
        return false;
    }

    std::wstring target;
    if (SUCCEEDED(m_pLink->GetPath(target, SLGP_UNCPRIORITY_))) {
        m_strTarget = target;
        m_pLink->SetPath(target);
        result += LoadMessage(msg::kChangedTarget) + target;
    }
    std::wstring dir;
    if (SUCCEEDED(m_pLink->GetWorkingDirectory(dir))) {
        m_strWorkDir = dir;
        m_pLink->SetWorkingDirectory(dir);
    }
    if (!ReadIcon()) {
        m_strIconLocation = m_strTarget;
        m_nIconIndex = 0;
    }
    m_pLink->SetIconLocation(m_strIconLocation, m_nIconIndex);
    return SUCCEEDED(m_pLink->Save(path, true));
}

std::wstring SaveFailureLine(HRESULT hr)
{
    if (hr == HR_STOPPED_ON_SYMLINK)
        return LoadMessage(msg::kNotSavedThroughSymlink);
    return LoadMessage(msg::kNotSaved) + SystemMessageLine(FAILED(hr) ? hr : E_FAIL);
}

bool CShortcut::IsIgnored(const std::wstring& path) const
{
    if (m_ignoreList.empty())
        return false;
    const std::wstring upper = UpperCase(path);
    for (const std::wstring& entry : m_ignoreList)
        if (upper.find(entry) != std::wstring::npos)
            return true;
    return false;
}
