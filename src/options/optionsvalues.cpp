/*
 * Copies the option values between the main window's settings and processing info and the
 * COptionsValues the sheet edits, checks integer fields as typed text, and keeps the sheet's last
 * page in the profile. GatherOptions and ApplyOptions map the same fields in opposite directions;
 * ApplyOptions compares the colours and the count before it overwrites them, so that its result
 * tells the main window what to redo.
 */
#include "options/optionsvalues.h"

#include <cerrno>
#include <climits>
#include <cwchar>
#include <cwctype>

#include "app/messageids.h"
#include "app/messages.h"
#include "app/processinfo.h"
#include "app/settings.h"
#include "platform/profile.h"

COptionsValues GatherOptions(const CAppSettings& settings, const CProcessInfo& process,
                             const std::wstring& ignoreList)
{
    COptionsValues v;
    v.m_nMaxItems = settings.m_nMaxItems;
    v.m_crFound = settings.m_crString;
    v.m_crFile = settings.m_crFile;
    v.m_strOutputFile = process.m_strOutputFile;
    v.m_bAppend = process.m_bAppend;
    v.m_bShowProgress = process.m_bShowProgress;
    v.m_strMask = process.m_strMask;
    v.m_strStartWith = settings.m_strStartWith;
    v.m_strIgnoreList = ignoreList;
    return v;
}

COptionsChanges ApplyOptions(const COptionsValues& v, CAppSettings& settings, CProcessInfo& process,
                             std::wstring& ignoreList)
{
    COptionsChanges changes;
    // The comparisons must come before the assignments below, or every flag would be false.
    changes.m_bFoundColour = settings.m_crString != v.m_crFound;
    changes.m_bFileColour = settings.m_crFile != v.m_crFile;
    changes.m_bMaxItems = settings.m_nMaxItems != v.m_nMaxItems;
    process.m_strOutputFile = v.m_strOutputFile;
    process.m_bAppend = v.m_bAppend;
    process.m_bShowProgress = v.m_bShowProgress;
    process.m_strMask = v.m_strMask;
    settings.m_crString = v.m_crFound;
    settings.m_crFile = v.m_crFile;
    settings.m_nMaxItems = v.m_nMaxItems;
    settings.m_strStartWith = v.m_strStartWith;
    ignoreList = v.m_strIgnoreList;
    return changes;
}

std::wstring CheckIntegerField(const std::wstring& text, int min, int max, int& value)
{
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    // Cleared so that a range error seen afterwards comes from this wcstol call.
    errno = 0;
    const long n = std::wcstol(begin, &end, 10);
    // No digits ("" or "x") leaves end at begin; leading white space is skipped by wcstol.
    bool ok = end != begin && errno == 0 && n >= INT_MIN && n <= INT_MAX;
    for (const wchar_t* p = end; ok && *p; ++p)
        ok = std::iswspace(static_cast<wint_t>(*p)) != 0;
    if (!ok)
        return LoadMessage(msg::kEnterInteger);
    if (n < min || n > max) {
        std::wstring message = LoadMessage(msg::kEnterIntegerBetween);
        const std::wstring args[] = {std::to_wstring(min), std::to_wstring(max)};
        const wchar_t* marks[] = {L"%1", L"%2"};
        // The first %1 and %2 get min and max: "3" with 5 and 50 gives a message naming 5 and 50.
        for (int i = 0; i < 2; ++i)
            if (const std::size_t at = message.find(marks[i]); at != std::wstring::npos)
                message.replace(at, 2, args[i]);
        return message;
    }
    // value is written only on success, so a refused field leaves the caller's variable as it was.
    value = static_cast<int>(n);
    return std::wstring();
}

int ReadLastTab(int pageCount)
{
    const int page = Profile().GetInt(L"Settings", L"Last Tab", 0);
    // A stored page outside 0 to pageCount-1 opens the first page: 7 with four pages gives 0.
    return page >= 0 && page < pageCount ? page : 0;
}

void WriteLastTab(int page)
{
    Profile().WriteInt(L"Settings", L"Last Tab", page);
}
