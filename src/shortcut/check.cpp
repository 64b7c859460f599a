// Opening a shell link for a run, and the check of its target, working folder,
// properties and icon.
#include <memory>
#include <string>

#include "app/messageids.h"
#include "app/messages.h"
#include "platform/environment.h"
#include "platform/findfile.h"
#include "platform/pathexists.h"
#include "platform/shelllink/shelllink.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "shortcut/findingnotes.h"
#include "shortcut/shortcut.h"

namespace {

// Appends message `id` (noted, when notes are kept): a line of the check.
void AppendLine(CFindingNotes* notes, std::wstring& result, unsigned id, const std::wstring* value = nullptr)
{
    if (notes)
        notes->Add(result, id).m_strBefore = value ? *value : std::wstring();
    AppendMessage(result, id);
}

// Appends message `id` and `value` marked as found text: a broken shortcut's lines
// are built in place, without a temporary string for each part.
void AppendMarked(CFindingNotes* notes, std::wstring& result, unsigned id, const std::wstring& value)
{
    AppendLine(notes, result, id, &value);
    result += MARK_FOUND_BEGIN;
    result += value;
    result += MARK_FOUND_END;
}

// The system's message texts end in CR LF; as a result line that would leave a
// stray carriage return in the report, so it is dropped.
std::wstring LoadFailureText(HRESULT hr)
{
    if (hr == E_OUTOFMEMORY)
        return LoadMessage(msg::kOutOfMemory);
    if (hr == E_FAIL)
        return LoadMessage(msg::kLoadFailed);
    std::wstring text = SystemMessageText(hr);
    if (text.empty())
        text = LoadMessage(msg::kLoadFailed).substr(1);
    return text;
}

// A run gives every file a shortcut object of its own, which loads the file into a
// link object.  The link object of one file is handed to the next, whose load replaces
// all it held, so a run over many files reuses its buffers (file bytes, ID list,
// strings, extra blocks) instead of allocating them again for every file.
std::unique_ptr<CShellLink>& SpareLink()
{
    thread_local std::unique_ptr<CShellLink> spare;
    return spare;
}

std::unique_ptr<CShellLink> TakeLink()
{
    std::unique_ptr<CShellLink> link = std::move(SpareLink());
    if (!link)
        return std::make_unique<CShellLink>();
    return link;
}

void GiveBackLink(std::unique_ptr<CShellLink>& link)
{
    // The file a Replace loaded stays locked only while it is worked on.
    link->ReleaseLock();
    SpareLink() = std::move(link);
    link.reset();
}

} // namespace

// The folder rule of the replace confirmation runs before anything else: a
// "skip rest in folder" answer passes over the file without opening it, and
// leaving that folder ends both folder-wide answers.
static bool ApplyFolderRule(const std::wstring& path)
{
    if (g_strReplDir.empty())
        return true;
    if (EqualsNoCase(winpath::DirectoryOf(path), g_strReplDir)) {
        if (g_bSkipRestInDir)
            return false;
        g_bReplAll = 1;
    } else {
        g_strReplDir.clear();
        g_bReplAll = 0;
        g_bSkipRestInDir = 0;
    }
    return true;
}

void CShortcut::Process(const std::wstring& path, unsigned flags, std::wstring& result,
                        IReplaceConfirmer* confirmer, const std::vector<std::wstring>* findList,
                        const std::vector<std::wstring>* replaceList)
{
    if (!ApplyFolderRule(path)) {
        result.clear();
        return;
    }
    result.clear();
    m_strFile = path;
    m_bNotSaved = 0;
    m_bChanged = 0;
    m_nMissingNew = 0;

    m_pLink = TakeLink();
    // Only a change needs the file to be writable, and the save asks for that itself:
    // a Check or a Search reads, and a Replace reads under the lock that keeps others
    // from changing the file meanwhile.
    HRESULT hr = m_pLink->Load(path, (flags & PF_REPLACE) ? STGM_READ_EXCLUSIVE_ : STGM_READ_);
    if (FAILED(hr)) {
        // A link someone else keeps locked is a change not made, not a damaged link.
        if ((flags & PF_REPLACE) && hr == HR_SHARING_VIOLATION) {
            if (m_pNotes)
                m_pNotes->Add(result, msg::kNotSaved).m_hr = hr;
            result = SaveFailureLine(hr);
            m_bNotSaved = 1;
        } else {
            if (m_pNotes)
                m_pNotes->Add(result, hr == E_OUTOFMEMORY ? msg::kOutOfMemory
                                      : hr == E_FAIL      ? msg::kLoadFailed
                                                          : kNoteSystemText)
                .m_hr = hr;
            result = LoadFailureText(hr);
        }
        GiveBackLink(m_pLink);
        return;
    }

    HRESULT targetStatus = m_pLink->GetPath(m_strTarget, SLGP_UNCPRIORITY_);

    if ((flags & PF_FIND) && targetStatus >= 0) {
        static const std::vector<std::wstring> none;
        FindReplace(path, flags, result, confirmer, findList ? *findList : none,
                    replaceList ? *replaceList : none);
    }
    if (flags & PF_CHECK)
        Check(result, targetStatus);

    GiveBackLink(m_pLink);
}

void CShortcut::Check(std::wstring& result, HRESULT targetStatus)
{
    if (IsIgnored(m_strTarget))
        return;
    if (targetStatus < 0) {
        if (m_pNotes) {
            m_pNotes->DropFrom(0);
            m_pNotes->Add(std::wstring(), msg::kPathUnreadable);
        }
        result = LoadMessage(msg::kPathUnreadable);
        return;
    }
    if ((m_nSearchFields & 1) && !PathExists(m_strTarget, true))
        AppendMarked(m_pNotes, result, msg::kTargetNotFound, m_strTarget);

    // The link's fields were all read and checked when it loaded: what it holds can be
    // given back but not fail to be read, so none of them has an unreadable line here.
    if (m_nSearchFields & 4) {
        std::wstring& dir = m_strWorkDir;
        m_pLink->GetWorkingDirectory(dir);
        if (!PathExists(dir, true))
            AppendMarked(m_pNotes, result, msg::kWorkDirNotFound, dir);
    }

    // A missing icon alone never makes a shortcut broken: the icon is only looked
    // at when something else was already reported.
    if (result.empty())
        return;
    CheckIcon(result);
}

// Whether an icon could still be read from `path` although PathExists (file only)
// found nothing there.  The existence test reads wildcards as a pattern and finds no
// entry for a name ending in a backslash, where reading icons opens the name as it
// stands; anything else it does not find, or finds to be a folder, holds no icon.
static bool IconMayHideFromExistenceTest(const std::wstring& path)
{
    thread_local std::wstring expanded;  // one buffer for every shortcut of a run
    const bool refs = path.find(L'%') != std::wstring::npos;
    if (refs) {
        expanded.assign(path);
        ExpandEnvironmentRefs(expanded);
    }
    const std::wstring& p = refs ? expanded : path;
    if (p.empty() || p.back() == L'\\')
        return !p.empty();
    return HasWildcards(p);
}

// The icon test of the check gives the answer ReadIcon and an existence test of the
// location it leaves would give.  That location is the icon file the link names,
// unless no image can be read from it and one can from the target, which then takes
// its place.  Reading images means opening and parsing files; here they are read only
// where they can change the answer, so a broken shortcut costs a lookup or two and
// the images themselves stay unloaded.
void CShortcut::CheckIcon(std::wstring& result)
{
    m_hLargeIcon.reset();
    m_hSmallIcon.reset();
    thread_local std::wstring location;  // one buffer for every shortcut of a run
    int index = 0;
    if (!m_pLink || FAILED(m_pLink->GetIconLocation(location, index)) || location.empty()) {
        // No location of its own: what ReadIcon does with the shell's choice.
        if (ReadIcon()) {
            if (m_strIconLocation != L"*" && !PathExists(m_strIconLocation, false))
                AppendMarked(m_pNotes, result, msg::kIconFileNotFound, m_strIconLocation);
        } else if (m_strIconLocation != L"*") {
            AppendLine(m_pNotes, result, msg::kDefaultIconUsed);
        }
        return;
    }
    m_strIconLocation = location;
    m_nIconIndex = index;
    const bool targetThere = PathExists(m_strTarget, false);
    auto targetHasIcon = [&] {
        return (targetThere || IconMayHideFromExistenceTest(m_strTarget)) && ExtractIcon(m_strTarget, 0, false);
    };
    if (PathExists(location, false)) {
        // The icon file is there, so only the target can take its place and be
        // missing: when the target has an icon and the file has none.
        if (targetThere || !targetHasIcon() || ExtractIcon(location, index, true) ||
            ExtractIcon(location, index, false))
            return;
        m_strIconLocation = m_strTarget;
        m_nIconIndex = 0;
        AppendMarked(m_pNotes, result, msg::kIconFileNotFound, m_strIconLocation);
        return;
    }
    // The icon file is not there: the target takes its place when it has an icon.
    const bool locationHasIcon = IconMayHideFromExistenceTest(location) &&
                                 (ExtractIcon(location, index, true) || ExtractIcon(location, index, false));
    bool shownThere = false;
    if (!locationHasIcon) {
        m_nIconIndex = 0;
        if (targetHasIcon()) {
            m_strIconLocation = m_strTarget;
            shownThere = targetThere;
        }
    }
    if (m_strIconLocation != L"*" && !shownThere)
        AppendMarked(m_pNotes, result, msg::kIconFileNotFound, m_strIconLocation);
}
