#pragma once
// The run-wide answers of the replace confirmation.  Reset by the run; written by
// the confirmation (dialog or console prompt); read by the search and replace pass.
// They belong to the thread that runs the run and asks the user: a run's workers,
// which only read links ahead of it, each have their own and never see its answers,
// nor clear them when they start a new link.
#include <string>

extern thread_local int g_bReplRestOfFile;   // apply the rest of the current shortcut's changes
extern thread_local int g_bReplAll;          // apply every further change (or: inside g_strReplDir)
extern thread_local int g_bSkipRestOfFile;   // no further change to the current shortcut
extern thread_local int g_bCancelRemaining;  // the run stops after the current shortcut
extern thread_local int g_bSkipRestInDir;    // shortcuts in g_strReplDir are passed over
extern thread_local std::wstring g_strReplDir;  // folder (with trailing backslash) of the rest-in-dir answers

void ResetConfirmState();

// The eight answers of the replace confirmation.
enum class EReplAnswer {
    ReplaceThis, ReplRestOfFile, ReplRestInDir, ReplAll,
    SkipThis, SkipRestOfFile, SkipRestInDir, CancelRemaining,
};

// Whoever can ask the user (the main window, the console runner, a test) implements
// this.  `file` is the shortcut's path; `current` and `prompt` are result lines (a
// label and a value between the found markers): what the field holds now and what it
// would hold after the change, so the user sees the old text beside the new one.
class IReplaceConfirmer {
public:
    virtual ~IReplaceConfirmer() = default;
    virtual EReplAnswer ConfirmReplace(const std::wstring& file, const std::wstring& current,
                                       const std::wstring& prompt) = 0;
};

// Writes an answer into the confirmation state as the dialog's buttons do; true when
// the current change is to be made.
bool ApplyReplAnswer(EReplAnswer answer, const std::wstring& file);
