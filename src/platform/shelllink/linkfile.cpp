/*
 * Reads and writes the binary link file held in CLinkFile: header, optional ID list and LinkInfo,
 * the counted strings, the extra-data blocks and the bytes after them. Parse fills the object from
 * a buffer, and Serialize writes the parts back in the same order. A string that still holds its
 * raw bytes is copied unchanged, so an unedited link keeps its strings byte for byte. SetString,
 * PutBlock and RemoveBlock edit the parts and keep the header flags and terminal in step with what
 * Serialize writes.
 */
#include "platform/shelllink/linkfile.h"

#include <algorithm>
#include <cstring>

#include "platform/shelllink/idlist.h"
#include "platform/shelllink/linkansi.h"
#include "platform/shelllink/linkbytes.h"
#include "platform/shelllink/linkinfo.h"
#include "platform/shelllink/shelllink.h"
#include "platform/wstrings.h"

using namespace linkbytes;

const std::uint8_t kShellLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

bool HasShellLinkSignature(const std::uint8_t* data, std::size_t size)
{
    // The header size is matched only as a single low byte followed by three zero bytes.
    return size >= 4 + sizeof kShellLinkClsid && data[0] == kLinkHeaderSize && data[1] == 0 && data[2] == 0 &&
           data[3] == 0 && std::memcmp(data + 4, kShellLinkClsid, sizeof kShellLinkClsid) == 0;
}

namespace {

// Indexed by ELinkString. Parse and Serialize both walk it in this order, which is the order of
// the strings in the file.
constexpr std::uint32_t kStringFlags[LS_COUNT] = {
    linkflags::HasName, linkflags::HasRelativePath, linkflags::HasWorkingDir,
    linkflags::HasArguments, linkflags::HasIconLocation,
};

// The order in which the shell writes its blocks; a block added by the program goes
// where the shell would have put it.
int BlockRank(std::uint32_t signature)
{
    static const std::uint32_t order[] = {
        linkblock::Console, linkblock::ConsoleFE, linkblock::Darwin, linkblock::Environment,
        linkblock::IconEnvironment, linkblock::KnownFolder, linkblock::PropertyStore,
        linkblock::Shim, linkblock::SpecialFolder, linkblock::Tracker, linkblock::VistaIDList,
    };
    // Signatures not listed share the last rank, so PutBlock appends them after all known blocks.
    for (int i = 0; i < static_cast<int>(std::size(order)); ++i)
        if (order[i] == signature)
            return i;
    return static_cast<int>(std::size(order));
}

// The count is in UTF-16 units for Unicode and in bytes for ANSI, with no terminator. The cast
// truncates, so Serialize checks with CheckStringLength first.
std::vector<std::uint8_t> EncodeString(const std::wstring& value, bool unicode)
{
    std::vector<std::uint8_t> out;
    if (unicode) {
        std::vector<std::uint8_t> units = WideToUtf16Le(value);
        Put16(out, static_cast<std::uint16_t>(units.size() / 2));
        PutBytes(out, units);
    } else {
        std::string bytes = LinkWideToAnsi(value);
        Put16(out, static_cast<std::uint16_t>(bytes.size()));
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

}  // namespace

HRESULT CheckStringLength(const std::wstring& value, bool unicode)
{
    // The count must fit the 16-bit length field that EncodeString writes.
    std::size_t count = unicode ? WideToUtf16Le(value).size() / 2 : LinkWideToAnsi(value).size();
    return count > 0xFFFF ? E_INVALIDARG : S_OK;
}

CLinkFile CLinkFile::NewLink()
{
    CLinkFile f;
    std::memcpy(f.header.clsid, kShellLinkClsid, 16);
    f.header.linkFlags = linkflags::IsUnicode;
    f.header.showCommand = 1;
    // Four zero bytes form the terminal block that ends the extra data.
    f.tail = {0, 0, 0, 0};
    return f;
}

void CLinkFile::Reset()
{
    // Same as NewLink, except that the cleared containers are reused in place.
    header = CLinkHeader{};
    std::memcpy(header.clsid, kShellLinkClsid, 16);
    header.linkFlags = linkflags::IsUnicode;
    header.showCommand = 1;
    idList.clear();
    linkInfo.clear();
    for (CLinkString& s : strings) {
        s.present = false;
        s.value.clear();
        s.raw.clear();
    }
    blocks.clear();
    tail.assign({0, 0, 0, 0});
    damagedExtraData = false;
}

void CLinkFile::SetFlag(std::uint32_t flag, bool on)
{
    if (on)
        header.linkFlags |= flag;
    else
        header.linkFlags &= ~flag;
}

HRESULT CLinkFile::Parse(const std::uint8_t* data, std::size_t size)
{
    CByteView in(data, size);
    // Size is checked first, because the header fields below are read at fixed offsets without
    // bounds checks.
    if (!data || size < kLinkHeaderSize || size > kMaxLinkFileSize)
        return E_FAIL;
    idList.clear();
    linkInfo.clear();
    for (CLinkString& s : strings) {
        s.present = false;
        s.value.clear();
        s.raw.clear();
    }
    // The blocks of the link loaded before are filled again rather than freed: a
    // run loads thousands of links into one object.  Whatever this parse does not
    // fill is dropped when it returns, however it returns.
    std::size_t usedBlocks = 0;
    struct CDropUnused {
        std::vector<CExtraBlock>& blocks;
        const std::size_t& used;
        ~CDropUnused() { blocks.resize(used); }
    } dropUnused{blocks, usedBlocks};
    tail.clear();
    damagedExtraData = false;
    const std::uint8_t* p = data;
    header.headerSize = U32(p);
    if (header.headerSize != kLinkHeaderSize || std::memcmp(p + 4, kShellLinkClsid, 16) != 0)
        return E_FAIL;
    std::memcpy(header.clsid, p + 4, 16);
    header.linkFlags = U32(p + 20);
    header.fileAttributes = U32(p + 24);
    header.creationTime = U64(p + 28);
    header.accessTime = U64(p + 36);
    header.writeTime = U64(p + 44);
    header.fileSize = U32(p + 52);
    header.iconIndex = static_cast<std::int32_t>(U32(p + 56));
    header.showCommand = U32(p + 60);
    header.hotKey = U16(p + 64);
    header.reserved1 = U16(p + 66);
    header.reserved2 = U32(p + 68);
    header.reserved3 = U32(p + 72);
    std::size_t pos = kLinkHeaderSize;

    if (Has(linkflags::HasLinkTargetIDList)) {
        std::uint16_t idSize = 0;
        // The list's size field precedes it and is not counted. IsWholeIdList then requires the
        // terminator to lie inside idSize.
        if (!in.Get16(pos, idSize) || !in.Has(pos + 2, idSize))
            return E_FAIL;
        idList.assign(data + pos + 2, data + pos + 2 + idSize);
        if (!IsWholeIdList(idList.data(), idList.size()))
            return E_FAIL;
        pos += 2 + idSize;
    }

    if (Has(linkflags::HasLinkInfo)) {
        std::uint32_t infoSize = 0;
        // LinkInfo's size counts its own 4-byte field. With ForceNoLinkInfo set the bytes are kept
        // without being checked.
        if (!in.Get32(pos, infoSize) || infoSize < 4 || !in.Has(pos, infoSize))
            return E_FAIL;
        linkInfo.assign(data + pos, data + pos + infoSize);
        if (!Has(linkflags::ForceNoLinkInfo) && !IsWholeLinkInfo(linkInfo))
            return E_FAIL;
        pos += infoSize;
    }

    const bool unicode = Has(linkflags::IsUnicode);
    for (int i = 0; i < LS_COUNT; ++i) {
        if (!Has(kStringFlags[i]))
            continue;
        std::uint16_t count = 0;
        if (!in.Get16(pos, count))
            return E_FAIL;
        // The count is in characters, so Unicode text takes 2 bytes per count.
        std::size_t bytes = unicode ? 2u * count : count;
        if (!in.Has(pos + 2, bytes))
            return E_FAIL;
        CLinkString& s = strings[i];
        s.present = true;
        // raw keeps the count field too, so Serialize can write it back unchanged.
        s.raw.assign(data + pos, data + pos + 2 + bytes);
        // Some writers count a terminating NUL; the value ends at the first one.
        if (unicode)
            AssignUtf16Le(s.value, data + pos + 2, count);
        else
            LinkAssignAnsi(s.value, std::string_view(reinterpret_cast<const char*>(data + pos + 2), bytes));
        if (const std::size_t nul = s.value.find(L'\0'); nul != std::wstring::npos)
            s.value.resize(nul);
        pos += 2 + bytes;
    }

    // Extra data: blocks up to the terminal block.  Damage here keeps what is intact.
    while (pos < size) {
        std::uint32_t blockSize = 0;
        if (!in.Get32(pos, blockSize)) {
            // Fewer than 4 bytes remain.
            tail.assign(data + pos, data + size);  // a short terminal, kept as it was
            return S_OK;
        }
        // A size under 4 is the terminal block. It and anything after it are kept as the tail.
        if (blockSize < 4) {
            tail.assign(data + pos, data + size);
            return S_OK;
        }
        std::uint32_t signature = 0;
        // A block of 4 to 7 bytes, or one running past the data, marks the extra data damaged.
        // Earlier blocks are kept, and the tail becomes a standard terminal.
        if (blockSize < 8 || !in.Has(pos, blockSize) || !in.Get32(pos + 4, signature)) {
            damagedExtraData = true;
            tail.assign({0, 0, 0, 0});
            return S_OK;
        }
        // Existing entries are overwritten so that their buffers are reused.
        if (usedBlocks < blocks.size()) {
            blocks[usedBlocks].signature = signature;
            blocks[usedBlocks].raw.assign(data + pos, data + pos + blockSize);
        } else {
            blocks.push_back({signature, in.Copy(pos, blockSize)});
        }
        ++usedBlocks;
        pos += blockSize;
    }
    // Data ending exactly after a block leaves the tail empty, so Serialize writes no terminal.
    return S_OK;
}

HRESULT CLinkFile::Serialize(std::vector<std::uint8_t>& out) const
{
    // out is cleared first. On E_INVALIDARG it holds a partial write.
    out.clear();
    Put32(out, header.headerSize);
    out.insert(out.end(), header.clsid, header.clsid + 16);
    Put32(out, header.linkFlags);
    Put32(out, header.fileAttributes);
    Put64(out, header.creationTime);
    Put64(out, header.accessTime);
    Put64(out, header.writeTime);
    Put32(out, header.fileSize);
    Put32(out, static_cast<std::uint32_t>(header.iconIndex));
    Put32(out, header.showCommand);
    Put16(out, header.hotKey);
    Put16(out, header.reserved1);
    Put32(out, header.reserved2);
    Put32(out, header.reserved3);

    if (Has(linkflags::HasLinkTargetIDList)) {
        if (idList.size() > 0xFFFF)
            return E_INVALIDARG;
        Put16(out, static_cast<std::uint16_t>(idList.size()));
        PutBytes(out, idList);
    }
    if (Has(linkflags::HasLinkInfo))
        PutBytes(out, linkInfo);

    const bool unicode = Has(linkflags::IsUnicode);
    for (int i = 0; i < LS_COUNT; ++i) {
        if (!Has(kStringFlags[i]))
            continue;
        const CLinkString& s = strings[i];
        // raw is cleared whenever the value or the Unicode flag changes, so stale bytes are not
        // written.
        if (!s.raw.empty()) {
            PutBytes(out, s.raw);
            continue;
        }
        if (FAILED(CheckStringLength(s.value, unicode)))
            return E_INVALIDARG;
        PutBytes(out, EncodeString(s.value, unicode));
    }
    for (const CExtraBlock& b : blocks)
        PutBytes(out, b.raw);
    PutBytes(out, tail);
    return S_OK;
}

const CExtraBlock* CLinkFile::FindBlock(std::uint32_t signature) const
{
    // Only the first block with the signature is returned.
    for (const CExtraBlock& b : blocks)
        if (b.signature == signature)
            return &b;
    return nullptr;
}

void CLinkFile::PutBlock(std::uint32_t signature, std::vector<std::uint8_t> raw)
{
    // An existing block keeps its position and gets the new bytes.
    for (CExtraBlock& b : blocks) {
        if (b.signature == signature) {
            b.raw = std::move(raw);
            return;
        }
    }
    // A new block goes before the first block of higher rank. Environment (rank 3) lands between
    // Console (0) and Tracker (9).
    auto at = std::find_if(blocks.begin(), blocks.end(), [signature](const CExtraBlock& b) {
        return BlockRank(b.signature) > BlockRank(signature);
    });
    blocks.insert(at, CExtraBlock{signature, std::move(raw)});
    // A link parsed without a terminal would otherwise end on the new block.
    if (tail.empty())
        tail = {0, 0, 0, 0};
}

bool CLinkFile::RemoveBlock(std::uint32_t signature)
{
    auto old = blocks.size();
    // Removes every block with the signature and reports whether any were removed.
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(),
                                [signature](const CExtraBlock& b) { return b.signature == signature; }),
                 blocks.end());
    return blocks.size() != old;
}

bool CLinkFile::SetString(ELinkString which, const std::wstring& value)
{
    CLinkString& s = strings[which];
    // An empty value means the string is absent. The return is false when nothing changes.
    const bool present = !value.empty();
    if (s.present == present && s.value == value)
        return false;
    if (present && !Has(linkflags::IsUnicode) && !LinkFitsAnsi(value)) {
        // The ANSI code page cannot hold the new text: the whole link becomes Unicode,
        // so no other string loses characters either.
        SetFlag(linkflags::IsUnicode, true);
        for (CLinkString& other : strings)
            other.raw.clear();
    }
    s.present = present;
    s.value = present ? value : std::wstring();
    s.raw.clear();
    SetFlag(kStringFlags[which], present);
    return true;
}
