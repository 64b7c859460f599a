#pragma once
// What the About box tells about the machine: its physical memory and the free space
// of a drive, asked of the host (sysinfo / statvfs) through the program's path names.
#include <cstdint>
#include <string>

// Total physical memory in bytes; false when the host does not say.
bool GetPhysicalMemoryBytes(std::uint64_t& bytes);

// Bytes free for the user (not the reserve of the superuser) on the file system that
// holds the Windows path `winPath` ("C:\", "\\server\share\"); false when the path
// names no mapped drive or share, or the host cannot tell.
bool GetDiskFreeBytes(const std::wstring& winPath, std::uint64_t& bytes);
