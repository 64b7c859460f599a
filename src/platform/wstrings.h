#pragma once
// Wide-string helpers shared by every layer.  std::wstring is the program's string;
// on Linux wchar_t holds a code point, and an unpaired UTF-16 surrogate read from a
// file is kept as its own value so it round-trips unchanged.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Host text (file names, arguments, the environment) is bytes, mostly UTF-8.  It is
// decoded strictly: a byte that begins no well-formed character (invalid, overlong,
// an encoded surrogate) becomes a private-use escape, U+EF80 + (byte - 0x80), which
// WideToUtf8 turns back into that byte.  Every host name therefore has a wide form of
// its own that leads back to exactly its bytes: no two names share one, and no name
// decodes into "." or a separator it does not hold.
constexpr wchar_t kByteEscapeBase = 0xEF00;
constexpr bool IsByteEscape(wchar_t c) { return c >= 0xEF80 && c <= 0xEFFF; }

std::wstring Utf8ToWide(const std::string& s);
// Utf8ToWide into `out`, whose buffer is reused.
void AssignUtf8(std::wstring& out, std::string_view s);
std::string WideToUtf8(const std::wstring& s);
// Appends the UTF-8 form of `s` to `out` (lookups reuse one buffer this way).
void AppendUtf8(std::string& out, std::wstring_view s);
// UTF-8 for text that leaves the program to be read (console lines, reports): unlike
// WideToUtf8, which keeps an unpaired surrogate so that a file name round-trips, it
// writes valid UTF-8 only: a surrogate without its partner becomes U+FFFD, and a pair
// the string holds split is the one character it is in UTF-16.
std::string WideToUtf8Text(const std::wstring& s);

// UTF-16LE bytes <-> wide string; surrogate pairs combine, unpaired ones are kept.
std::wstring Utf16LeToWide(const std::uint8_t* data, std::size_t units);
// Utf16LeToWide into `out`, whose buffer is reused.
void AssignUtf16Le(std::wstring& out, const std::uint8_t* data, std::size_t units);
std::vector<std::uint8_t> WideToUtf16Le(const std::wstring& s);

// Upper-casing "by the user's locale rules": towupper per character.
wchar_t UpperChar(wchar_t c);
std::wstring UpperCase(const std::wstring& s);
std::wstring LowerCase(const std::wstring& s);

bool EqualsNoCase(const std::wstring& a, const std::wstring& b);
// Position of `needle` in `hay` ignoring case, or npos.
std::size_t FindNoCase(const std::wstring& hay, const std::wstring& needle, std::size_t from = 0);
bool StartsWithNoCase(const std::wstring& s, const std::wstring& prefix);

std::wstring TrimWhite(const std::wstring& s);

// The hash of the caches keyed by whole texts (paths repeat from shortcut to
// shortcut, and hashing them byte by byte was much of a lookup's cost): sixteen bytes
// a step.  Transparent, so that a view finds a string key without a copy; use with
// std::equal_to<>.
struct CTextHash {
    using is_transparent = void;
    std::size_t operator()(std::wstring_view s) const noexcept;
};
