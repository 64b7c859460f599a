#include "shortcut/tracking.h"

#include <cstdint>
#include <vector>

#include "platform/winfile.h"
#include "results/markup.h"
#include "shortcut/searchreplace.h"

namespace {

// The framework-style message for a file error; the path follows it in the line.
std::wstring FileErrorText(HRESULT hr)
{
    switch (hr) {
    case HR_FILE_NOT_FOUND:
    case HR_PATH_NOT_FOUND: return L"The file was not found: ";
    case E_ACCESSDENIED: return L"Access to the file was denied: ";
    case HR_SHARING_VIOLATION: return L"A sharing violation occurred while accessing the file: ";
    case HR_DISK_FULL: return L"The disk is full while accessing the file: ";
    default: return L"An unexpected error occurred while accessing the file: ";
    }
}

} // namespace

int SetTracking(const std::wstring& path, std::wstring& result, bool bNonTracking)
{
    constexpr std::size_t kFlagsByte = 21;  // bits 8-15 of the header's link flags
    CWinFile file;
    auto fail = [&](HRESULT hr) {
        result += FileErrorText(hr) + MARK_FOUND_BEGIN + path + MARK_FOUND_END;
        return 0;
    };

    unsigned mode = g_bDryRun ? (CWinFile::modeRead | CWinFile::shareExclusive)
                              : (CWinFile::modeReadWrite | CWinFile::shareExclusive);
    HRESULT hr = file.Open(path, mode | CWinFile::typeBinary);
    if (FAILED(hr))
        return fail(hr);

    std::vector<std::uint8_t> head(4096);
    long long got = file.Read(head.data(), head.size());
    if (got < 0)
        return fail(file.LastError());
    head.resize(static_cast<std::size_t>(got));
    if (head.size() <= 22)
        return 0;

    const bool isNonTracking = (head[kFlagsByte] & 0x01) != 0;
    if (isNonTracking == bNonTracking)
        return 0;

    // A UNC path stored in 8-bit characters marks a network link; anything else is
    // local and left alone.
    bool network = false;
    for (std::size_t i = 0; i + 1 < head.size(); ++i)
        if (head[i] == 0x5C && head[i + 1] == 0x5C) {
            network = true;
            break;
        }
    if (!network)
        return 1;

    if (g_bDryRun)
        return 0;
    std::uint8_t byte = bNonTracking ? static_cast<std::uint8_t>(head[kFlagsByte] | 0x01)
                                     : static_cast<std::uint8_t>(head[kFlagsByte] & ~0x01);
    if (!file.Seek(static_cast<long long>(kFlagsByte)) || !file.Write(&byte, 1))
        return fail(file.LastError());
    file.Close();
    return 0;
}
