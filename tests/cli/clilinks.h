#pragma once
// What the console-runner tests share: paths on the test drive T: and links saved
// there.
#include <string>

#include "platform/shelllink/shelllink.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"

// "T:\" and `rel` with its slashes turned into backslashes.
inline std::wstring TestDrivePath(const std::string& rel)
{
    std::wstring w = L"T:\\" + Utf8ToWide(rel);
    for (auto& c : w)
        if (c == L'/')
            c = L'\\';
    return w;
}

// Saves a link to `target` with `args` at `winPath`; true when it was written.
inline bool SaveTestLink(const std::wstring& winPath, const std::wstring& target, const std::wstring& args)
{
    CShellLink link;
    link.SetPath(target);
    link.SetArguments(args);
    const bool saved = link.Save(winPath, true) >= 0;
    CPathNamespace::Get().InvalidateCache();
    return saved;
}
