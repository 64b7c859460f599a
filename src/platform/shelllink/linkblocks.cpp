/*
 * Reads and builds fixed-size string blocks. The size and signature are followed by the ANSI copy
 * at byte 8 and then the UTF-16 copy.
 */
#include "platform/shelllink/linkblocks.h"

#include <algorithm>

#include "platform/shelllink/linkansi.h"
#include "platform/shelllink/linkbytes.h"
#include "platform/shelllink/linkfile.h"
#include "platform/wstrings.h"

using namespace linkbytes;

namespace {
constexpr std::size_t kAnsiAt = 8;
// 8 + 260 = 268. The 520 Unicode bytes end at 788, which is kStringBlockSize (0x314).
constexpr std::size_t kUnicodeAt = kAnsiAt + kStringBlockChars;
}  // namespace

bool ReadStringBlock(const CExtraBlock& block, std::wstring& text)
{
    if (block.raw.size() < kStringBlockSize)
        return false;
    CByteView unicode(block.raw.data() + kUnicodeAt, 2 * kStringBlockChars);
    std::wstring wide;
    if (!unicode.WString(0, wide))
        wide = Utf16LeToWide(unicode.Data(), kStringBlockChars);
    if (!wide.empty()) {
        text = wide;
        return true;
    }
    // An empty Unicode form falls back to the ANSI copy, read the same way.
    CByteView ansi(block.raw.data() + kAnsiAt, kStringBlockChars);
    std::string bytes;
    if (!ansi.CString(0, bytes))
        bytes.assign(reinterpret_cast<const char*>(ansi.Data()), kStringBlockChars);
    text = LinkAnsiToWide(bytes);
    return true;
}

bool BuildStringBlock(std::uint32_t signature, const std::wstring& text, std::vector<std::uint8_t>& raw)
{
    std::vector<std::uint8_t> units = WideToUtf16Le(text);
    std::string ansi = LinkWideToAnsi(text);
    // Each form must leave room for its NUL. The zero fill supplies the NUL and the rest of each
    // field.
    if (units.size() / 2 >= kStringBlockChars || ansi.size() >= kStringBlockChars)
        return false;
    raw.assign(kStringBlockSize, 0);
    Set32(raw, 0, static_cast<std::uint32_t>(kStringBlockSize));
    Set32(raw, 4, signature);
    std::copy(ansi.begin(), ansi.end(), raw.begin() + kAnsiAt);
    std::copy(units.begin(), units.end(), raw.begin() + kUnicodeAt);
    return true;
}
