#include "results/cliptransfer.h"

#include <cstdint>
#include <vector>

#include "platform/codepage.h"
#include "platform/winfile.h"

namespace {

// A report of a few hundred thousand lines is tens of megabytes; far more is no
// report the clipboard should take.
constexpr std::size_t kMaxClipboardFile = std::size_t(512) << 20;

}  // namespace

long long CopyFileToClipboard(const std::wstring& path, const ClipboardSetter& setText)
{
    std::vector<std::uint8_t> bytes;
    if (FAILED(ReadWholeFile(path, bytes, kMaxClipboardFile)))
        return 0;
    const std::wstring text =
        AnsiToWide(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (setText)
        setText(text);
    return static_cast<long long>(bytes.size());
}
