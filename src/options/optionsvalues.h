#pragma once
// The values the options sheet edits, taken from the main window's settings and
// processing options and put back after OK; the check of the recent-paths count; the
// page the sheet opens on.
#include <cstdint>
#include <string>

class CAppSettings;
class CProcessInfo;

struct COptionsValues {
    int m_nMaxItems = 5;
    std::uint32_t m_crFound = 0;
    std::uint32_t m_crFile = 0;
    std::wstring m_strOutputFile;
    int m_bAppend = 0;
    int m_bShowProgress = 0;
    std::wstring m_strMask;
    std::wstring m_strStartWith;
    std::wstring m_strIgnoreList;

    bool operator==(const COptionsValues&) const = default;
};

// What the main window has to redo after the values went back.
struct COptionsChanges {
    bool m_bFoundColour = false;
    bool m_bFileColour = false;
    bool m_bMaxItems = false;
};

COptionsValues GatherOptions(const CAppSettings& settings, const CProcessInfo& process,
                             const std::wstring& ignoreList);
COptionsChanges ApplyOptions(const COptionsValues& values, CAppSettings& settings, CProcessInfo& process,
                             std::wstring& ignoreList);

// The recent-paths count the page accepts.
constexpr int kMinRecentPaths = 5;
constexpr int kMaxRecentPaths = 50;

// Reads an integer field as the framework's data exchange does: white space around a
// signed decimal number.  Empty result: `value` holds the number, inside [min, max].
// Otherwise the message to show ("Enter an integer." or "Enter an integer between
// 5 and 50.").
std::wstring CheckIntegerField(const std::wstring& text, int min, int max, int& value);

// "Settings" / "Last Tab": the page the sheet opens on.
int ReadLastTab(int pageCount);
void WriteLastTab(int page);
