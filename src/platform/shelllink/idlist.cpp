/*
 * Decodes a link's target ID list into a path and builds a new list from a drive or UNC path.
 * Decoding checks the whole chain with IsWholeIdList, then walks it item by item. GUID roots must
 * be one of the three below and add nothing to the path, a volume item sets the drive, file
 * entries are joined onto it, and a network location starting with two backslashes replaces it.
 * Building writes the matching chain: a root, then a volume or network items, then one file entry
 * per component, each carrying the extension block that FileEntryName later reads back for the
 * long name.
 */
#include "platform/shelllink/idlist.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <ctime>

#include "platform/shelllink/linkansi.h"
#include "platform/shelllink/linkbytes.h"
#include "platform/shelllink/linkinfo.h"
#include "platform/wstrings.h"

using namespace linkbytes;

namespace {

// {20D04FE0-3AEA-1069-A2D8-08002B30309D} My Computer
const std::uint8_t kMyComputer[16] = {0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, 0x69, 0x10,
                                      0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};
// {208D2C60-3AEA-1069-A2D7-08002B30309D} My Network Places
const std::uint8_t kNetworkPlaces[16] = {0x60, 0x2C, 0x8D, 0x20, 0xEA, 0x3A, 0x69, 0x10,
                                         0xA2, 0xD7, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};
// {F02C1A0D-BE21-4350-88B0-7367FC96EF3C} Network (Vista and later)
const std::uint8_t kNetwork[16] = {0x0D, 0x1A, 0x2C, 0xF0, 0x21, 0xBE, 0x50, 0x43,
                                   0x88, 0xB0, 0x73, 0x67, 0xFC, 0x96, 0xEF, 0x3C};

// Sort index bytes that PutGuidRoot writes after type 0x1F; decoding never reads them.
constexpr std::uint8_t kSortMyComputer = 0x50;
constexpr std::uint8_t kSortNetwork = 0x58;
constexpr std::uint32_t kFileEntryExtension = 0xBEEF0004;
// The 2-byte size, type, a zero byte, the 4-byte file size, the 4-byte FAT time and the 2-byte
// attributes come to 14 bytes before the primary name.
constexpr std::size_t kFileEntryNameOffset = 14;

// Where the long name starts inside a 0xbeef0004 block of each version.
std::size_t LongNameOffset(std::uint16_t version)
{
    // Version 3, the one PutFileEntry writes, gives 20: size, version and signature take 8 bytes,
    // the two FAT times 8 more, then two 16-bit fields. Versions below 3 give 0, which LongNameAt
    // reads as no long name.
    if (version >= 9) return 46;
    if (version >= 8) return 42;
    if (version >= 7) return 38;
    if (version >= 3) return 20;
    return 0;
}

// Every field read is bounds-checked, and the block must be at least 8 bytes and lie wholly inside
// the item. The name is read from a view limited to the block, so a name with no NUL before the
// block ends fails. An empty name also fails, which lets FileEntryName try further offsets or fall
// back.
bool LongNameAt(const CByteView& item, std::size_t extOffset, std::wstring& name)
{
    std::uint16_t extSize = 0, version = 0;
    std::uint32_t signature = 0;
    if (!item.Get16(extOffset, extSize) || !item.Get16(extOffset + 2, version) ||
        !item.Get32(extOffset + 4, signature) || signature != kFileEntryExtension)
        return false;
    if (extSize < 8 || !item.Has(extOffset, extSize))
        return false;
    std::size_t at = LongNameOffset(version);
    if (at == 0)
        return false;
    CByteView ext = item.Sub(extOffset, extSize);
    return ext.WString(at, name) && !name.empty();
}

// Bit 0x04 of the type byte selects a UTF-16 primary name over an ANSI one. A failed Get8 leaves
// type at 0, which means ANSI.
bool FileEntryName(const CByteView& item, std::wstring& name)
{
    std::uint8_t type = 0;
    item.Get8(2, type);
    std::size_t afterName = 0;
    std::wstring primary;
    if (type & 0x04) {
        if (!item.WString(kFileEntryNameOffset, primary))
            return false;
        // afterName is the first byte past the name and its NUL. For "abc" it is 14 + 2 * (3 + 1)
        // = 22.
        afterName = kFileEntryNameOffset + 2 * (WideToUtf16Le(primary).size() / 2 + 1);
    } else {
        std::string ansi;
        if (!item.CString(kFileEntryNameOffset, ansi))
            return false;
        primary = LinkAnsiToWide(ansi);
        afterName = kFileEntryNameOffset + ansi.size() + 1;
        // The offset is rounded up to even, as PutFileEntry pads it. "AB" ends at 17 and becomes
        // 18, while "ABC" ends at 18 and stays there.
        afterName += afterName & 1;
    }
    // The item's last two bytes point at its first extension block; when they do not,
    // look for the block itself.
    std::uint16_t versionOffset = 0;
    // Offsets below afterName would point into the primary name, so they are not tried.
    if (item.Size() >= 2 && item.Get16(item.Size() - 2, versionOffset) && versionOffset >= afterName &&
        LongNameAt(item, versionOffset, name))
        return true;
    // The scan steps by 2 and needs room for the 8-byte block header. LongNameAt checks the
    // signature of each candidate.
    for (std::size_t at = afterName; at + 8 <= item.Size(); at += 2) {
        if (LongNameAt(item, at, name))
            return true;
    }
    // With no usable block the primary name is used, and an empty one fails the item.
    name = primary;
    return !name.empty();
}

// The location starts at byte 5, after the size, the type and the two bytes that PutNetworkItem
// writes. A location with no NUL gives an empty string.
std::wstring NetworkLocation(const CByteView& item)
{
    std::string location;
    if (!item.CString(5, location))
        return {};
    return LinkAnsiToWide(location);
}

// 20 bytes in all: size, type 0x1F, the sort index and 16 GUID bytes. This is the length that
// DecodeIdListPath requires through Has(4, 16).
void PutGuidRoot(std::vector<std::uint8_t>& out, std::uint8_t sortIndex, const std::uint8_t* guid)
{
    Put16(out, 20);
    Put8(out, 0x1F);
    Put8(out, sortIndex);
    out.insert(out.end(), guid, guid + 16);
}

// Always 25 bytes. The drive string's NUL comes from the zero padding, which DecodeIdListPath
// needs in order to read it as a C string. Type 0x2F passes its 0x20 and 0x01 tests.
bool PutVolume(std::vector<std::uint8_t>& out, wchar_t drive)
{
    std::vector<std::uint8_t> item;
    Put16(item, 25);
    Put8(item, 0x2F);
    Put8(item, static_cast<std::uint8_t>(UpperChar(drive)));
    Put8(item, ':');
    Put8(item, '\\');
    item.resize(25, 0);
    PutBytes(out, item);
    return true;
}

// The size is written as 0 and patched at the end. The item fails only when the encoded location
// pushes it past 0xFFFF bytes.
bool PutNetworkItem(std::vector<std::uint8_t>& out, std::uint8_t type, const std::wstring& location)
{
    std::vector<std::uint8_t> item;
    Put16(item, 0);
    Put8(item, type);
    Put8(item, 0x01);
    Put8(item, 0x80);  // a description follows
    PutCString(item, LinkWideToAnsi(location));
    PutCString(item, "Microsoft Network");
    Put16(item, 0);
    if (item.size() > 0xFFFF)
        return false;
    Set16(item, 0, static_cast<std::uint16_t>(item.size()));
    PutBytes(out, item);
    return true;
}

// A file's size is capped at 0xFFFFFFFF and a directory's is 0. When the path does not exist, the
// attributes fall back to 0x10 for a directory and 0 otherwise. The short name is padded to an
// even length so that the extension block starts on an even offset.
bool PutFileEntry(std::vector<std::uint8_t>& out, const std::wstring& name, bool directory,
                  const CIdItemInfo& info)
{
    std::vector<std::uint8_t> item;
    Put16(item, 0);
    Put8(item, directory ? 0x31 : 0x32);
    Put8(item, 0);
    Put32(item, directory ? 0 : static_cast<std::uint32_t>(info.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : info.size));
    Put32(item, FileTimeToFat(info.lastWrite));
    std::uint32_t attributes = info.exists ? info.attributes : (directory ? 0x10u : 0u);
    Put16(item, static_cast<std::uint16_t>(attributes));
    PutCString(item, ShortNameFor(name));
    if (item.size() & 1)
        Put8(item, 0);
    // A Windows XP style extension block: times and the long name.
    const std::size_t ext = item.size();
    Put16(item, 0);
    Put16(item, 3);
    Put32(item, kFileEntryExtension);
    Put32(item, FileTimeToFat(info.creation));
    Put32(item, FileTimeToFat(info.lastAccess));
    Put16(item, 0x14);
    Put16(item, 0);  // no localized name
    PutWString(item, name);
    // The extension block's offset ends the item. FileEntryName reads it from the last two bytes.
    Put16(item, static_cast<std::uint16_t>(ext));
    if (item.size() > 0xFFFF)
        return false;
    // Both sizes are patched only after the length check, so no truncated size is written. The
    // extension size includes the trailing offset field.
    Set16(item, ext, static_cast<std::uint16_t>(item.size() - ext));
    Set16(item, 0, static_cast<std::uint16_t>(item.size()));
    PutBytes(out, item);
    return true;
}


bool IsShortChar(wchar_t c)
{
    if ((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9'))
        return true;
    // c != 0 is needed because wcschr would match the terminator of its own string.
    return c != 0 && std::wcschr(L"!#$%&'()-@^_`{}~", c) != nullptr;
}

}  // namespace

// Splits the part below the root into names; "." and ".." are applied.
std::vector<std::wstring> PathComponents(const std::wstring& rest)
{
    // Empty parts from leading, trailing or doubled backslashes are skipped, and ".." above the
    // top is dropped. "\dir\.\sub\..\..\..\file" gives {"file"}. Because i <= size, the last part
    // is read; an empty rest gives no parts.
    std::vector<std::wstring> parts;
    std::size_t i = 0;
    while (i <= rest.size()) {
        std::size_t j = rest.find(L'\\', i);
        if (j == std::wstring::npos)
            j = rest.size();
        std::wstring part = rest.substr(i, j - i);
        if (part == L"..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    return parts;
}

bool IsWholeIdList(const std::uint8_t* data, std::size_t size)
{
    CByteView v(data, size);
    std::size_t pos = 0;
    for (;;) {
        std::uint16_t itemSize = 0;
        if (!v.Get16(pos, itemSize))
            return false;
        if (itemSize == 0)
            return true;
        // Each size counts its own 2 bytes, so an item under 3 bytes has no type byte. That bound
        // also makes pos advance on every pass. A list with no terminator fails at Get16.
        if (itemSize < 3 || !v.Has(pos, itemSize))
            return false;
        pos += itemSize;
    }
}

bool DecodeIdListPath(const std::vector<std::uint8_t>& idList, std::wstring& path)
{
    // The items are read where they stand: every Check decodes the ID list of each
    // link that has no LinkInfo path.
    if (!IsWholeIdList(idList.data(), idList.size()))
        return false;
    std::wstring out;
    for (std::size_t pos = 0;;) {
        // Reads without bounds checks, relying on IsWholeIdList having shown that every size field
        // and item lies inside the data and that a terminator follows.
        const std::size_t size = U16(idList.data() + pos);
        if (size == 0)
            break;
        const CByteView item(idList.data() + pos, size);
        pos += size;
        std::uint8_t type = 0;
        item.Get8(2, type);
        if (type == 0x1F) {
            if (!item.Has(4, 16))
                return false;
            const std::uint8_t* guid = item.Data() + 4;
            // Any other GUID ends the decode with false.
            if (std::memcmp(guid, kMyComputer, 16) != 0 && std::memcmp(guid, kNetworkPlaces, 16) != 0 &&
                std::memcmp(guid, kNetwork, 16) != 0)
                return false;
            continue;
        }
        switch (type & 0x70) {
        case 0x20: {  // volume
            std::string name;
            // IsWholeIdList ensures every item has at least 3 bytes, so Size() - 3 cannot wrap.
            // The drive string needs a NUL within 20 bytes, and each volume item restarts the
            // path.
            if (!(type & 0x01) || !item.Sub(3, std::min<std::size_t>(20, item.Size() - 3)).CString(0, name) ||
                name.empty())
                return false;
            out = LinkAnsiToWide(name);
            break;
        }
        case 0x30: {  // file entry
            std::wstring name;
            // A file entry needs a drive or share before it.
            if (out.empty() || !FileEntryName(item, name))
                return false;
            out = JoinLinkPath(out, name);
            break;
        }
        case 0x40: {  // network: domains and providers are not part of the path
            std::wstring location = NetworkLocation(item);
            // Network items whose location lacks the two leading backslashes leave the path as it
            // is.
            if (location.size() >= 2 && location[0] == L'\\' && location[1] == L'\\')
                out = location;
            break;
        }
        default:
            return false;
        }
    }
    // A list of roots alone, such as My Computer with nothing below it, names no path.
    if (out.empty())
        return false;
    path = out;
    return true;
}

std::uint32_t FileTimeToFat(std::int64_t fileTime)
{
    if (fileTime <= 0)
        return 0;
    // FILETIME counts 100 ns ticks from 1601. Dividing by 10^7 gives seconds, and subtracting
    // 11644473600 moves them to the Unix epoch that gmtime_r expects.
    std::time_t t = static_cast<std::time_t>(fileTime / 10000000 - 11644473600LL);
    std::tm tm{};
    if (!gmtime_r(&t, &tm))
        return 0;
    int year = tm.tm_year + 1900;
    // FAT keeps the year as 7 bits above 1980.
    if (year < 1980 || year > 2107)
        return 0;
    std::uint32_t date = static_cast<std::uint32_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    std::uint32_t time = static_cast<std::uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    // The date takes the low 16 bits: year minus 1980 in bits 9-15, month in 5-8, day in 0-4. The
    // time takes the high 16 bits: hour, minute and halved seconds, so second 59 is stored as 29.
    return date | (time << 16);
}

std::string ShortNameFor(const std::wstring& longName)
{
    // Only the last dot splits base from extension.
    std::size_t dot = longName.rfind(L'.');
    std::wstring base = dot == std::wstring::npos ? longName : longName.substr(0, dot);
    std::wstring ext = dot == std::wstring::npos ? std::wstring() : longName.substr(dot + 1);
    // A name that is already 8.3 is returned with its case kept. "a." fails here because it has a
    // dot but an empty extension.
    bool valid = !base.empty() && base.size() <= 8 && ext.size() <= 3 &&
                 (dot == std::wstring::npos || !ext.empty());
    for (wchar_t c : base + ext)
        valid = valid && IsShortChar(c);
    if (valid)
        return std::string(longName.begin(), longName.end());

    auto clean = [](const std::wstring& s, std::size_t limit) {
        std::string out;
        for (wchar_t c : s) {
            if (out.size() == limit)
                break;
            if (c == L' ' || c == L'.')
                continue;
            c = UpperChar(c);
            out.push_back(IsShortChar(c) && c < 0x80 ? static_cast<char>(c) : '_');
        }
        return out;
    };
    std::string shortBase = clean(base, 6);
    if (shortBase.empty())
        shortBase = "_";
    std::string shortExt = clean(ext, 3);
    // Spaces and dots are dropped, letters upper-cased and other characters become '_'. "My
    // Document.docx" gives "MYDOCU~1.DOC", and ".profile" gives "_~1.PRO".
    return shortBase + "~1" + (shortExt.empty() ? "" : "." + shortExt);
}

bool BuildIdList(const std::wstring& path, const IdItemLookup& lookup, std::vector<std::uint8_t>& idList)
{
    std::vector<std::uint8_t> out;
    std::wstring prefix;
    std::vector<std::wstring> parts;
    // OR-ing with 0x20 folds ASCII upper case to lower, so either case passes the letter test.
    if (path.size() >= 2 && path[1] == L':' && ((path[0] | 0x20) >= L'a' && (path[0] | 0x20) <= L'z')) {
        if (path.size() > 2 && path[2] != L'\\')
            return false;  // "C:dir" depends on a current directory
        PutGuidRoot(out, kSortMyComputer, kMyComputer);
        PutVolume(out, path[0]);
        prefix = std::wstring(1, UpperChar(path[0])) + L":\\";
        parts = PathComponents(path.substr(2));
    } else if (path.size() > 2 && path[0] == L'\\' && path[1] == L'\\') {
        // "\\" alone fails the size test above. "\\server" yields only a server item, and a share
        // item follows when a second name exists.
        std::vector<std::wstring> all = PathComponents(path.substr(2));
        if (all.empty())
            return false;
        // Network places, the server, then its share, as the shell parses a UNC path.
        PutGuidRoot(out, kSortNetwork, kNetworkPlaces);
        if (!PutNetworkItem(out, 0x42, L"\\\\" + all[0]))
            return false;
        if (all.size() > 1) {
            prefix = L"\\\\" + all[0] + L"\\" + all[1];
            if (!PutNetworkItem(out, 0xC3, prefix))
                return false;
            parts.assign(all.begin() + 2, all.end());
        }
    } else {
        return false;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        prefix = JoinLinkPath(prefix, parts[i]);
        // Lookup is asked for each prefix in turn, for example "C:\dir" and then "C:\dir\file". An
        // empty lookup reports that nothing exists.
        CIdItemInfo info = lookup ? lookup(prefix) : CIdItemInfo{};
        // Every component but the last is a folder. The last is a folder only when lookup found an
        // existing directory.
        bool directory = i + 1 < parts.size() || (info.exists && info.directory);
        if (!PutFileEntry(out, parts[i], directory, info))
            return false;
    }
    Put16(out, 0);
    // idList is replaced only on success.
    idList = std::move(out);
    return true;
}
