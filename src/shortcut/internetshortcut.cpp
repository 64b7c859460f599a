// Loading and saving an Internet shortcut: the URL is the target, and only the URL
// is ever written.
#include "platform/urlfile.h"
#include "shortcut/shortcut.h"

CInternetShortcut::CInternetShortcut() = default;

CInternetShortcut::CInternetShortcut(const std::wstring& path, bool bLoad) : CShortcut(path, false)
{
    // The base constructor would reach only the base's Load.
    if (bLoad)
        Load();
}

bool CInternetShortcut::Load()
{
    CUrlFile url;
    if (FAILED(url.Load(m_strFile, 0)))
        return false;
    const bool result = SUCCEEDED(url.GetURL(m_strTarget));

    // The icon does not decide the result.  The file's own icon comes first; without
    // one, an icon of the URL text itself is tried (which names no file here).
    m_hLargeIcon.reset();
    m_hSmallIcon.reset();
    m_strIconLocation.clear();
    m_nIconIndex = 0;
    url.GetIconLocation(m_strIconLocation, m_nIconIndex);
    ExtractShownIcons();
    return result;
}

bool CInternetShortcut::Save()
{
    if (!m_bDirty)
        return true;
    // The file's other sections and keys stay as they are: the URL is set in the file
    // as it stands, or in a new one when there is none yet.
    CUrlFile url;
    // The file itself stays locked from this load to the save.
    HRESULT hr = url.Load(m_strSource.empty() ? m_strFile : m_strSource, m_strSource.empty() ? STGM_READWRITE_EXCLUSIVE_ : STGM_READ_);
    if (FAILED(hr) && hr != HR_FILE_NOT_FOUND)
        return false;
    if (FAILED(url.SetURL(m_strTarget, IURL_SETURL_FL_GUESS_PROTOCOL_)))
        return false;
    if (FAILED(url.Save(m_strFile, true)))
        return false;
    m_bDirty = 0;
    m_strSource.clear();
    return true;
}
