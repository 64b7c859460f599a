#pragma once
// The temporary files a save writes beside the file it replaces, and the removal of
// those a killed process left behind.
//
// A save's temporary file is named ".qv-XXXXXX.tmp" (six of a-z0-9: short, so that a
// name at the file system's limit can still be saved), is locked (an open-file-
// description write lock) by the saving process for as long as it exists under that
// name, and carries the mark only a save writes: the extended attribute
// user.quorvel.tmp holding its own name.  A file is taken for a left-over only with
// all of it: the name, the mark, this user's own, one name only, and no lock held.
// A name that merely looks like ours, or a file system that keeps no such attribute,
// leaves the file alone.
#include <string>
#include <string_view>

#include "platform/hresult.h"

enum class ESaveTemp { None, Current };

// Whether `name` (a bare file name) is named like our temporary files.
ESaveTemp SaveTempKind(std::wstring_view name);
ESaveTemp SaveTempKind(std::string_view name);

// The extended attribute that marks a save's temporary file.
extern const char kSaveTempMark[];

// Creates a new temporary file in the folder open as `dirFd` for a save: locked,
// marked, mode 0600, empty.  Returns its descriptor (open for writing; closing it
// ends the lock) and its name, or -1 with `hr` set.
int CreateSaveTemp(int dirFd, std::string& tempName, HRESULT& hr);
// The same in the host folder `dir`; `tempPath` receives the whole path.
int CreateSaveTemp(const std::string& dir, std::string& tempPath, HRESULT& hr);

// Takes the mark off the temporary file open as `fd`, before it is renamed to the
// name it was written for: the saved file must not carry it.
void UnmarkSaveTemp(int fd);

// Removes the file `name` of the folder open as `dirFd` when it is provably a
// temporary file of ours whose process is gone (see above).  True when removed.
bool RemoveStaleSaveTemp(int dirFd, const std::string& name);
