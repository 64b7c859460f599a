// Search and replace in an Internet shortcut: only the URL takes part, the first
// matching pair wins, and the file is written only when a change is made.
#include "app/messageids.h"
#include "app/messages.h"
#include "platform/urlfile.h"
#include "shortcut/findingnotes.h"
#include "shortcut/searchreplace.h"
#include "shortcut/shortcut.h"

void CInternetShortcut::Process(const std::wstring& path, unsigned flags, std::wstring& result,
                                IReplaceConfirmer* confirmer, const std::vector<std::wstring>* findList,
                                const std::vector<std::wstring>* replaceList)
{
    result.clear();
    m_nMatchedPair = -1;
    m_bNotSaved = 0;
    m_bChanged = 0;
    m_nMissingNew = 0;
    m_strFile = path;

    CUrlFile url;
    // Only a Replace may write: a Check or a Search reads without locking.
    HRESULT hr = url.Load(path, (flags & PF_REPLACE) ? STGM_PRIORITY_ | STGM_READWRITE_EXCLUSIVE_ : STGM_READ_);
    if (FAILED(hr)) {
        if (m_pNotes && (hr == E_OUTOFMEMORY || hr == E_FAIL || hr == HR_CANT_ACCESS_FILE))
            m_pNotes->Add(result, hr == E_OUTOFMEMORY ? msg::kOutOfMemory
                                      : hr == E_FAIL      ? msg::kLoadFailed
                                                          : kNoteSystemText)
                .m_hr = hr;
        if (hr == E_OUTOFMEMORY)
            result += LoadMessage(msg::kOutOfMemory);
        else if (hr == E_FAIL)
            result += LoadMessage(msg::kLoadFailed);
        else if ((flags & PF_REPLACE) && hr == HR_SHARING_VIOLATION) {
            // Locked by someone else: a change not made, said so.
            result += L"\n" + SaveFailureLine(hr);
            m_bNotSaved = 1;
        } else  // a pipe or a device (never waited for), a file far too large ...
            result += L"\n" + SystemMessageLine(hr);
        return;
    }

    std::wstring address;
    if (FAILED(url.GetURL(address)))
        return;
    m_strTarget = address;
    if (!(flags & (PF_FIND | PF_REPLACE)) || !findList)
        return;

    const bool replace = (flags & PF_REPLACE) != 0;
    for (std::size_t i = 0; i < findList->size(); ++i) {
        std::wstring changed = address;
        std::wstring repl = (replace && replaceList && i < replaceList->size()) ? (*replaceList)[i]
                                                                                : std::wstring();
        if (!SubstituteField(changed, (*findList)[i], repl, flags))
            continue;
        m_nMatchedPair = static_cast<int>(i);
        if (!replace) {
            if (m_pNotes)
                m_pNotes->Add(result, msg::kFoundTarget).m_strBefore = address;
            result += LoadMessage(msg::kFoundTarget) + address;
            return;
        }
        bool yes = ConfirmChange(m_bPrompt != 0, confirmer, path, address, changed, msg::kFoundTarget, msg::kChangedTarget);
        if (yes || g_bReplRestOfFile || g_bReplAll) {
            // An address the file cannot hold (a line break, a NUL) is no change either.
            HRESULT hr = url.SetURL(changed, IURL_SETURL_FL_GUESS_PROTOCOL_);
            if (SUCCEEDED(hr))
                hr = g_bDryRun ? DryRunWriteStatus(path) : url.Save(path, true);
            if (FAILED(hr)) {
                if (m_pNotes) {
                    const unsigned reason = hr == HR_STOPPED_ON_SYMLINK ? msg::kNotSavedThroughSymlink : msg::kNotSaved;
                    CFindingNote& failure = m_pNotes->Add(result, reason);
                    failure.m_hr = hr;
                    failure.m_nUnwritten = 1;
                }
                result += SaveFailureLine(hr);
                m_bNotSaved = 1;
                return;
            }
            if (m_pNotes) {
                CFindingNote& change = m_pNotes->Add(result, msg::kChangedTarget);
                change.m_strBefore = address;
                change.m_strAfter = changed;
                change.m_bChange = true;
            }
            result += LoadMessage(msg::kChangedTarget) + changed;
            m_strTarget = changed;
            m_bChanged = 1;
        } else {
            // Skipped: the line shows the address the file keeps.
            result += LoadMessage(msg::kFoundTarget) + address;
        }
        return;
    }
}
