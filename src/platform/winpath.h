#pragma once
// The Windows path namespace over POSIX.  Every path the program handles is a Windows
// path (drive letter or UNC, backslashes, compared without regard to case).  A drive
// table maps letters to host folders and a share table maps \\server\share to host
// folders; an unmapped drive or share does not exist.
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class IProfileStore;

class CPathNamespace {
public:
    // The process-wide namespace the whole program uses.
    static CPathNamespace& Get();

    // Drive table defaults: Z: is the host root; the drives of a Wine prefix
    // ($WINEPREFIX or ~/.wine, its dosdevices) when one exists; /mnt/<letter> folders;
    // CIFS/SMB mounts from /proc/self/mountinfo as shares.
    void ResetToDefaults();
    // What ResetToDefaults maps, without mapping it: letter (upper case) -> host
    // folder, and the shares as "\\server\share" -> host folder.
    struct CDefaultTables {
        std::map<wchar_t, std::string> drives;
        std::vector<std::pair<std::wstring, std::string>> shares;
    };
    static CDefaultTables DefaultTables();
    void Clear();  // no drives, no shares (tests build their own tables)

    void MapDrive(wchar_t letter, const std::string& hostDir);
    void UnmapDrive(wchar_t letter);
    // `unc` is "\\server\share" (any case); `hostDir` an absolute host folder.
    void MapShare(const std::wstring& unc, const std::string& hostDir);
    void UnmapShare(const std::wstring& unc);

    // Letter (upper case) -> host folder.
    std::map<wchar_t, std::string> Drives() const;
    // Upper-cased "\\SERVER\SHARE" -> host folder.
    std::map<std::wstring, std::string> Shares() const;
    // The same, each share spelled as it was mapped.
    std::vector<std::pair<std::wstring, std::string>> ShareEntries() const;
    bool IsDriveMapped(wchar_t letter) const;
    // A drive whose host folder lies on a local disk file system (the "fixed" drives).
    bool IsFixedDrive(wchar_t letter) const;
    // "\\server\share" names of the share table for one server (any case).
    std::vector<std::wstring> SharesOfServer(const std::wstring& server) const;

    // Persistence of the tables in the profile (section "Drives" and "Shares").
    void LoadFrom(IProfileStore& profile);
    void SaveTo(IProfileStore& profile) const;

    // A path typed in host form ("/home/ann/Links") becomes "Z:\home\ann\Links";
    // anything else comes back unchanged.
    std::wstring AcceptTyped(const std::wstring& typed) const;
    // Host path -> Windows path (through the longest matching drive or share, else Z:).
    std::wstring FromHost(const std::string& hostPath) const;

    // Windows path -> host path of an existing object, each component matched without
    // regard to case.  False when the drive or share is unmapped or a component is
    // missing.
    bool Resolve(const std::wstring& winPath, std::string& hostPath) const;
    // What the watched folder listings already know of a path, without a system call:
    // 1 it exists (isDir tells its kind), 0 it does not, -1 they cannot tell.
    int LookUpKnown(const std::wstring& winPath, bool& isDir) const;
    // The host path the Windows path names when every component is spelled as on
    // disk, without looking at the file system.  False only for an unmapped drive or
    // share.  Callers try it first and fall back to Resolve when it names nothing:
    // the common case then costs no lookup of its own.  `hostPath` is undefined after
    // false.
    bool Translate(const std::wstring& winPath, std::string& hostPath) const;
    // Like Resolve for the parent folder; the last component is kept as written when
    // no entry of that name exists (for creating files).  False when the parent is
    // missing.
    bool ResolveForCreate(const std::wstring& winPath, std::string& hostPath) const;

    // Folders looked up repeatedly are listed once and watched for changes.  Reading
    // the change reports costs a system call of its own; within `window` of the last
    // read, the listings are trusted without one.  A long run over many shortcuts sets
    // a few milliseconds (a change is then seen that much later, as if it had come
    // that much later); the default 0 reads the reports before every answer.
    void SetTrustWindow(std::chrono::microseconds window);

    // Forget cached folder listings (after the program itself creates or renames
    // entries; the cache also notices a changed folder modification time).
    void InvalidateCache() const;
    // Forgets one host folder's cached listing (after creating or renaming in it).
    void InvalidateHostFolder(const std::string& hostDir) const;

    // True when the path names a drive or share root ("C:", "C:\", "\\srv\share\"),
    // after "." and ".." are applied; no file-system access.
    bool IsRootPath(const std::wstring& winPath) const;
    // The path of an existing object spelled as the file system spells each
    // component (drive letter upper case, "." and ".." applied); false when missing.
    bool Canonicalize(const std::wstring& winPath, std::wstring& canonical) const;

private:
    CPathNamespace();
    struct Impl;
    Impl* m_impl;
};

// Splits helpers that work on Windows path text only (no file-system access).
namespace winpath {
bool IsUnc(const std::wstring& p);                 // begins with two backslashes
bool HasDriveLetter(const std::wstring& p);        // "X:" prefix
std::wstring DirectoryOf(const std::wstring& p);   // up to and including the last backslash
std::wstring FileNameOf(const std::wstring& p);    // after the last backslash
std::wstring AddBackslash(const std::wstring& p);  // appends one unless present
}
