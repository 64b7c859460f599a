#pragma once
// Find and replace inside one field of a shortcut, and the confirmation of a change.
#include <atomic>
#include <string>

#include "platform/hresult.h"
#include "shortcut/confirmstate.h"

// A dry run reports every change it would make and writes nothing.  Set before runs
// start; read by whichever thread decides whether to write.
extern std::atomic<bool> g_bDryRun;

// Looks for `find` (upper case) in `field`.  Without PF_REPLACE: 1 at the first
// occurrence, the field unchanged.  With PF_REPLACE: every occurrence is replaced
// (text outside the matches keeps its case) and the count is returned.  A find
// string ending in a backslash also matches a field equal to it without that
// backslash.  An empty find string never matches.
int SubstituteField(std::wstring& field, const std::wstring& find, const std::wstring& replacement,
                    unsigned flags);

// Decides whether one change is made: from the run-wide answers, the prompt flag,
// or by asking `confirmer`, who is shown the field's value now (with the label
// `foundTextId`) and the new one (with `changedTextId`).
bool ConfirmChange(bool bPrompt, IReplaceConfirmer* confirmer, const std::wstring& file,
                   const std::wstring& oldValue, const std::wstring& newValue, unsigned foundTextId,
                   unsigned changedTextId);

// What a dry run says in place of the save of `path`: S_OK when a real run would be
// allowed to write the file, else the status the write would fail with (outside the
// standing write fence, no regular file, not writable for this user, a folder that
// takes no new file).
HRESULT DryRunWriteStatus(const std::wstring& path);
