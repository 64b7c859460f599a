#include "shortcut/confirmstate.h"

thread_local int g_bReplRestOfFile = 0;
thread_local int g_bReplAll = 0;
thread_local int g_bSkipRestOfFile = 0;
thread_local int g_bCancelRemaining = 0;
thread_local int g_bSkipRestInDir = 0;
thread_local std::wstring g_strReplDir;

void ResetConfirmState()
{
    g_bReplRestOfFile = 0;
    g_bReplAll = 0;
    g_bSkipRestOfFile = 0;
    g_bCancelRemaining = 0;
    g_bSkipRestInDir = 0;
    g_strReplDir.clear();
}

namespace {

// The folder the rest-in-folder answers apply to: the file's path up to and
// including its last backslash; a name without any folder part is kept whole, as
// the dialog keeps the whole first line when it holds no file path.
std::wstring FolderOf(const std::wstring& file)
{
    std::size_t slash = file.rfind(L'\\');
    return slash == std::wstring::npos ? file : file.substr(0, slash + 1);
}

} // namespace

bool ApplyReplAnswer(EReplAnswer answer, const std::wstring& file)
{
    switch (answer) {
    case EReplAnswer::ReplaceThis:
        return true;
    case EReplAnswer::ReplRestOfFile:
        g_bReplRestOfFile = 1;
        return true;
    case EReplAnswer::ReplAll:
        g_bReplAll = 1;
        return true;
    case EReplAnswer::ReplRestInDir:
        g_bSkipRestInDir = 0;
        g_strReplDir = FolderOf(file);
        g_bReplRestOfFile = 1;
        return true;
    case EReplAnswer::SkipThis:
        return false;
    case EReplAnswer::SkipRestOfFile:
        g_bSkipRestOfFile = 1;
        return false;
    case EReplAnswer::SkipRestInDir:
        g_bSkipRestInDir = 1;
        g_strReplDir = FolderOf(file);
        g_bSkipRestOfFile = 1;
        return false;
    case EReplAnswer::CancelRemaining:
        g_bCancelRemaining = 1;
        return false;
    }
    return false;
}
