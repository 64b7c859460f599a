#pragma once
// The enumeration engine: turns a path text and a mask text into the list of files a
// run works on.  Paths are read back in walk order (a directory's files before those
// of its subdirectories, each subtree finished before the next sibling starts).
#include <chrono>
#include <optional>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "enum/maskrule.h"
#include "enum/namebuffer.h"

class CWalkGuard;

// One accepted file, kept only when a sorted list is asked for.
struct CMiniFileData {
    std::uint32_t m_dwAttributes = 0;
    std::int64_t m_ftLastWrite = 0;   // UTC file time
    std::int64_t m_nSize = 0;         // bytes
    CNameBuffer* m_pNames = nullptr;  // the buffer that holds the path
    std::int64_t m_nOffset = 0;       // offset of the path in it, in characters
};

// A folder the walk could not list, and why.
struct CUnsearchedFolder {
    std::wstring m_strPath;    // as the walk has it, with a trailing backslash
    std::int32_t m_hrReason;   // the failure status (HR_PATH_NOT_FOUND, E_ACCESSDENIED, ...)
    bool m_bStartPath;         // a start path of the path text, not a folder below one
};

enum EFileSortKey { SORT_NONE = 0, SORT_NAME = 1, SORT_EXTENSION = 2, SORT_TIME = 3, SORT_SIZE = 4, SORT_PATH = 5 };

class CFileList {
public:
    // Receives the running count ("Found %ld files in %ld directories").
    using TextWnd = std::function<void(const std::wstring&)>;

    CFileList();
    ~CFileList();
    CFileList(const CFileList&) = delete;
    CFileList& operator=(const CFileList&) = delete;

    // Walks every start path of `pathText` (a directory, a ";" list, "Local Hard
    // Drives" or "\\server") and keeps the files the mask text accepts; subdirectories
    // too when `bSubdirs` is nonzero.  Empties what an earlier Build found.  Returns
    // the number of files found.
    int Build(const std::wstring& pathText, const std::wstring& maskText, int bSubdirs,
              TextWnd textWnd = {});

    // The next path, in walk order (or sorted order); empty when all have been read.
    void NextName(std::wstring& strName);
    // ... and whether the listing showed a regular file under that name (no symbolic
    // link, folder, pipe or device).
    void NextName(std::wstring& strName, bool& bListedRegular);

    // Whether the file `winPath` names (an existing file, symbolic links followed) is
    // one of the files found, under whatever name the walk found it.
    bool Lists(const std::wstring& winPath) const;

    std::vector<std::unique_ptr<CMaskRule>> m_rules;
    std::vector<CMiniFileData> m_records;
    int m_nSortKey = SORT_NONE;
    int m_bAscending = 1;
    int m_nMaxDepth = 0;     // 0: unlimited ("Settings" / "Directory Depth")
    int m_nDepth = 0;        // the start directory is 0
    CNameBuffer m_names;
    int m_nFiles = 0;        // files found over all start paths
    int m_nDirs = 0;         // directories entered for the last start path
    int* m_pbCancel = nullptr;  // the caller's stop flag (read only)
    // The running count goes to the text window at most this often (zero: for every
    // file found): formatting it costs more than finding a file does.
    std::chrono::milliseconds m_textInterval{0};
    std::wstring m_strRoot;  // the start path being walked
    std::vector<std::wstring> m_walkRoots;  // every start path of the last Build, as walked
    // The folders that could not be searched, in walk order: a result that found
    // nothing there must not read as "nothing wrong there".
    std::vector<CUnsearchedFolder> m_unsearched;
    // Set by a run that writes: the walk may then remove the temporary files of saves
    // whose process died (provably ours, see platform/savetemp.h), and lists each in
    // m_removedTemps for the report.  A run that only reads removes nothing.
    bool m_bClearStaleTemps = false;
    std::vector<std::wstring> m_removedTemps;
    // Lines the run owes the user about what the walk passed over: a file whose name
    // no Windows path can hold, a setting that was not taken.  Each is reported, so no
    // "all valid" covers it.
    std::vector<std::wstring> m_notes;
    // Growing the name buffer failed: the walk ended early, the paths found so far are
    // all there.
    bool m_bOutOfMemory = false;

private:
    bool StopRequested() const { return m_pbCancel && *m_pbCancel; }
    void WalkDirectory(const std::wstring& path, int bSubdirs);
    // Removes the save's temporary file `name` of the folder `dir` when its process
    // is gone.
    void RemoveStaleTemp(const std::wstring& dir, const std::wstring& name);
    // Records `dir` when it cannot be listed (or, when it can, with `ifListable` if
    // that is a failure); false when it was recorded.
    bool NoteUnsearched(const std::wstring& dir, bool bStartPath, std::int32_t ifListable = 0);
    void Sort();
    void AddKind(std::uint32_t attributes);

    // One flag per path, in the order of the paths: shown as a regular file.
    std::vector<bool> m_listedRegular;
    std::size_t m_nNext = 0;

    TextWnd m_pTextWnd;
    // Empty until the first count is shown: the first one is always due, however
    // long the machine has been up.
    std::optional<std::chrono::steady_clock::time_point> m_textTime;
    std::wstring m_strCountFormat;
    std::size_t m_nRootSkip = 0;
    std::unique_ptr<CWalkGuard> m_pGuard;
};
