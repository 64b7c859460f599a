#pragma once
// The temporary files a save writes beside the file it replaces, and the removal of
// those a killed process left behind.
//
// A save's temporary file is named ".qv-XXXXXX.tmp" (six of a-z0-9: short, so that a
// name at the file system's limit can still be saved) and is locked (an
// open-file-description write lock) by the saving process for as long as it exists
// under that name: a temporary file nobody holds belongs to a process that died.
// Older versions named theirs ".NAME.qv-XXXXXXXX" (eight of a-z0-9) and locked
// nothing; those are taken for left-overs once they are a little while old.
#include <string>
#include <string_view>

#include "platform/hresult.h"

enum class ESaveTemp { None, Current, Legacy };

// Which kind of our temporary files `name` (a bare file name) is named like.
ESaveTemp SaveTempKind(std::wstring_view name);
ESaveTemp SaveTempKind(std::string_view name);

// Creates a new temporary file in the host folder `dir` for a save: locked, mode 0600,
// empty.  Returns its descriptor (open for writing; closing it ends the lock) and its
// path, or -1 with `hr` set.
int CreateSaveTemp(const std::string& dir, std::string& tempPath, HRESULT& hr);

// Removes the host file `hostPath` when it is one of our temporary files that no live
// process holds: a regular file (not a symbolic link) named as ours, whose lock can be
// taken.  True when it was removed.
bool RemoveStaleSaveTemp(const std::string& hostPath);
