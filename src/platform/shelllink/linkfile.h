#pragma once
// The parsed form of a shell-link file.  Every structure keeps the bytes it was read
// from, so that whatever the program does not change is written back exactly as it
// was; a structure is rebuilt only when something it holds has changed.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/hresult.h"

namespace linkflags {
constexpr std::uint32_t HasLinkTargetIDList = 0x00000001;
constexpr std::uint32_t HasLinkInfo = 0x00000002;
constexpr std::uint32_t HasName = 0x00000004;
constexpr std::uint32_t HasRelativePath = 0x00000008;
constexpr std::uint32_t HasWorkingDir = 0x00000010;
constexpr std::uint32_t HasArguments = 0x00000020;
constexpr std::uint32_t HasIconLocation = 0x00000040;
constexpr std::uint32_t IsUnicode = 0x00000080;
constexpr std::uint32_t ForceNoLinkInfo = 0x00000100;
constexpr std::uint32_t HasExpString = 0x00000200;
constexpr std::uint32_t HasDarwinID = 0x00001000;
constexpr std::uint32_t RunAsUser = 0x00002000;
constexpr std::uint32_t HasExpIcon = 0x00004000;
}  // namespace linkflags

namespace linkblock {
constexpr std::uint32_t Environment = 0xA0000001;
constexpr std::uint32_t Console = 0xA0000002;
constexpr std::uint32_t Tracker = 0xA0000003;
constexpr std::uint32_t ConsoleFE = 0xA0000004;
constexpr std::uint32_t SpecialFolder = 0xA0000005;
constexpr std::uint32_t Darwin = 0xA0000006;
constexpr std::uint32_t IconEnvironment = 0xA0000007;
constexpr std::uint32_t Shim = 0xA0000008;
constexpr std::uint32_t PropertyStore = 0xA0000009;
constexpr std::uint32_t KnownFolder = 0xA000000B;
constexpr std::uint32_t VistaIDList = 0xA000000C;
}  // namespace linkblock

constexpr std::size_t kLinkHeaderSize = 0x4C;
// Links are small; anything larger than this is not one.
constexpr std::size_t kMaxLinkFileSize = 16u << 20;

struct CLinkHeader {
    std::uint32_t headerSize = kLinkHeaderSize;
    std::uint8_t clsid[16] = {};
    std::uint32_t linkFlags = 0;
    std::uint32_t fileAttributes = 0;
    std::uint64_t creationTime = 0;
    std::uint64_t accessTime = 0;
    std::uint64_t writeTime = 0;
    std::uint32_t fileSize = 0;
    std::int32_t iconIndex = 0;
    std::uint32_t showCommand = 1;
    std::uint16_t hotKey = 0;
    std::uint16_t reserved1 = 0;
    std::uint32_t reserved2 = 0;
    std::uint32_t reserved3 = 0;
};

// The StringData entries, in file order.
enum ELinkString { LS_NAME, LS_RELATIVE_PATH, LS_WORKING_DIR, LS_ARGUMENTS, LS_ICON_LOCATION, LS_COUNT };

struct CLinkString {
    bool present = false;
    std::wstring value;              // up to the first NUL
    std::vector<std::uint8_t> raw;   // count and characters as read; empty = encode `value`
};

struct CExtraBlock {
    std::uint32_t signature = 0;
    std::vector<std::uint8_t> raw;   // the whole block, size and signature included
};

struct CLinkFile {
    CLinkHeader header;
    std::vector<std::uint8_t> idList;    // the items and terminator (IDListSize bytes)
    std::vector<std::uint8_t> linkInfo;  // the whole LinkInfo structure
    CLinkString strings[LS_COUNT];
    std::vector<CExtraBlock> blocks;
    std::vector<std::uint8_t> tail;      // terminal block and whatever follows it
    bool damagedExtraData = false;       // the last block was cut short and dropped

    // A link with nothing in it yet: the header of a new link, Unicode strings.
    static CLinkFile NewLink();
    // Makes this object what NewLink gives, keeping the memory its buffers hold.
    void Reset();

    // S_OK, or E_FAIL for input that is not a shell link or whose structures before
    // the extra data are damaged.  Damage inside the extra data keeps the intact blocks.
    // Whatever the object held before is replaced (on failure, partly: callers then
    // start again from NewLink or Reset); its buffers are reused where they fit.
    HRESULT Parse(const std::uint8_t* data, std::size_t size);
    // Fails (E_INVALIDARG) only when a string no longer fits its 16-bit count.
    HRESULT Serialize(std::vector<std::uint8_t>& out) const;

    bool Has(std::uint32_t flag) const { return (header.linkFlags & flag) != 0; }
    void SetFlag(std::uint32_t flag, bool on);

    const CExtraBlock* FindBlock(std::uint32_t signature) const;
    // Replaces the block of that signature where it stands, or adds it in the order
    // the shell writes blocks.
    void PutBlock(std::uint32_t signature, std::vector<std::uint8_t> raw);
    bool RemoveBlock(std::uint32_t signature);

    // Sets a string (empty removes it).  Returns false when the value was the same.
    bool SetString(ELinkString which, const std::wstring& value);
};

// The class identifier every shell link carries: {00021401-0000-0000-C000-000000000046}.
extern const std::uint8_t kShellLinkClsid[16];

// The 16-bit count a string would be written with in this file's encoding, or
// E_INVALIDARG when it does not fit.
HRESULT CheckStringLength(const std::wstring& value, bool unicode);
