#pragma once
// The LinkInfo structure: where the target lives, as a local path on a volume and/or
// as a path below a network share.
#include <cstdint>
#include <string>
#include <vector>

namespace linkinfoflags {
constexpr std::uint32_t VolumeIDAndLocalBasePath = 0x1;
constexpr std::uint32_t CommonNetworkRelativeLinkAndPathSuffix = 0x2;
constexpr std::uint32_t ValidDevice = 0x1;   // network part flags
constexpr std::uint32_t ValidNetType = 0x2;
constexpr std::uint32_t WnncNetLanman = 0x00020000;
constexpr std::uint32_t DriveUnknown = 0;
constexpr std::uint32_t DriveFixed = 3;
constexpr std::uint32_t DriveRemote = 4;
}  // namespace linkinfoflags

struct CLinkInfoData {
    std::uint32_t flags = 0;
    // Volume and local part (flag VolumeIDAndLocalBasePath).
    std::uint32_t driveType = 0;
    std::uint32_t driveSerial = 0;
    std::wstring volumeLabel;
    std::wstring localBasePath;
    // Network part (flag CommonNetworkRelativeLinkAndPathSuffix).
    std::uint32_t networkFlags = 0;
    std::uint32_t providerType = 0;
    std::wstring netName;
    std::wstring deviceName;
    std::wstring commonPathSuffix;

    bool HasLocal() const { return (flags & linkinfoflags::VolumeIDAndLocalBasePath) != 0; }
    bool HasNetwork() const { return (flags & linkinfoflags::CommonNetworkRelativeLinkAndPathSuffix) != 0; }
    std::wstring LocalPath() const;    // local base path + common path suffix
    std::wstring NetworkPath() const;  // net name + "\" + common path suffix
};

// False when the structure is damaged (an offset or string outside it).  The Unicode
// forms win over the ANSI ones where both are present.
bool ParseLinkInfo(const std::vector<std::uint8_t>& bytes, CLinkInfoData& out);
// The same without the volume label and the device name (LocalPath and NetworkPath
// need neither).
bool ParseLinkInfoPaths(const std::vector<std::uint8_t>& bytes, CLinkInfoData& out);
// Whether ParseLinkInfo would succeed, without decoding the strings.
bool IsWholeLinkInfo(const std::vector<std::uint8_t>& bytes);
// Builds the structure; Unicode forms are added only where the ANSI code page cannot
// hold the text.
std::vector<std::uint8_t> BuildLinkInfo(const CLinkInfoData& info);

// "a" + "b" with exactly one backslash between them (none when `b` is empty).
std::wstring JoinLinkPath(const std::wstring& a, const std::wstring& b);
