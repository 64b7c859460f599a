#include "app/shortcutmode.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "app/cmdlineoptions.h"
#include "app/langmodule_text.h"
#include "app/messageids.h"
#include "app/messages.h"
#include "app/tokenizer.h"
#include "journal/runjournal.h"
#include "platform/pathexists.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "shortcut/shortcut.h"

namespace {

// Drops "." and resolves ".." components, as the system does when it makes a path
// absolute; never above the drive root.
std::wstring Collapse(const std::wstring& path)
{
    std::wstring root = path.substr(0, 3);  // "X:\"
    std::vector<std::wstring> parts;
    std::size_t pos = 3;
    while (pos <= path.size()) {
        std::size_t next = path.find(L'\\', pos);
        if (next == std::wstring::npos)
            next = path.size();
        std::wstring part = path.substr(pos, next - pos);
        if (part == L"..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        pos = next + 1;
    }
    std::wstring out = root;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i ? L"\\" : L"") + parts[i];
    return out;
}

// A slash option ("/cdq", "/p" followed by a path) reads as a host path directly under
// the root here.  A token of that form that names no existing file and holds no
// second slash is taken for what it most likely is, and the option parser handles it.
bool LooksLikeOption(const std::wstring& token)
{
    if (token.size() < 2 || token[0] != L'/' || token.find(L'/', 1) != std::wstring::npos)
        return false;
    return !IsHostPathWord(token);
}

// A folder is never a link file: "folder folder" names two paths to process.
bool NamesFolder(const std::wstring& winPath)
{
    std::string host;
    struct stat st;
    return CPathNamespace::Get().Resolve(winPath, host) && stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool NamesShortcutFile(const std::wstring& token)
{
    const std::size_t dot = token.rfind(L'.');
    if (dot == std::wstring::npos)
        return false;
    const std::wstring ext = token.substr(dot);
    return EqualsNoCase(ext, L".lnk") || EqualsNoCase(ext, L".url");
}

// Why the link was not written, for a line of its own: the real cause, not a list of
// guesses.
std::wstring NotSavedReason(HRESULT hr)
{
    if (hr == HR_SHARING_VIOLATION)
        return TrFormat("another process keeps it locked (%1)", SystemMessageLine(hr));
    if (hr == HR_INVALID_DATA)
        return TrText(L"the file is no shortcut; it was left as it is");
    if (hr == E_ACCESSDENIED)
        return TrFormat("it is read-only or not writable for this user (%1)", SystemMessageLine(hr));
    if (FAILED(hr)) {
        if (std::wstring text = SystemMessageText(hr); !text.empty())
            return text;
    }
    return TrText(L"it is read-only, not writable for this user, or no shortcut file");
}

} // namespace

std::wstring CommandLinePath(const std::wstring& typed)
{
    CPathNamespace& ns = CPathNamespace::Get();
    std::wstring path = ns.AcceptTyped(typed);
    if (path != typed || path.empty() || winpath::HasDriveLetter(path) || winpath::IsUnc(path))
        return path;
    // Relative to the current folder, as the system takes such a path.
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd))
        return path;
    std::wstring here = ns.FromHost(cwd);
    if (here.size() < 2 || here[1] != L':')
        return path;
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    if (path[0] == L'\\')
        return Collapse(here.substr(0, 2) + path);  // rooted on the current drive
    return Collapse(winpath::AddBackslash(here) + path);
}

std::wstring ShortcutFileToOpen(const std::wstring& cmdLine)
{
    std::wstring text = cmdLine, file, more;
    NextToken(text, file);
    NextToken(text, more);
    if (file.empty() || !more.empty() || LooksLikeOption(file) || !NamesShortcutFile(file))
        return std::wstring();
    file = CommandLinePath(file);
    return PathExists(file, false) ? file : std::wstring();
}

CShortcutModeResult RunShortcutMode(const std::wstring& cmdLine, bool bDryRun)
{
    CShortcutModeResult result;
    std::wstring text = cmdLine, link, target, arguments;
    NextToken(text, link);
    NextToken(text, target);
    NextToken(text, arguments);
    if (link.empty() || target.empty() || LooksLikeOption(link))
        return result;
    const std::wstring typedTarget = target;
    link = CommandLinePath(link);
    if (NamesFolder(link))
        return result;
    result.m_strLink = link;
    target = CommandLinePath(target);
    if (!PathExists(target, true)) {
        // "link.lnk /nonexistent/thing" is a mistyped edit of one link; read as slash
        // options it would run something over the last-used folder.
        if (NamesShortcutFile(link)) {
            result.m_eState = EShortcutMode::Refused;
            result.m_strMessage = FormatMessageArgs(LoadMessage(msg::kTargetMissingLeftAlone), typedTarget, link);
        }
        return result;
    }
    result.m_eState = EShortcutMode::Done;

    CShortcut shortcut(link, true);  // a missing or unreadable link leaves the fields empty
    if (target != shortcut.m_strTarget)
        shortcut.m_bDirty = 1;
    shortcut.m_strTarget = target;
    if (arguments != shortcut.m_strArguments)
        shortcut.m_bDirty = 1;
    shortcut.m_strArguments = arguments;
    if (bDryRun) {
        const unsigned id = !shortcut.m_bDirty ? 3204 : PathExists(link, false) ? 3203 : 3202;
        result.m_strMessage = FormatMessageArgs(LoadMessage(id), link, target, arguments);
        return result;
    }
    const CJournalledRun journal(TrText("Shortcut mode: ") + WideToUtf8(cmdLine));
    result.m_bNotSaved = !shortcut.Save();  // writes only when something differs
    if (result.m_bNotSaved)
        result.m_strNotSavedReason = NotSavedReason(shortcut.m_hrSave);
    return result;
}
