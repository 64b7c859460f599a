/*
 * Reads and writes the LinkInfo structure of a shell link: where a target lived, as a volume plus
 * local base path and/or a network share plus common path suffix. One reader, ReadLinkInfo, serves
 * the three public entry points, which differ only in the CInfoReader they pass: full decoding,
 * paths only, or a bounds check that decodes no text. Each offset taken from the bytes is checked
 * against the structure or its sub-part before it is used, and a Unicode string, where present,
 * overwrites the ANSI one already read. The builders write each part with zero placeholders for
 * sizes and offsets and patch them once the position is known.
 */
#include "platform/shelllink/linkinfo.h"

#include "platform/shelllink/linkansi.h"
#include "platform/shelllink/linkbytes.h"

using namespace linkbytes;
using namespace linkinfoflags;

namespace {

// The header ends after the suffix offset (0x1C) or, with the two Unicode offsets, at 0x24; a
// header size of at least 0x24 is what makes the reader look for them.
constexpr std::uint32_t kHeaderAnsi = 0x1C;
constexpr std::uint32_t kHeaderUnicode = 0x24;

// Reads the structure's strings, or (without `text`) only checks that each one the
// structure needs is there: a link is checked that way when it is loaded, and most
// links are never asked for the parts they do not use.
struct CInfoReader {
    // False only for IsWholeLinkInfo: strings are then only checked for a terminator inside the
    // bounds, and nothing is written to the output.
    bool text = true;
    // The volume label and the device name, which only describe where the target was.
    bool details = true;

    bool Ansi(const CByteView& v, std::uint32_t offset, std::wstring& out) const
    {
        std::string_view s;
        // Offset 0 means absent, so a required string at offset 0 fails; for optional strings the
        // caller tests for 0 before calling.
        if (offset == 0 || !v.CStringView(offset, s))
            return false;
        if (text)
            out = LinkAnsiToWide(s);
        return true;
    }
    bool Wide(const CByteView& v, std::uint32_t offset, std::wstring& out) const
    {
        return text ? v.WString(offset, out) : v.HasWString(offset);
    }
};

bool ReadVolume(const CInfoReader& rd, const CByteView& li, std::uint32_t offset, CLinkInfoData& out)
{
    std::uint32_t volSize = 0;
    // The volume part needs its four 32-bit fields (0x10 bytes) and must lie wholly inside the
    // LinkInfo; the sub-view makes the offsets below relative to the volume part.
    if (!li.Get32(offset, volSize) || volSize < 0x10 || !li.Has(offset, volSize))
        return false;
    CByteView vol = li.Sub(offset, volSize);
    std::uint32_t labelOffset = 0;
    vol.Get32(4, out.driveType);
    vol.Get32(8, out.driveSerial);
    vol.Get32(12, labelOffset);
    // The label only describes the volume: a damaged one is left empty.
    if (!rd.text || !rd.details)
        return true;
    std::uint32_t unicodeOffset = 0;
    // A label offset of exactly 0x14 marks a fifth field at 0x10 as the Unicode label offset; when
    // that field is 0 the ANSI label is read instead, and a failure in either branch leaves the
    // label as it was and still succeeds.
    if (labelOffset == 0x14 && vol.Get32(0x10, unicodeOffset) && unicodeOffset != 0) {
        std::wstring label;
        if (vol.WString(unicodeOffset, label))
            out.volumeLabel = label;
    } else {
        rd.Ansi(vol, labelOffset, out.volumeLabel);
    }
    return true;
}

bool ReadNetwork(const CInfoReader& rd, const CByteView& li, std::uint32_t offset, CLinkInfoData& out)
{
    std::uint32_t size = 0;
    // Five 32-bit fields make the 0x14-byte minimum.
    if (!li.Get32(offset, size) || size < 0x14 || !li.Has(offset, size))
        return false;
    CByteView net = li.Sub(offset, size);
    std::uint32_t netNameOffset = 0, deviceOffset = 0;
    net.Get32(4, out.networkFlags);
    net.Get32(8, netNameOffset);
    net.Get32(12, deviceOffset);
    net.Get32(16, out.providerType);
    // The net name is required: without it the whole LinkInfo is rejected.
    if (!rd.Ansi(net, netNameOffset, out.netName))
        return false;
    std::uint32_t netNameUnicode = 0, deviceUnicode = 0;
    // A net name starting past 0x14 means the header has room for the Unicode offsets at 0x14 and
    // 0x18; BuildNetwork writes its net name at 0x1C exactly when it adds them.
    if (netNameOffset > 0x14) {
        if (!net.Get32(0x14, netNameUnicode) || !net.Get32(0x18, deviceUnicode))
            return false;
        if (netNameUnicode != 0 && !rd.Wide(net, netNameUnicode, out.netName))
            return false;
    }
    // Read only when decoding everything and ValidDevice is set; Unicode first, ANSI on failure,
    // and a missing device name never fails the parse.
    if (rd.text && rd.details && (out.networkFlags & ValidDevice)) {
        // The device name only tells which drive letter was connected.
        if (!(deviceUnicode != 0 && net.WString(deviceUnicode, out.deviceName)))
            rd.Ansi(net, deviceOffset, out.deviceName);
    }
    return true;
}

// Declared ahead because the public parse functions below call it before its definition.
bool ReadLinkInfo(const CInfoReader& rd, const std::vector<std::uint8_t>& bytes, CLinkInfoData& out);

void PutAnsiString(std::vector<std::uint8_t>& out, const std::wstring& s)
{
    PutCString(out, LinkWideToAnsi(s));
}

std::vector<std::uint8_t> BuildVolume(const CLinkInfoData& info)
{
    std::vector<std::uint8_t> v;
    // Example: a label the ANSI code page holds gets a 0x10-byte header with the label at 0x10;
    // otherwise the header is 0x14, the ANSI form sits at 0x14 and the Unicode form after it, its
    // offset patched into 0x10.
    const bool unicode = !LinkFitsAnsi(info.volumeLabel);
    Put32(v, 0);
    Put32(v, info.driveType);
    Put32(v, info.driveSerial);
    Put32(v, unicode ? 0x14 : 0x10);
    if (unicode) {
        Put32(v, 0);
        PutAnsiString(v, info.volumeLabel);
        Set32(v, 0x10, static_cast<std::uint32_t>(v.size()));
        PutWString(v, info.volumeLabel);
    } else {
        PutAnsiString(v, info.volumeLabel);
    }
    // The size field is patched last, once the strings are appended.
    Set32(v, 0, static_cast<std::uint32_t>(v.size()));
    return v;
}

std::vector<std::uint8_t> BuildNetwork(const CLinkInfoData& info)
{
    std::vector<std::uint8_t> v;
    const bool hasDevice = !info.deviceName.empty();
    const bool unicode = !LinkFitsAnsi(info.netName) || !LinkFitsAnsi(info.deviceName);
    std::uint32_t flags = ValidNetType | (hasDevice ? ValidDevice : 0);
    Put32(v, 0);
    Put32(v, flags);
    Put32(v, 0);  // net name offset
    Put32(v, 0);  // device name offset
    // Zero means no provider was recorded; it is written as LanMan.
    Put32(v, info.providerType ? info.providerType : WnncNetLanman);
    if (unicode) {
        Put32(v, 0);
        Put32(v, 0);
    }
    // The net name lands at 0x14 without the Unicode offsets and at 0x1C with them, which is the
    // value ReadNetwork compares with 0x14.
    Set32(v, 8, static_cast<std::uint32_t>(v.size()));
    PutAnsiString(v, info.netName);
    if (hasDevice) {
        // With no device name the device offset stays 0 and ValidDevice is clear, so the reader
        // skips it.
        Set32(v, 12, static_cast<std::uint32_t>(v.size()));
        PutAnsiString(v, info.deviceName);
    }
    if (unicode) {
        Set32(v, 0x14, static_cast<std::uint32_t>(v.size()));
        PutWString(v, info.netName);
        if (hasDevice) {
            Set32(v, 0x18, static_cast<std::uint32_t>(v.size()));
            PutWString(v, info.deviceName);
        }
    }
    Set32(v, 0, static_cast<std::uint32_t>(v.size()));
    return v;
}

}  // namespace

std::wstring JoinLinkPath(const std::wstring& a, const std::wstring& b)
{
    if (b.empty())
        return a;
    if (a.empty())
        return b;
    // Example: "C:\" + "\dir" skips the leading backslash and, since "C:\" already ends in one,
    // gives "C:\dir"; "\\srv\pub" + "a" gives "\\srv\pub\a".
    std::size_t skip = 0;
    while (skip < b.size() && b[skip] == L'\\')
        ++skip;
    std::wstring out;
    out.reserve(a.size() + 1 + b.size() - skip);
    out = a;
    // back() is valid because `a` was checked non-empty above.
    if (out.back() != L'\\')
        out += L'\\';
    out.append(b, skip, std::wstring::npos);
    return out;
}

std::wstring CLinkInfoData::LocalPath() const
{
    // Empty when the flag is off; for a drive path stored with an empty suffix this is the base
    // path itself.
    return HasLocal() ? JoinLinkPath(localBasePath, commonPathSuffix) : std::wstring();
}

std::wstring CLinkInfoData::NetworkPath() const
{
    return HasNetwork() ? JoinLinkPath(netName, commonPathSuffix) : std::wstring();
}

bool ParseLinkInfo(const std::vector<std::uint8_t>& bytes, CLinkInfoData& out)
{
    return ReadLinkInfo(CInfoReader{true, true}, bytes, out);
}

bool ParseLinkInfoPaths(const std::vector<std::uint8_t>& bytes, CLinkInfoData& out)
{
    return ReadLinkInfo(CInfoReader{true, false}, bytes, out);
}

bool IsWholeLinkInfo(const std::vector<std::uint8_t>& bytes)
{
    CLinkInfoData unused;
    // ParseLinkInfo already ignores a damaged label or device name, so skipping them here gives
    // the same verdict.
    return ReadLinkInfo(CInfoReader{false, false}, bytes, unused);
}

namespace {

bool ReadLinkInfo(const CInfoReader& rd, const std::vector<std::uint8_t>& bytes, CLinkInfoData& out)
{
    CByteView li(bytes);
    std::uint32_t size = 0, headerSize = 0;
    // The recorded size must equal the buffer exactly and cover the 0x1C-byte header, which puts
    // the unchecked reads at 4 through 24 in range.
    if (!li.Get32(0, size) || size != li.Size() || size < kHeaderAnsi)
        return false;
    li.Get32(4, headerSize);
    // headerSize <= size also keeps the reads at 28 and 32 in range when headerSize >= 0x24.
    if (headerSize < kHeaderAnsi || headerSize > size)
        return false;
    std::uint32_t volumeOffset = 0, localOffset = 0, networkOffset = 0, suffixOffset = 0;
    li.Get32(8, out.flags);
    li.Get32(12, volumeOffset);
    li.Get32(16, localOffset);
    li.Get32(20, networkOffset);
    li.Get32(24, suffixOffset);
    std::uint32_t localUnicode = 0, suffixUnicode = 0;
    if (headerSize >= kHeaderUnicode) {
        li.Get32(28, localUnicode);
        li.Get32(32, suffixUnicode);
    }

    // With a local part, both the volume and the ANSI base path are required; a nonzero Unicode
    // offset then overwrites the ANSI path.
    if (out.HasLocal()) {
        if (!ReadVolume(rd, li, volumeOffset, out) || !rd.Ansi(li, localOffset, out.localBasePath))
            return false;
        if (localUnicode != 0 && !rd.Wide(li, localUnicode, out.localBasePath))
            return false;
    }
    if (out.HasNetwork() && !ReadNetwork(rd, li, networkOffset, out))
        return false;
    // The suffix is optional in both forms, each read only at a nonzero offset.
    if (suffixOffset != 0 && !rd.Ansi(li, suffixOffset, out.commonPathSuffix))
        return false;
    if (suffixUnicode != 0 && !rd.Wide(li, suffixUnicode, out.commonPathSuffix))
        return false;
    return true;
}

}  // namespace

std::vector<std::uint8_t> BuildLinkInfo(const CLinkInfoData& info)
{
    // Network names get their own Unicode test inside BuildNetwork; only the local path and the
    // suffix decide whether this header carries its two Unicode offsets.
    const bool unicode = (info.HasLocal() && !LinkFitsAnsi(info.localBasePath)) ||
                         !LinkFitsAnsi(info.commonPathSuffix);
    const std::uint32_t headerSize = unicode ? kHeaderUnicode : kHeaderAnsi;
    std::vector<std::uint8_t> out(headerSize, 0);
    Set32(out, 4, headerSize);
    // Only the two part flags are written, whatever other bits the caller set.
    Set32(out, 8, info.flags & (VolumeIDAndLocalBasePath | CommonNetworkRelativeLinkAndPathSuffix));
    if (info.HasLocal()) {
        Set32(out, 12, static_cast<std::uint32_t>(out.size()));
        PutBytes(out, BuildVolume(info));
        Set32(out, 16, static_cast<std::uint32_t>(out.size()));
        PutAnsiString(out, info.localBasePath);
    }
    if (info.HasNetwork()) {
        Set32(out, 20, static_cast<std::uint32_t>(out.size()));
        PutBytes(out, BuildNetwork(info));
    }
    // The suffix is written even when empty, so offset 24 is never 0 in a built structure.
    Set32(out, 24, static_cast<std::uint32_t>(out.size()));
    PutAnsiString(out, info.commonPathSuffix);
    if (unicode) {
        // Without a local part offset 28 stays 0 and the reader skips it.
        if (info.HasLocal()) {
            Set32(out, 28, static_cast<std::uint32_t>(out.size()));
            PutWString(out, info.localBasePath);
        }
        Set32(out, 32, static_cast<std::uint32_t>(out.size()));
        PutWString(out, info.commonPathSuffix);
    }
    // Example: an ANSI-only local link is the 0x1C header, the volume part, the base path and the
    // suffix; the total goes into offset 0, which ReadLinkInfo requires to equal the buffer
    // length.
    Set32(out, 0, static_cast<std::uint32_t>(out.size()));
    return out;
}
