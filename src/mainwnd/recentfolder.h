#pragma once
// The Recent Documents folder held open by descriptors: checked to be a real folder of
// its own inside the Wine prefix's user profile, walked without following a symbolic
// link, and emptied by removing names relative to the folders the walk opened, so no
// path is resolved again between the question and the removal.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// A shortcut the walk found: the folder it lies in (an index into the walk's open
// folders), its name there and the file it was.
struct CRecentFile {
    std::wstring winPath;
    std::string hostPath;
    std::size_t folder = 0;
    std::string name;
    dev_t dev = 0;
    ino_t ino = 0;
};

class CRecentFolder {
public:
    CRecentFolder() = default;
    ~CRecentFolder();
    CRecentFolder(const CRecentFolder&) = delete;
    CRecentFolder& operator=(const CRecentFolder&) = delete;

    // Opens the folder a "Recent" value names.  It must lie on the Wine prefix's drive
    // C:, strictly inside a user's profile folder (C:\users\<name>\...), be reached
    // from the drive's root through real folders only, and hold none of the user's
    // other shell folders (Desktop, Start Menu, Documents ...).  False with the reason
    // in `reason`.
    bool Open(const std::wstring& recent, std::wstring& reason);
    // The folder as opened, spelled as on disk.
    const std::wstring& Path() const { return m_path; }

    // The files the mask text accepts that are shortcuts by their content, in this
    // folder and, with `bSubdirs`, in its real subfolders.  `stop` (nonzero: stop)
    // is read between entries; `countText` gets the running count.  Returns their number.
    int Collect(const std::wstring& maskText, int bSubdirs, const int* stop,
                const std::function<void(const std::wstring&)>& countText);
    const std::vector<CRecentFile>& Files() const { return m_files; }

    // Removes file `i` when its name still names the file the walk found, a regular
    // file the user may write (the journal keeps its bytes first).
    bool Remove(std::size_t i);

private:
    void Close();

    std::wstring m_path;
    std::vector<int> m_folders;            // [0] the Recent folder, then its subfolders
    std::vector<std::wstring> m_winFolders;  // each with its trailing backslash
    std::vector<std::string> m_hostFolders;
    std::vector<CRecentFile> m_files;
};
