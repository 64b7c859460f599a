#pragma once
// The link's target ID list: a chain of shell items, decoded into a path where the
// items name one (root "My Computer", volume, file entries; network places and
// shares), and built for a new target.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Whether the ID list is whole: every item (each with its size field) inside the
// data, and the terminator after the last.
bool IsWholeIdList(const std::uint8_t* data, std::size_t size);

// The file-system path the ID list names, or false when it names something else
// (a shell folder such as the Control Panel) or is damaged.
// Splits the part of a path below its root into names; "." and ".." are applied.
std::vector<std::wstring> PathComponents(const std::wstring& rest);

bool DecodeIdListPath(const std::vector<std::uint8_t>& idList, std::wstring& path);

// What the builder knows of one existing component of the new path.
struct CIdItemInfo {
    bool exists = false;
    bool directory = false;
    std::uint32_t attributes = 0;
    std::uint64_t size = 0;
    std::int64_t creation = 0;  // FILETIME
    std::int64_t lastAccess = 0;
    std::int64_t lastWrite = 0;
};
using IdItemLookup = std::function<CIdItemInfo(const std::wstring& winPath)>;

// A new ID list for "X:\dir\file" (My Computer, volume, file entries) or
// "\\server\share\dir\file" (network places, share, file entries).  The last
// component is a folder only when `lookup` says so.  False for other paths.
bool BuildIdList(const std::wstring& path, const IdItemLookup& lookup, std::vector<std::uint8_t>& idList);

// The 8.3 name a file system would give `longName` (the name itself when it is one).
std::string ShortNameFor(const std::wstring& longName);

// FILETIME <-> the FAT date and time a shell item stores (0 when out of range).
std::uint32_t FileTimeToFat(std::int64_t fileTime);
