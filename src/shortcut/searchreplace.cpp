// The find/replace pass over working folder, arguments, icon location and target.
#include "shortcut/searchreplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/messageids.h"
#include "app/messages.h"
#include "platform/pathexists.h"
#include "platform/netfiles.h"
#include "platform/shelllink/shelllink.h"
#include "platform/winpath.h"
#include "platform/writefence.h"
#include "platform/wstrings.h"
#include "shortcut/findingnotes.h"
#include "shortcut/shortcut.h"

std::atomic<bool> g_bDryRun{false};

HRESULT DryRunWriteStatus(const std::wstring& path)
{
    // A file on a server: what the server says to an open for writing.
    if (INetFiles* net = NetFilesFor(path))
        return net->MayWrite(path);
    std::string host;
    if (!CPathNamespace::Get().Resolve(path, host))
        return HR_PATH_NOT_FOUND;
    struct stat st;
    if (stat(host.c_str(), &st) != 0)
        return HR_FILE_NOT_FOUND;
    if (!S_ISREG(st.st_mode))
        return HR_CANT_ACCESS_FILE;
    // What the save asks of the fence: a name leading out of the searched folders, or
    // other names outside them, is refused there, so it is here.
    if (const HRESULT hr = CWriteFence::WriteStatus(host, st); FAILED(hr))
        return hr;
    // As the save: a file this user may not write is read-only, whoever owns it.
    if (!(st.st_mode & S_IWUSR) || faccessat(AT_FDCWD, host.c_str(), W_OK, AT_EACCESS) != 0)
        return E_ACCESSDENIED;
    // The new file is made beside the old one, unless the file has other names and is
    // rewritten in place.
    if (st.st_nlink < 2) {
        const std::size_t slash = host.rfind('/');
        const std::string folder = slash == 0 ? std::string("/") : host.substr(0, slash);
        if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
            return E_ACCESSDENIED;
    }
    return S_OK;
}

int SubstituteField(std::wstring& field, const std::wstring& find, const std::wstring& replacement,
                    unsigned flags)
{
    // An empty find string would match everywhere without ever advancing.
    if (find.empty())
        return 0;
    const bool replace = (flags & PF_REPLACE) != 0;
    const std::wstring upperFind = UpperCase(find);

    if (upperFind.back() == L'\\' && upperFind.size() > 1 &&
        EqualsNoCase(field, upperFind.substr(0, upperFind.size() - 1))) {
        if (replace) {
            // The folder itself was named: it takes the new folder, not its own
            // upper-cased name.
            std::wstring repl = replacement;
            if (!repl.empty() && repl.back() == L'\\')
                repl.pop_back();
            field = repl;
        } else {
            field = upperFind.substr(0, upperFind.size() - 1);
        }
        return 1;
    }

    const std::wstring upperField = UpperCase(field);
    std::size_t pos = upperField.find(upperFind);
    if (pos == std::wstring::npos)
        return 0;
    if (!replace)
        return 1;

    std::wstring out;
    std::size_t start = 0;
    int count = 0;
    while (pos != std::wstring::npos) {
        out.append(field, start, pos - start);
        out += replacement;
        start = pos + upperFind.size();
        ++count;
        pos = upperField.find(upperFind, start);
    }
    out.append(field, start, std::wstring::npos);
    field = out;
    return count;
}

bool ConfirmChange(bool bPrompt, IReplaceConfirmer* confirmer, const std::wstring& file,
                   const std::wstring& oldValue, const std::wstring& newValue, unsigned foundTextId,
                   unsigned changedTextId)
{
    if (g_bReplAll)
        return true;
    if (!bPrompt || g_bSkipRestOfFile)
        return !g_bSkipRestOfFile;
    if (g_bReplRestOfFile)
        return true;

    // A result line without the line break its message starts with.
    auto line = [](unsigned id, const std::wstring& value) {
        std::wstring label = LoadMessage(id);
        const std::size_t first = label.find_first_not_of(L" \t\r\n");
        label = first == std::wstring::npos ? std::wstring() : label.substr(first);
        return label + L" " + MARK_FOUND_BEGIN + value + MARK_FOUND_END;
    };
    const std::wstring current = line(foundTextId, oldValue);
    const std::wstring prompt = line(changedTextId, newValue);

    // Nobody to ask: skipping would let the run report its files as processed while
    // it writes nothing, so the run stops here, before this change.
    EReplAnswer answer =
        confirmer ? confirmer->ConfirmReplace(file, current, prompt) : EReplAnswer::CancelRemaining;
    bool apply = ApplyReplAnswer(answer, file);
    if (g_bCancelRemaining)
        g_bSkipRestOfFile = 1;
    return apply;
}

namespace {

// Which existence test a field's new value must pass before it is written.
enum class EExistence { None, FileOrDir, FileOnly };

struct CFieldPass {
    CShortcut& shortcut;
    const std::wstring& path;
    unsigned flags;
    std::wstring& result;
    IReplaceConfirmer* confirmer;
    bool modified = false;

    // One match in one field.  `value` holds the substituted text and is set back
    // to `before` when the change is not made; the line then shows what the field
    // keeps.  `missingId` says that the new path does not exist.  `apply` calls the
    // link's setter.
    template <typename Apply>
    void Handle(std::wstring& value, const std::wstring& before, unsigned foundId, unsigned changedId,
                unsigned missingId, EExistence existence, Apply apply)
    {
        auto marked = [](const std::wstring& v) { return MARK_FOUND_BEGIN + v + MARK_FOUND_END; };
        auto note = [&](unsigned id) -> CFindingNote* {
            if (!shortcut.m_pNotes)
                return nullptr;
            CFindingNote& n = shortcut.m_pNotes->Add(result, id);
            n.m_strBefore = before;
            return &n;
        };
        if (!(flags & PF_REPLACE)) {
            note(foundId);
            result += LoadMessage(foundId) + marked(value);
            return;
        }
        if (!(flags & PF_NO_PATH_CHECK)) {
            bool exists = true;
            if (existence == EExistence::FileOrDir)
                exists = PathExists(value, true);
            else if (existence == EExistence::FileOnly)
                exists = value == L"*" || PathExists(value, false);
            if (!exists) {
                if (CFindingNote* n = note(missingId))
                    n->m_strAfter = value;
                result += LoadMessage(missingId) + marked(value);
                ++shortcut.m_nMissingNew;
                value = before;
                return;
            }
        }
        bool yes = ConfirmChange(shortcut.m_bPrompt != 0, confirmer, path, before, value, foundId, changedId);
        if (yes || g_bReplRestOfFile || g_bReplAll) {
            apply(value);
            if (CFindingNote* n = note(changedId)) {
                n->m_strAfter = value;
                n->m_bChange = true;
            }
            result += LoadMessage(changedId) + marked(value);
            modified = true;
        } else {
            note(foundId);
            value = before;
            result += LoadMessage(foundId) + marked(value);
        }
    }
};

} // namespace

void CShortcut::FindReplace(const std::wstring& path, unsigned flags, std::wstring& result,
                            IReplaceConfirmer* confirmer, const std::vector<std::wstring>& findList,
                            const std::vector<std::wstring>& replaceList)
{
    CFieldPass pass{*this, path, flags, result, confirmer};
    const std::size_t before = result.size();
    const bool replace = (flags & PF_REPLACE) != 0;
    static const std::wstring noReplacement;

    for (std::size_t i = 0; i < findList.size(); ++i) {
        const std::wstring& find = findList[i];
        const std::wstring& repl = (replace && i < replaceList.size()) ? replaceList[i] : noReplacement;

        if (IsIgnored(m_strTarget)) {
            if (replace && m_pNotes)
                m_pNotes->Add(result, msg::kNewTargetNotFound).m_strBefore = m_strTarget;
            if (replace)
                result += LoadMessage(msg::kNewTargetNotFound) + MARK_FOUND_BEGIN + m_strTarget + MARK_FOUND_END;
            continue;
        }

        if (m_nSearchFields & 1) {
            std::wstring dir;
            m_pLink->GetWorkingDirectory(dir);
            const std::wstring before = dir;
            if (SubstituteField(dir, find, repl, flags))
                pass.Handle(dir, before, msg::kFoundWorkDir, msg::kChangedWorkDir, msg::kNewWorkDirNotFound,
                            EExistence::FileOrDir,
                            [this](const std::wstring& v) { m_pLink->SetWorkingDirectory(v); m_strWorkDir = v; });
        }
        if (m_nSearchFields & 8) {
            std::wstring args;
            m_pLink->GetArguments(args);
            const std::wstring before = args;
            if (SubstituteField(args, find, repl, flags))
                pass.Handle(args, before, msg::kFoundArguments, msg::kChangedArguments, 0, EExistence::None,
                            [this](const std::wstring& v) { m_pLink->SetArguments(v); m_strArguments = v; });
        }
        if (m_nSearchFields & 2) {
            // The icon is read once, for the first pair; when that read fails the
            // icon is passed over for that pair only.
            bool usable = true;
            if (i == 0)
                usable = ReadIcon();
            if (usable) {
                const std::wstring before = m_strIconLocation;
                if (SubstituteField(m_strIconLocation, find, repl, flags))
                    pass.Handle(m_strIconLocation, before, msg::kFoundIconLocation, msg::kChangedIconLocation,
                                msg::kNewIconFileNotFound, EExistence::FileOnly,
                                [this](const std::wstring& v) {
                                    int count = v == L"*" ? 0 : CountIcons(v);
                                    if (m_nIconIndex < 0 || m_nIconIndex >= count)
                                        m_nIconIndex = 0;
                                    m_pLink->SetIconLocation(v, m_nIconIndex);
                                });
            }
        }
        if (m_nSearchFields & 4) {
            const std::wstring before = m_strTarget;
            if (SubstituteField(m_strTarget, find, repl, flags))
                pass.Handle(m_strTarget, before, msg::kFoundTarget, msg::kChangedTarget, msg::kNewTargetNotFound,
                            EExistence::FileOrDir,
                            [this](const std::wstring& v) { m_pLink->SetPath(v); });
        }
    }

    // The codec's save is atomic: a failed one leaves the file as it was, and the
    // changes reported for it give way to the reason.  A dry run asks whether the
    // save would be allowed, so that it never reports a change a real run refuses.
    if (pass.modified) {
        const HRESULT hr = g_bDryRun ? DryRunWriteStatus(path) : m_pLink->Save(path, true);
        if (FAILED(hr)) {
            result.resize(before);
            if (m_pNotes) {
                const int lost = m_pNotes->DropFrom(before);
                const unsigned reason = hr == HR_STOPPED_ON_SYMLINK ? msg::kNotSavedThroughSymlink : msg::kNotSaved;
                CFindingNote& failure = m_pNotes->Add(result, reason);
                failure.m_hr = hr;
                failure.m_nUnwritten = lost;
            }
            result += SaveFailureLine(hr);
            m_bNotSaved = 1;
        } else {
            m_bChanged = 1;
        }
    }
}
