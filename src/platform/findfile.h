#pragma once
// A directory listing with the contract of the system's find-first/find-next calls,
// over the Windows path namespace.  The pattern is a Windows path whose last
// component may hold "*" and "?" (matched as the system matches them); listing a
// folder with "dir\*" also returns "." and ".." except at a drive or share root.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/hresult.h"

constexpr std::uint32_t FILE_ATTRIBUTE_READONLY_ = 0x01;
constexpr std::uint32_t FILE_ATTRIBUTE_HIDDEN_ = 0x02;
constexpr std::uint32_t FILE_ATTRIBUTE_SYSTEM_ = 0x04;
constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY_ = 0x10;
constexpr std::uint32_t FILE_ATTRIBUTE_ARCHIVE_ = 0x20;
constexpr std::uint32_t FILE_ATTRIBUTE_NORMAL_ = 0x80;
constexpr std::uint32_t FILE_ATTRIBUTE_REPARSE_POINT_ = 0x400;

struct CFindData {
    std::wstring name;            // entry name as stored on disk
    std::uint32_t attributes = 0; // FILE_ATTRIBUTE_* bits
    std::int64_t size = 0;        // bytes
    std::int64_t lastWrite = 0;   // Windows FILETIME: 100 ns since 1601-01-01 UTC
    std::int64_t creation = 0;
    std::int64_t lastAccess = 0;
};

class CFindFile {
public:
    CFindFile();
    ~CFindFile();
    CFindFile(const CFindFile&) = delete;
    CFindFile& operator=(const CFindFile&) = delete;

    // Names and the directory attribute only, as the system's "basic" information
    // level: no size or times, and no extra call per entry where the listing already
    // tells an entry's kind.  Set before First.
    void SetBasicInfo(bool basic);

    // False when nothing matches or the folder cannot be listed.
    bool First(const std::wstring& pattern, CFindData& out);
    bool Next(CFindData& out);
    void Close();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Whether a path holds the directory search's wildcards ("*" or "?"): such a path is a
// pattern for the search, never a name to open.
bool HasWildcards(std::wstring_view path);

// Why a folder cannot be listed: S_OK when it can; HR_INVALID_DRIVE for an unmapped
// drive, HR_BAD_NETPATH for an unknown server or share, HR_FILENAME_EXCED_RANGE for a
// path longer than the host allows, HR_PATH_NOT_FOUND for a missing folder,
// E_ACCESSDENIED for one the user may not read.
HRESULT FolderListingStatus(const std::wstring& winDir);

// Guards a recursive walk: refuses folders on pseudo file systems (/proc, /sys,
// /dev, ...) and folders already entered during this walk (a directory symlink
// loop), so a walk always ends.
class CWalkGuard {
public:
    CWalkGuard();
    ~CWalkGuard();
    // True when the walk may enter `winDir`; remembers it.
    bool Enter(const std::wstring& winDir);
    void Reset();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
