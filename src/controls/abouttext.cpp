#include "controls/abouttext.h"

#include <cwchar>
#include <vector>

#include "app/messages.h"
#include "app/pathnormalizer.h"
#include "platform/machineinfo.h"

namespace {

// The conversions of a printf format ("ld", ".0lf" -> "lf"), without "%%".
std::wstring Conversions(const std::wstring& format)
{
    std::wstring kinds;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%')
            continue;
        std::size_t j = i + 1;
        if (j < format.size() && format[j] == L'%') {
            i = j;
            continue;
        }
        while (j < format.size() && std::wcschr(L"-+ #0123456789.*", format[j]))
            ++j;
        kinds += L'%';
        while (j < format.size() && std::wcschr(L"hlLqjzt", format[j]))
            kinds += format[j++];
        if (j < format.size())
            kinds += format[j];
        i = j;
    }
    return kinds;
}

// Message `id` as a format for one value: a translation whose conversions differ
// from the program's own text would read the value as something else, so the
// program's own text is used then.
std::wstring FormatFor(unsigned id)
{
    const std::wstring own = DefaultMessage(id);
    std::wstring text = LoadMessage(id);
    if (Conversions(text) != Conversions(own))
        text = own;
    return text;
}

template <typename T>
std::wstring Format(unsigned id, T value)
{
    const std::wstring format = FormatFor(id);
    std::vector<wchar_t> buffer(format.size() + 64);
    const int n = std::swprintf(buffer.data(), buffer.size(), format.c_str(), value);
    return n < 0 ? std::wstring() : std::wstring(buffer.data(), static_cast<std::size_t>(n));
}

constexpr std::uint64_t kKB = 1024;
constexpr std::uint64_t kMB = kKB * 1024;
constexpr std::uint64_t kGB = kMB * 1024;

} // namespace

std::wstring MemoryText(std::uint64_t totalBytes)
{
    // A count of kilobytes runs to eight digits on today's machines ("24683568 KB"):
    // the memory follows the disk space's size rules instead.
    return DiskSpaceText(totalBytes);
}

std::wstring DiskSpaceText(std::uint64_t bytes)
{
    if (bytes < kKB)
        return Format(2175, static_cast<long>(bytes));
    if (bytes < kMB)
        return Format(2176, static_cast<double>(bytes) / static_cast<double>(kKB));
    if (bytes > kGB)
        return Format(2178, static_cast<double>(bytes) / static_cast<double>(kGB));
    return Format(2177, static_cast<double>(bytes) / static_cast<double>(kMB));
}

std::wstring MachineMemoryText()
{
    std::uint64_t bytes = 0;
    return GetPhysicalMemoryBytes(bytes) ? MemoryText(bytes) : std::wstring();
}

std::wstring CurrentDriveSpaceText()
{
    const std::wstring root = CCurrentDirectory::Get().GetCurrent().substr(0, 3);
    std::uint64_t bytes = 0;
    return GetDiskFreeBytes(root, bytes) ? DiskSpaceText(bytes) : std::wstring();
}

bool ReplaceCopyrightYear(std::wstring& text, int year)
{
    for (const wchar_t* old : {L"2008", L"2009", L"2010", L"2011"}) {
        if (text.find(old) == std::wstring::npos)
            continue;
        const std::wstring now = std::to_wstring(year);
        for (std::size_t at = text.find(old); at != std::wstring::npos; at = text.find(old, at + now.size()))
            text.replace(at, 4, now);
        return true;
    }
    return false;
}
