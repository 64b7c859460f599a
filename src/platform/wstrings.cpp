/*
 * Converts between host UTF-8 bytes, UTF-16LE data and the program's wide strings, and adds case
 * folding, trimming and the hash for text-keyed caches. UTF-8 decoding is strict: a byte that
 * begins no well-formed sequence, and every byte of a character that itself lies in the escape
 * range, becomes a byte escape that AppendUtf8 writes back as the same byte. The value-returning
 * converters wrap Assign/Append forms that reuse a caller's buffer. WideToUtf8Text sends strings
 * holding surrogates through UTF-16 so that split pairs join before lone halves become U+FFFD.
 */
#include "platform/wstrings.h"

#include <endian.h>

#include <algorithm>
#include <cstring>
#include <cwctype>

std::wstring Utf8ToWide(const std::string& s)
{
    std::wstring out;
    AssignUtf8(out, s);
    return out;
}

namespace {

// Length of the well-formed UTF-8 sequence at the start of `s` (1 to 4), or 0 when
// it is not one: overlong forms, surrogates and code points above U+10FFFF are not.
std::size_t SequenceLength(std::string_view s)
{
    // The caller passes a non-empty view holding a byte of 0x80 or more, so leads 0x80..0xC1 and
    // 0xF5..0xFF reach the final return 0.
    const unsigned char c = static_cast<unsigned char>(s[0]);
    std::size_t len;
    // Only the second byte's range depends on the lead: 0xE0 and 0xF0 raise its floor to shut out
    // overlong forms, 0xED lowers its ceiling to shut out encoded surrogates, and 0xF4 lowers it
    // to stop at U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c == 0xE0) { len = 3; lo = 0xA0; }
    else if (c == 0xED) { len = 3; hi = 0x9F; }
    else if (c >= 0xE1 && c <= 0xEF) len = 3;
    else if (c == 0xF0) { len = 4; lo = 0x90; }
    else if (c >= 0xF1 && c <= 0xF3) len = 4;
    else if (c == 0xF4) { len = 4; hi = 0x8F; }
    else return 0;
    // A sequence cut off by the end of the text is malformed, so its lead and then each following
    // byte are escaped one at a time.
    if (s.size() < len)
        return 0;
    const unsigned char second = static_cast<unsigned char>(s[1]);
    if (second < lo || second > hi)
        return 0;
    // Bytes after the second only need the 10xxxxxx continuation pattern.
    for (std::size_t k = 2; k < len; ++k)
        if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80)
            return 0;
    return len;
}

} // namespace

void AssignUtf8(std::wstring& out, std::string_view s)
{
    out.clear();
    // Every input byte yields at most one wide character, so the byte count is enough.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) { out.push_back(static_cast<wchar_t>(c)); ++i; continue; }
        const std::size_t len = SequenceLength(s.substr(i));
        std::uint32_t cp = 0;
        if (len) {
            // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
            // four; e.g. C3 A9 gives (0x03 << 6) | 0x29 = U+00E9.
            cp = c & (0xFF >> (len + 1));
            for (std::size_t k = 1; k < len; ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        // A byte that starts no character becomes its escape.  So does every byte of a
        // character that is itself an escape: otherwise two names would read the same.
        if (!len || IsByteEscape(static_cast<wchar_t>(cp))) {
            // E.g. EE BE 80 decodes to U+EF80, inside the escape range, so it becomes U+EFEE
            // U+EFBE U+EF80, which AppendUtf8 writes back as EE BE 80.
            const std::size_t n = len ? len : 1;
            for (std::size_t k = 0; k < n; ++k)
                out.push_back(static_cast<wchar_t>(kByteEscapeBase + static_cast<unsigned char>(s[i + k])));
            i += n;
            continue;
        }
        out.push_back(static_cast<wchar_t>(cp));
        i += len;
    }
}

std::string WideToUtf8(const std::wstring& s)
{
    std::string out;
    AppendUtf8(out, s);
    return out;
}

void AppendUtf8(std::string& out, std::wstring_view s)
{
    // Paths are ASCII nearly always: the leading ASCII run is copied in one go.
    std::size_t ascii = 0;
    // Leading characters below 0x80 map one-to-one to bytes.
    while (ascii < s.size() && static_cast<std::uint32_t>(s[ascii]) < 0x80)
        ++ascii;
    const std::size_t at = out.size();
    // The output grows once and the run is written through data() rather than pushed a char at a
    // time.
    out.resize(at + ascii);
    char* d = out.data() + at;
    for (std::size_t i = 0; i < ascii; ++i)
        d[i] = static_cast<char>(s[i]);
    s.remove_prefix(ascii);
    if (s.empty())
        return;
    // Each remaining character needs at least one byte.
    out.reserve(out.size() + s.size());
    for (wchar_t wc : s) {
        std::uint32_t cp = static_cast<std::uint32_t>(wc);
        // An escape goes back as its low byte, e.g. U+EFFF as 0xFF, restoring a byte AssignUtf8
        // could not decode.
        if (cp < 0x80) out.push_back(static_cast<char>(cp));
        else if (IsByteEscape(wc)) out.push_back(static_cast<char>(cp & 0xFF));
        else if (cp < 0x800) {
            // E.g. U+00E9 becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // Unpaired surrogates are written as their own three bytes (WTF-8), so a
            // name that holds one still names a file of its own.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x110000) {
            // E.g. U+1F600 becomes F0 9F 98 80.
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            // Values past U+10FFFF cannot be encoded and become the UTF-8 bytes of U+FFFD.
            out += "\xEF\xBF\xBD";
        }
    }
}

std::string WideToUtf8Text(const std::wstring& s)
{
    auto isSurrogate = [](wchar_t c) { return c >= 0xD800 && c <= 0xDFFF; };
    // Without surrogates both conversions give the same bytes, so the cheaper one runs.
    if (std::none_of(s.begin(), s.end(), isSurrogate))
        return WideToUtf8(s);
    // WideToUtf16Le writes surrogates as single units, so a high half followed by a low half lands
    // adjacent and Utf16LeToWide fuses them; only halves that stay unpaired are replaced next.
    const std::vector<std::uint8_t> units = WideToUtf16Le(s);
    std::wstring joined = Utf16LeToWide(units.data(), units.size() / 2);
    std::replace_if(joined.begin(), joined.end(), isSurrogate, static_cast<wchar_t>(0xFFFD));
    return WideToUtf8(joined);
}

std::wstring Utf16LeToWide(const std::uint8_t* data, std::size_t units)
{
    std::wstring out;
    AssignUtf16Le(out, data, units);
    return out;
}

void AssignUtf16Le(std::wstring& out, const std::uint8_t* data, std::size_t units)
{
    // Output can only shrink, since a pair becomes one character, so the buffer is sized to
    // `units` and trimmed at the end.
    out.resize(units);
    wchar_t* d = out.data();
    // Up to the first surrogate (most strings hold none) every unit is a character.
    std::size_t i = 0;
    // Four units at a time while none of them is a surrogate: a link's strings are
    // decoded for every shortcut of a run.
    for (; i + 4 <= units; i += 4) {
        std::uint64_t four;
        std::memcpy(&four, data + 2 * i, sizeof four);
        // The data is little-endian whatever the host order.
        four = le64toh(four);
        // A lane is zero exactly where a unit is a surrogate (0xD800..0xDFFF).
        const std::uint64_t lanes = (four & 0xF800F800F800F800ull) ^ 0xD800D800D800D800ull;
        // Zero-lane test: subtracting 1 borrows into a lane's top bit only where the lane was
        // zero, and ~lanes drops lanes whose top bit was already set. E.g. unit 0xD83D masks to
        // 0xD800, XORs to 0 and stops the block, which the loop below then redoes unit by unit.
        if ((lanes - 0x0001000100010001ull) & ~lanes & 0x8000800080008000ull)
            break;
        d[i] = static_cast<wchar_t>(four & 0xFFFF);
        d[i + 1] = static_cast<wchar_t>((four >> 16) & 0xFFFF);
        d[i + 2] = static_cast<wchar_t>((four >> 32) & 0xFFFF);
        d[i + 3] = static_cast<wchar_t>(four >> 48);
    }
    for (; i < units; ++i) {
        const std::uint32_t u = data[2 * i] | (data[2 * i + 1] << 8);
        if ((u & 0xF800) == 0xD800)
            break;
        d[i] = static_cast<wchar_t>(u);
    }
    // From the first surrogate on, the write index n may trail the read index i.
    std::size_t n = i;
    for (; i < units; ++i) {
        std::uint32_t u = data[2 * i] | (data[2 * i + 1] << 8);
        // A high half joins only a low half directly after it; a high half at the end, a lone low
        // half, or a high half before any other unit is copied unchanged below.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            std::uint32_t lo = data[2 * i + 2] | (data[2 * i + 3] << 8);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // E.g. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
                d[n++] = static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                ++i;
                continue;
            }
        }
        d[n++] = static_cast<wchar_t>(u);
    }
    out.resize(n);
}

std::vector<std::uint8_t> WideToUtf16Le(const std::wstring& s)
{
    std::vector<std::uint8_t> out;
    out.reserve(s.size() * 2);
    auto put = [&out](std::uint32_t u) {
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    for (wchar_t wc : s) {
        std::uint32_t cp = static_cast<std::uint32_t>(wc);
        // E.g. U+1F600: 0xF600 >> 10 = 0x3D gives D83D, and 0xF600 & 0x3FF = 0x200 gives DE00.
        if (cp >= 0x10000 && cp < 0x110000) {
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else if (cp < 0x10000) {
            // A surrogate held in the string goes out as one unit, so an unpaired one round-trips.
            put(cp);
        } else {
            // Values past U+10FFFF have no UTF-16 form.
            put(0xFFFD);
        }
    }
    return out;
}

wchar_t UpperChar(wchar_t c)
{
    // ASCII skips the locale call; LowerCase repeats this rule inline.
    if (c < 0x80)
        return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
    // towupper follows the current C locale.
    return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
}

std::wstring UpperCase(const std::wstring& s)
{
    std::wstring out(s);
    for (auto& c : out)
        c = UpperChar(c);
    return out;
}

std::wstring LowerCase(const std::wstring& s)
{
    std::wstring out(s);
    for (auto& c : out)
        c = (c < 0x80) ? ((c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c)
                       : static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

bool EqualsNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && UpperChar(a[i]) != UpperChar(b[i]))
            return false;
    return true;
}

std::size_t FindNoCase(const std::wstring& hay, const std::wstring& needle, std::size_t from)
{
    // An empty needle matches at `from` itself, even at hay's end, but never past it.
    if (needle.empty())
        return from <= hay.size() ? from : std::wstring::npos;
    if (hay.size() < needle.size())
        return std::wstring::npos;
    // Plain scan from each start, up to hay length times needle length comparisons; a `from` past
    // the last fit returns npos.
    for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && (hay[i + k] == needle[k] || UpperChar(hay[i + k]) == UpperChar(needle[k])))
            ++k;
        if (k == needle.size())
            return i;
    }
    return std::wstring::npos;
}

bool StartsWithNoCase(const std::wstring& s, const std::wstring& prefix)
{
    return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

std::wstring TrimWhite(const std::wstring& s)
{
    std::size_t b = 0, e = s.size();
    // iswspace follows the current locale; an all-whitespace text gives an empty string.
    while (b < e && std::iswspace(static_cast<wint_t>(s[b])))
        ++b;
    while (e > b && std::iswspace(static_cast<wint_t>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

namespace {

// The high and low halves of the 128-bit product, folded.
inline std::uint64_t FoldedProduct(std::uint64_t a, std::uint64_t b)
{
    // unsigned __int128 is a GCC/Clang extension.
    const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

inline std::uint64_t Load64(const unsigned char* p)
{
    std::uint64_t v;
    // memcpy reads unaligned bytes without breaking aliasing rules; the value is in host byte
    // order.
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

std::size_t CTextHash::operator()(std::wstring_view s) const noexcept
{
    constexpr std::uint64_t k0 = 0xa0761d6478bd642full, k1 = 0xe7037ed1a0b428dbull, k2 = 0x8ebc6af09c88c6e3ull;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    // The raw bytes of the wchar_t units are hashed, so the length is in bytes.
    std::size_t left = s.size() * sizeof(wchar_t);
    // Mixing in the length first keeps texts that differ only by trailing zero characters apart,
    // even though the tail is zero-padded.
    std::uint64_t h = k0 ^ left;
    // Each step folds two 8-byte loads into the running state.
    for (; left >= 16; p += 16, left -= 16)
        h = FoldedProduct(Load64(p) ^ k1, Load64(p + 8) ^ h);
    std::uint64_t a = 0, b = 0;
    // At most 15 bytes remain: eight go to `a`, the rest zero-padded into `b`.
    if (left >= 8) {
        a = Load64(p);
        p += 8;
        left -= 8;
    }
    if (left > 0)
        std::memcpy(&b, p, left);  // whole characters: 4 bytes
    // Both halves of the tail and the state go through two more folded products.
    return static_cast<std::size_t>(FoldedProduct(FoldedProduct(a ^ k1, b ^ h) ^ k2, h ^ k0));
}
