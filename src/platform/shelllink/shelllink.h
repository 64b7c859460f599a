#pragma once
// Stand-in for the shell's link object (IShellLinkW + IPersistFile + IExtractIconW):
// our own codec of the [MS-SHLLINK] format.  Same operations, same status codes
// (negative = failure).  Strings are never cut at 260 characters.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/hresult.h"
#include "platform/storagemode.h"

// Whether `data` begins as every shell link does: header size 0x4C, then the link
// class id (20 bytes).  What follows may still be damaged.
bool HasShellLinkSignature(const std::uint8_t* data, std::size_t size);
constexpr std::uint32_t SLGP_SHORTPATH_ = 0x1;
constexpr std::uint32_t SLGP_UNCPRIORITY_ = 0x2;
constexpr std::uint32_t SLGP_RAWPATH_ = 0x4;
constexpr std::uint32_t SLR_NO_UI_ = 0x1;
constexpr std::uint32_t SLR_ANY_MATCH_ = 0x2;
constexpr std::uint32_t GIL_OPENICON_ = 0x1;

struct CLinkFile;  // the parsed file (shelllink/linkfile.h)
class CWinFile;

// What --info and the tests want to see of a loaded link, beyond the seven properties.
struct CLinkDetails {
    std::wstring localPath;      // LinkInfo local base path + common path suffix
    std::wstring networkPath;    // LinkInfo net name + common path suffix
    std::wstring idListPath;     // path decoded from the ID list
    std::wstring relativePath;   // StringData relative path
    std::wstring envTarget;      // environment block target (unexpanded)
    std::uint32_t linkFlags = 0; // header LinkFlags
    std::uint32_t fileAttributes = 0;
    std::int64_t fileSize = 0;   // header FileSize
    std::int64_t writeTime = 0;  // header times, FILETIME
    std::vector<std::uint32_t> blockSignatures;  // ExtraData, in file order
};

class CShellLink {
public:
    CShellLink();
    ~CShellLink();
    CShellLink(const CShellLink&) = delete;
    CShellLink& operator=(const CShellLink&) = delete;

    // Makes the object what a new one is (an empty link, no file), keeping the memory
    // it holds for the next load.
    void Clear();

    // IPersistFile.  A load with exclusive sharing (STGM_READ_EXCLUSIVE_,
    // STGM_READWRITE_EXCLUSIVE_) keeps the file locked until it is saved back, loaded
    // again, cleared or released, so no other writer changes it in between; a load in
    // plain read mode takes no lock.  Whatever the object held before is replaced, as
    // if it had been cleared first (a failed load leaves an empty link).
    HRESULT Load(const std::wstring& path, std::uint32_t mode);
    HRESULT Save(const std::wstring& path, bool remember);
    // Lets go of the lock an exclusive load took.
    void ReleaseLock();
    // Load from bytes already in memory (fuzzing, tests).
    HRESULT LoadFromBytes(const std::uint8_t* data, std::size_t size);
    std::vector<std::uint8_t> SaveToBytes() const;

    // IShellLinkW getters: the text of the property; failure leaves `out` empty.
    HRESULT GetPath(std::wstring& out, std::uint32_t flags) const;
    HRESULT GetWorkingDirectory(std::wstring& out) const;
    HRESULT GetDescription(std::wstring& out) const;
    HRESULT GetArguments(std::wstring& out) const;
    HRESULT GetIconLocation(std::wstring& out, int& index) const;
    HRESULT GetHotkey(std::uint16_t& hotkey) const;
    HRESULT GetShowCmd(int& showCmd) const;

    // Setters change only what they name; Save keeps everything else of the file.
    HRESULT SetPath(const std::wstring& target);
    HRESULT SetWorkingDirectory(const std::wstring& dir);
    HRESULT SetDescription(const std::wstring& text);
    HRESULT SetArguments(const std::wstring& args);
    HRESULT SetIconLocation(const std::wstring& path, int index);
    HRESULT SetHotkey(std::uint16_t hotkey);
    HRESULT SetShowCmd(int showCmd);

    // SLR_ANY_MATCH: keep an existing target, else find it (other recorded locations,
    // then a bounded search near the last known location).  Success leaves the found
    // target in the object.
    HRESULT Resolve(std::uint32_t flags);

    // IExtractIconW::GetIconLocation: where the shell would take this link's icon from.
    // 0 (S_OK) = usable location; S_FALSE / failure = none.
    HRESULT GetIconLocationForExtract(std::uint32_t flags, std::wstring& location,
                                      int& index) const;

    CLinkDetails Details() const;

private:
    // A setter that could not store its value makes the following Save fail with the
    // same status, so that a caller who ignores setter results never has a save
    // reported as done when the file would not hold what it asked for.
    enum { kSetPath, kSetWorkDir, kSetDescription, kSetArguments, kSetIcon, kSetCount };
    HRESULT SetText(int which, int slot, const std::wstring& value);
    HRESULT Remember(int slot, HRESULT hr);
    HRESULT PendingFailure() const;
    // The target path as GetPath gives it, worked out once per loaded link: a check
    // asks for it again for the icon.  Forgotten by every load and every change.
    const std::wstring& TargetPath(std::uint32_t flags) const;
    struct CTargetMemo {
        std::wstring path;
        std::uint32_t flags = 0;
        bool valid = false;
    };
    mutable CTargetMemo m_targetMemo;

    // The link as parsed.  An object loaded again and again (one per file of a run)
    // keeps the memory of its buffers from one file to the next.
    std::unique_ptr<CLinkFile> m_file;
    std::vector<std::uint8_t> m_bytes;  // the file as last read
    std::wstring m_path;
    std::unique_ptr<CWinFile> m_lock;  // the file an exclusive load holds, else null
    HRESULT m_hrPending[kSetCount] = {};
};
