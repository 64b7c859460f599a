#include "mainwnd/recentcleaner.h"

#include "app/langmodule_text.h"
#include "app/messagepump.h"
#include "app/messageids.h"
#include "app/messages.h"
#include "app/processinfo.h"
#include "mainwnd/recentfolder.h"
#include "journal/runjournal.h"
#include "platform/environment.h"
#include "platform/winereg.h"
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
    // Only a real folder of its own inside the user's profile is emptied, walked and
    // emptied through the folders it opened, never through a symbolic link.
    CRecentFolder folder;
    std::wstring refused;
    if (!folder.Open(recent, refused)) {
        if (ui.showMessage)
            ui.showMessage(refused);
        return 0;
    }
    const int found = folder.Collect(process.m_strMask, process.m_bSubdirs, &bIdle, ui.countText);
    if (bIdle)
        return 0;  // stopped during the walk: nothing is asked, nothing goes
    if (found == 0) {
        if (ui.showMessage)
            ui.showMessage(LoadMessage(msg::kNoDocumentsFound));
        return 0;
    }
    if (!ui.askYesNo || !ui.askYesNo(RecentQuestionText(found, folder.Path())))
        return 0;

    // The journal keeps every file's bytes, so Undo Last Run brings them back.
    const CJournalledRun journal(TrFormat("Empty Recent Files: %1", WideToUtf8(folder.Path())));
    long deleted = 0;
    for (std::size_t i = 0; i < folder.Files().size(); ++i) {
        PumpMessages();
        if (bIdle)
            break;
        // A file that will not go, or is no longer the file found, is left alone.
        if (folder.Remove(i))
            ++deleted;
    }
    return deleted;
}

std::wstring RecentQuestionText(int count, const std::wstring& folder)
{
    return FormatMessageText(LoadMessage(msg::kConfirmDelete), count) + L"\n\n" + TrText(L"They are in the Recent Documents folder") + L"\n" +
           folder;
}
