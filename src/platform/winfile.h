#pragma once
// Whole-file and raw file access on Windows paths.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/hresult.h"

struct stat;

// Reads a whole file; a file larger than maxBytes fails with HR_INVALID_DATA.
// Returns S_OK or a failure status (HR_FILE_NOT_FOUND, E_ACCESSDENIED, ...).
HRESULT ReadWholeFile(const std::wstring& winPath, std::vector<std::uint8_t>& data,
                      std::size_t maxBytes = 64u << 20);

// Writes a file atomically: a new file beside the old one, flushed, then renamed over
// it (keeping the old file's permissions).  A failure leaves the old file as it was.
// As on Windows, a file the user may not write is not replaced (E_ACCESSDENIED), even
// where the folder would allow it; nor is anything but a regular file
// (HR_CANT_ACCESS_FILE), nor a file outside the standing CWriteFence
// (HR_STOPPED_ON_SYMLINK).
//
// Bytes equal to the file's are not written at all (the file keeps its inode and
// times).  The new file keeps the old one's owner, mode, extended attributes and ACL;
// a file with more than one name (hard links) is rewritten in place instead, so every
// name sees the change.  The file is locked for the write (see CWinFile); `held`, a
// lock the caller took when it loaded the file, stands for that lock, and the file
// must still be the one it holds.
class CWinFile;
HRESULT WriteFileAtomic(const std::wstring& winPath, const std::vector<std::uint8_t>& data,
                        const CWinFile* held = nullptr);

// Reads a whole host file (a regular file only, as OpenRegularFile).
HRESULT ReadHostFile(const std::string& hostPath, std::vector<std::uint8_t>& data,
                     std::size_t maxBytes = 64u << 20);

// Reads the whole regular file `name` of the folder open as `dirFd`, never following
// it if it is a symbolic link.
HRESULT ReadFileAt(int dirFd, const std::string& name, std::vector<std::uint8_t>& data,
                   std::size_t maxBytes = 64u << 20);

// Opens an existing host file without ever blocking on it or opening a device: only a
// regular file is opened (looked at before the open, which cannot block, and again on
// what was opened); anything else fails with HR_CANT_ACCESS_FILE.  `flags` are
// open(2)'s; the descriptor keeps O_NONBLOCK, which means nothing for a regular file.
// Returns the descriptor, or -1 with `hr` set; `st` (when given) receives what was
// opened.
int OpenRegularFile(const std::string& hostPath, int flags, HRESULT& hr, struct stat* st = nullptr);

// The identity of the file a path names (symbolic links followed): two paths with the
// same identity are the same file.  The look it takes also serves the next
// OpenRegularFile of the same path (a run asks for the identity, then loads).
//
// `listedRegular`: the folder listing showed a regular file under this name, which is
// then the look before the open.  The look is an open for reading that follows no
// symbolic link and cannot block, then one at what was opened; the descriptor itself
// is kept for the next OpenRegularFile of the path for reading, so a file a run
// checks costs the calls of reading it and no more.  A name that has turned into a
// symbolic link since the listing is looked at as any other.  ForgetFileLook closes
// a descriptor no open took.
struct CFileId {
    std::uint64_t dev = 0;
    std::uint64_t ino = 0;
    // The inode's change time (ns): another program's save frees an inode number and
    // the file system hands it to the next new file, which must not pass for the one
    // seen before.
    std::uint64_t changed = 0;
    bool operator<(const CFileId& o) const
    {
        return dev != o.dev ? dev < o.dev : ino != o.ino ? ino < o.ino : changed < o.changed;
    }
    bool operator==(const CFileId& o) const { return dev == o.dev && ino == o.ino && changed == o.changed; }
};
bool GetFileId(const std::wstring& winPath, CFileId& id, bool listedRegular = false);
void ForgetFileLook();

// While one stands, GetFileId's look at a listed file opens it relative to its folder,
// which stays open until the look moves to another folder or the last scope ends (a
// folder held open cannot be unmounted: nothing is held between runs).
class CFolderHoldScope {
public:
    CFolderHoldScope();
    ~CFolderHoldScope();
    CFolderHoldScope(const CFolderHoldScope&) = delete;
    CFolderHoldScope& operator=(const CFolderHoldScope&) = delete;
};

// Raw file with the framework's open modes.  Exclusive sharing holds the locks of
// platform/filelock.h while the file is open; opening an existing file that way
// checks, once locked, that its name still names it.  With shareWait someone else's
// lock is waited for a few seconds before it is a sharing violation.
class CWinFile {
public:
    enum : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareExclusive = 0x0010,
        shareWait = 0x4000,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeBinary = 0x8000,
    };
    CWinFile();
    ~CWinFile();
    CWinFile(const CWinFile&) = delete;
    CWinFile& operator=(const CWinFile&) = delete;

    HRESULT Open(const std::wstring& winPath, unsigned flags);
    bool IsOpen() const;
    // Bytes read, or -1 on error (status in LastError()).
    long long Read(void* buffer, std::size_t count);
    // The rest of the file; a file larger than maxBytes fails with HR_INVALID_DATA.
    HRESULT ReadAll(std::vector<std::uint8_t>& data, std::size_t maxBytes);
    bool Write(const void* buffer, std::size_t count);
    bool Seek(long long offset);      // from the beginning
    bool SeekToEnd();
    // The current position; -1 on error.
    long long Tell();
    // Cuts the file (or extends it) to `size` bytes.
    bool SetLength(long long size);
    // What the open found: a regular file (not a device, FIFO or socket).
    bool IsRegular() const { return m_bRegular; }
    // Opened for writing (modeWrite or modeReadWrite).
    bool CanWrite() const { return m_bWritable; }
    void Close();
    HRESULT LastError() const;
    const std::wstring& Path() const;
    // The open descriptor, or -1.
    int Descriptor() const { return m_fd; }

private:
    int m_fd = -1;
    bool m_bRegular = false;  // a regular file: a short read means its end
    bool m_bWritable = false;
    // An existing file opened for writing is checked against the standing write fence
    // before its first change (a run that only reads pays nothing for it).
    bool FenceAllowsChange();
    std::string m_host;
    bool m_bFenceChecked = true;
    HRESULT m_lastError = S_OK;
    std::wstring m_path;
};

// Opens an existing file that is read now and may be saved back later: locked with
// exclusive sharing, someone else's lock waited for a little (shareWait).  The file is
// opened for writing where it allows that (so that programs honouring only write locks
// keep off too), else for reading, unless `mustWrite`.
HRESULT OpenForUpdate(CWinFile& file, const std::wstring& winPath, bool mustWrite = false);

// Removes a file.  `journalled` false: a file of our own (a temporary one), which no
// journal keeps.
bool DeleteWinFile(const std::wstring& winPath, bool journalled = true);
// Temporary-file service: creates an empty unique file with the prefix in the
// temporary folder and returns its Windows path (empty on failure).
std::wstring CreateTempFileName(const std::wstring& prefix);
// Removes a folder that is empty (RemoveDirectory); false when it is not empty, not
// there or cannot go.
bool RemoveWinDirectory(const std::wstring& winPath);
