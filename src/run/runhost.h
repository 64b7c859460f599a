#pragma once
// What a processing run needs from the window (or console) that hosts it.  The run
// itself knows no window classes: the main dialog is one host, the console runner
// another, the tests a third.
#include <functional>
#include <string>

#include "shortcut/confirmstate.h"

class CProcessInfo;
class IRunObserver;

// Commands a run posts to its host's message queue; the host carries them out
// after the current command has returned.
enum class ERunCommand { Check = 40004, FindReplace = 40005, Close = 40007 };

// The values the Change paths step exchanges with the run.
struct CChangePathsValues {
    std::wstring m_strSearch;
    std::wstring m_strReplace;
    int m_bCheckBeforeReplace = 1;
    int m_bUncLeft = 1;
    int m_bPrompt = 1;
    int m_bShowProgress = 0;
    int m_nTracking = 2;  // 0 off (make tracking), 1 on (make non-tracking), 2 indeterminate
};

enum class EChangePathsResult { Cancel, Search, Replace };

// The progress window of a run.  The user may close it at any time; the host then
// clears the run's pointer to it (CProcessRun::m_pProgress).
class IProgressWindow {
public:
    virtual ~IProgressWindow() = default;
    virtual void SetText(unsigned textId, long total) = 0;
    virtual void SetFileText(const std::wstring& path) = 0;
    virtual void SetPos(long pos) = 0;
    // Receives the enumeration's running count.
    virtual void SetMessageLine(const std::wstring& text) = 0;
};

class IRunHost : public IReplaceConfirmer {
public:
    // Data exchange from the controls: the check boxes and the path into `process`;
    // an empty path shows message 2041 and fails; a good path goes to the top of
    // the recent-paths list.
    virtual bool ReadControls(CProcessInfo& process) = 0;
    // Copies the options into the controls.
    virtual void WriteControls(const CProcessInfo& process) = 0;
    // Puts a path at the top of the recent-paths list and repaints the path box.
    virtual void AddRecentPath(const std::wstring& path) = 0;
    // Sets the path box's edit text.
    virtual void SetPathText(const std::wstring& path) = 0;
    // The label above the results list.
    virtual void SetResultsLabel(const std::wstring& text) = 0;
    // A message box with an OK button.
    virtual void ShowMessage(const std::wstring& text) = 0;
    virtual void PostCommand(ERunCommand command) = 0;
    // The Change paths dialog (shown only for a run from the window).
    virtual EChangePathsResult ShowChangePaths(CChangePathsValues& values) = 0;
    // Creates and shows the progress window; null when the host has none.
    virtual IProgressWindow* CreateProgress() { return nullptr; }
    virtual void DestroyProgress(IProgressWindow* window) {}
    // Who follows the run as data (runobserver.h); null when nobody does.
    virtual IRunObserver* Observer() { return nullptr; }
};
