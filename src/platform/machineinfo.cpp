/*
 * Answers two questions about the host: its total physical memory, from sysinfo or, when that
 * fails or reports zero, from the MemTotal line of /proc/meminfo; and the bytes free to
 * unprivileged users on the file system under a Windows path, which is first resolved to a host
 * path and then asked of statvfs.
 */
#include "platform/machineinfo.h"

#include <sys/statvfs.h>
#include <sys/sysinfo.h>

#include <fstream>
#include <sstream>

#include "platform/winpath.h"

namespace {

// "MemTotal:  16318412 kB" from /proc/meminfo, for a kernel whose sysinfo fails.
bool MemTotalFromProc(std::uint64_t& bytes)
{
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("MemTotal:", 0) != 0)
            continue;
        std::istringstream fields(line.substr(9));
        std::uint64_t kb = 0;
        std::string unit;
        if (!(fields >> kb >> unit) || unit != "kB")
            return false;
        bytes = kb * 1024;
        return true;
    }
    return false;
}

} // namespace

bool GetPhysicalMemoryBytes(std::uint64_t& bytes)
{
    struct sysinfo info {};
    if (sysinfo(&info) == 0 && info.totalram > 0) {
        // totalram counts units of mem_unit bytes; a zero unit is taken as one byte.
        const std::uint64_t unit = info.mem_unit ? info.mem_unit : 1;
        bytes = static_cast<std::uint64_t>(info.totalram) * unit;
        return true;
    }
    return MemTotalFromProc(bytes);
}

bool GetDiskFreeBytes(const std::wstring& winPath, std::uint64_t& bytes)
{
    std::string host;
    if (!CPathNamespace::Get().Resolve(winPath, host))
        return false;
    struct statvfs fs {};
    if (statvfs(host.c_str(), &fs) != 0)
        return false;
    // f_bavail counts fragments of f_frsize, with f_bsize used when that is zero; 1000 free
    // 4096-byte blocks give 4096000 bytes.
    const std::uint64_t block = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    bytes = static_cast<std::uint64_t>(fs.f_bavail) * block;
    return true;
}
