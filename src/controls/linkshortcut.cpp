/*
 * Turns a link's label into a file name that stays inside one special folder, then writes an
 * Internet shortcut file there. SaveLinkShortcut relies on LinkShortcutName and writes nothing
 * when it yields no name.
 */
#include "controls/linkshortcut.h"

#include "platform/urlfile.h"
#include "platform/winpath.h"

namespace {

// The text after position `at`, or all of it when `at` is npos; After(L"a/b", 1) gives "b".
std::wstring After(const std::wstring& text, std::size_t at)
{
    return at == std::wstring::npos ? text : text.substr(at + 1);
}

} // namespace

std::wstring LinkShortcutName(const std::wstring& label)
{
    std::wstring name;
    if (label.find(L'/') != std::wstring::npos)
        name = After(label, label.rfind(L'/'));
    else if (label.find(L':') != std::wstring::npos)
        name = After(label, label.rfind(L':'));
    else
        name = After(label, label.rfind(L'\\'));
    // "a/..\..\b" or "x:..\y" would otherwise name a file outside the folder.
    name = After(name, name.find_last_of(L"/:\\"));
    for (wchar_t& c : name)
        if (c < 0x20 || c == L'<' || c == L'>' || c == L'"' || c == L'|' || c == L'?' || c == L'*')
            c = L'_';
    // Trailing dots and spaces are dropped, so "a. ." becomes "a".
    while (!name.empty() && (name.back() == L'.' || name.back() == L' '))
        name.pop_back();
    // An empty name stays empty without ".URL", so the caller can refuse it.
    return name.empty() ? name : name + L".URL";
}

bool SaveLinkShortcut(ESpecialFolder folder, const std::wstring& url, const std::wstring& label,
                      std::wstring& savedPath)
{
    std::wstring dir;
    if (!GetSpecialFolder(folder, dir))
        return false;
    const std::wstring name = LinkShortcutName(label);
    if (name.empty())
        return false;
    CUrlFile file;
    if (FAILED(file.SetURL(url, IURL_SETURL_FL_GUESS_PROTOCOL_)))
        return false;
    const std::wstring path = winpath::AddBackslash(dir) + name;
    if (FAILED(file.Save(path, true)))
        return false;
    savedPath = path;
    return true;
}
