#pragma once
// What a run tells a host that follows it as data rather than as report lines: the
// console runner's progress line and its JSON lines.  Every call comes from the run's
// own thread; a host without one (the window) is told nothing.
#include <string>

#include "platform/hresult.h"

class CFindingNotes;

class IRunObserver {
public:
    virtual ~IRunObserver() = default;
    // A run begins: its flags (PF_*) and path text.
    virtual void RunStarted(unsigned flags, const std::wstring& path) {}
    // The walk's running count of files found so far (not for every file).
    virtual void FilesFound(long files, long folders) {}
    // `done` of `total` files processed (not for every file).
    virtual void FilesDone(long done, long total) {}
    // A folder that could not be searched; `startPath`: one the run was given.
    virtual void FolderUnsearched(const std::wstring& path, HRESULT reason, const std::wstring& reasonText,
                                  bool startPath) {}
    // One file was processed: its result text (empty: nothing to report) and what
    // each line of it is about.  Called before its lines are reported.
    virtual void FileProcessed(const std::wstring& path, bool isUrl, const std::wstring& result,
                               const CFindingNotes& notes) {}
    // The files are done, before the summary line is reported; `stopped`: the run
    // ended before its last file.
    virtual void RunFinished(long files, long folders, bool stopped) {}
};
