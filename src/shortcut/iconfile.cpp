/*
 * Returns the system's SHELL32.dll when %SystemRoot% expands and that file exists, otherwise the
 * shipped icon file.
 */
#include "shortcut/iconfile.h"

#include "platform/environment.h"
#include "platform/pathexists.h"

std::wstring DefaultIconFile(const std::wstring& shippedIconFile)
{
    std::wstring system = L"%SystemRoot%\\system32\\SHELL32.dll";
    if (ExpandEnvironmentRefs(system) && PathExists(system, false))
        return system;
    return shippedIconFile;
}
