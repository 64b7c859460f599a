#pragma once
// What the benchmarks of the results window share: the lines a check reports and a
// way to let the window catch up with everything waiting.  Needs the GUI build.
#include <wx/app.h>

#include <string>

#include "results/markup.h"

namespace guibench {

// The lines a check reports for one shortcut in four: its file line and three
// detail lines.
inline std::wstring MakeLine(int i)
{
    std::wstring folder = L"C:\\Users\\Public\\Desktop\\Folder " + std::to_wstring(i / 400) + L"\\";
    switch (i % 4) {
    case 0:
        return std::wstring(L"Processing file : ") + MARK_FILE + folder + L"Shortcut " + std::to_wstring(i) + L".lnk";
    case 1:
        return std::wstring(L"Target not found: ") + MARK_FOUND_BEGIN + L"D:\\Programs\\Tool " + std::to_wstring(i) +
               L"\\tool.exe" + MARK_FOUND_END;
    case 2:
        return std::wstring(L"Working directory not found: ") + MARK_FOUND_BEGIN + L"D:\\Programs\\Tool " +
               std::to_wstring(i) + MARK_FOUND_END;
    default:
        return std::wstring(L"Icon file not found: ") + MARK_FOUND_BEGIN + L"D:\\Programs\\Tool " +
               std::to_wstring(i) + L"\\tool.ico" + MARK_FOUND_END;
    }
}

// Dispatches what waits, then the posted events and the idle handlers.
inline void Flush()
{
    while (wxTheApp->Pending())
        wxTheApp->Dispatch();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

}  // namespace guibench
