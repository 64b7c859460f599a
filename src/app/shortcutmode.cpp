#include "app/shortcutmode.h"

#include <unistd.h>

#include <climits>
#include <vector>

#include "app/tokenizer.h"
#include "platform/pathexists.h"
#include "platform/winpath.h"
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
// the root here.  No one keeps links there, so a token of that form that names no
// existing file is taken for what it most likely is, and the main window handles it.
bool LooksLikeOption(const std::wstring& token)
{
    if (token.size() < 2 || token[0] != L'/' || token.find(L'/', 1) != std::wstring::npos)
        return false;
    return !PathExists(CommandLinePath(token), false);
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

bool RunShortcutMode(const std::wstring& cmdLine, bool* pNotSaved)
{
    std::wstring text = cmdLine, link, target, arguments;
    NextToken(text, link);
    NextToken(text, target);
    NextToken(text, arguments);
    if (link.empty() || target.empty() || LooksLikeOption(link))
        return false;
    link = CommandLinePath(link);
    target = CommandLinePath(target);
    if (!PathExists(target, true))
        return false;

    CShortcut shortcut(link, true);  // a missing or unreadable link leaves the fields empty
    if (target != shortcut.m_strTarget)
        shortcut.m_bDirty = 1;
    shortcut.m_strTarget = target;
    if (arguments != shortcut.m_strArguments)
        shortcut.m_bDirty = 1;
    shortcut.m_strArguments = arguments;
    const int saved = shortcut.Save();  // writes only when something differs
    if (pNotSaved)
        *pNotSaved = saved == 0;
    return true;
}
