#include "mainwnd/recentcleaner.h"

#include "app/messagepump.h"
#include "app/messages.h"
#include "app/processinfo.h"
#include "enum/filelist.h"
#include "journal/runjournal.h"
#include "platform/environment.h"
#include "platform/winereg.h"
#include "platform/winfile.h"
#include "platform/wstrings.h"

namespace {

// The value is read into a buffer of the system's path length.
constexpr std::size_t kMaxPath = 260;

}  // namespace

bool GetRecentDocumentsFolder(std::wstring& path)
{
    std::wstring value;
    if (!ReadUserRegistryString(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                L"Recent", value))
        return false;
    if (value.empty() || value.size() >= kMaxPath)
        return false;
    ExpandEnvironmentRefs(value);
    path = value;
    return true;
}

long EmptyRecentDocuments(int& bIdle, const CProcessInfo& process, const CRecentCleanerUi& ui)
{
    // The command counts as a run: other commands wait and a stop request ends it.
    bIdle = 0;
    struct CBackToIdle {
        int& flag;
        ~CBackToIdle() { flag = 1; }
    } backToIdle{bIdle};

    std::wstring recent;
    if (!GetRecentDocumentsFolder(recent))
        return 0;  // no such folder for this user: nothing to say

    // The options' path stays as it is: the walk is given the Recent folder instead.
    CFileList list;
    list.m_pbCancel = &bIdle;
    list.m_nSortKey = SORT_NONE;
    list.Build(recent, process.m_strMask, process.m_bSubdirs, ui.countText);
    if (list.m_nFiles == 0) {
        if (ui.showMessage)
            ui.showMessage(LoadMessage(2207));
        return 0;
    }
    if (!ui.askYesNo || !ui.askYesNo(FormatMessageText(LoadMessage(2206), list.m_nFiles)))
        return 0;

    const CJournalledRun journal("Empty Recent Files: " + WideToUtf8(recent));
    long deleted = 0;
    for (int i = 0; i < list.m_nFiles; ++i) {
        PumpMessages();
        if (bIdle)
            break;
        std::wstring file;
        list.NextName(file);
        // Permanently, not to the trash; a file that will not go is left alone.
        if (DeleteWinFile(file))
            ++deleted;
    }
    return deleted;
}
