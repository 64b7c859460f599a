/*
 * Looks up one string value in the text of a Wine registry file. FindRegistryString walks the text
 * line by line, tracking whether the last bracketed key header matches the wanted key. It hands
 * the data of the first value whose name matches to ParseStringData, which reads the quoted,
 * str(n): and hex(n): spellings through ReadEscaped and ParseHexBytes. ReadUserRegistryString
 * finds the prefix behind drive C: with GetMappedWinePrefix, reads its user.reg whole and then
 * runs that search.
 */
#include "platform/winereg.h"

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/winpath.h"
#include "platform/wstrings.h"

namespace {

// A prefix's user.reg is small; anything far larger is not one.
constexpr off_t kMaxRegistryFile = 64 << 20;

int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// Reads a quoted or bracketed name from `pos` (just after its opening character) up
// to the unescaped `close`, undoing the file's escapes: \\ \" \[ \] and any other
// escaped character stand for themselves; \a \b \e \f \n \r \t \v are control
// characters; \x takes up to four hex digits and \0 to \7 up to three octal digits.
bool ReadEscaped(const std::wstring& line, std::size_t& pos, wchar_t close, std::wstring& out)
{
    out.clear();
    while (pos < line.size()) {
        wchar_t c = line[pos++];
        if (c == close)
            return true;
        if (c != L'\\') {
            out += c;
            continue;
        }
        if (pos >= line.size())
            return false;
        c = line[pos++];
        switch (c) {
        case L'a': out += L'\a'; break;
        case L'b': out += L'\b'; break;
        case L'e': out += wchar_t(0x1B); break;
        case L'f': out += L'\f'; break;
        case L'n': out += L'\n'; break;
        case L'r': out += L'\r'; break;
        case L't': out += L'\t'; break;
        case L'v': out += L'\v'; break;
        case L'x': {
            unsigned value = 0;
            int digits = 0;
            // At most four hex digits are taken, so "\x00411" yields character 0x41 followed by a
            // literal "1"; "\x" with no digit stands for the letter x itself.
            for (; digits < 4 && pos < line.size() && HexDigit(line[pos]) >= 0; ++digits)
                value = value * 16 + static_cast<unsigned>(HexDigit(line[pos++]));
            if (digits == 0)
                out += L'x';
            else
                out += static_cast<wchar_t>(value);
            break;
        }
        default:
            if (c >= L'0' && c <= L'7') {
                unsigned value = static_cast<unsigned>(c - L'0');
                // Up to three octal digits in all, counting the first: "\101" is 1*64+0*8+1 = 65.
                // "\8" is not octal, so it lands in the else branch as the character 8.
                for (int digits = 1; digits < 3 && pos < line.size() && line[pos] >= L'0' && line[pos] <= L'7'; ++digits)
                    value = value * 8 + static_cast<unsigned>(line[pos++] - L'0');
                out += static_cast<wchar_t>(value);
            } else {
                out += c;
            }
        }
    }
    return false;  // no closing character
}

// "xx,xx,..." bytes of a hex value; false on anything else.
bool ParseHexBytes(const std::wstring& text, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == L' ' || text[pos] == L'\t' || text[pos] == L','))
            ++pos;
        if (pos >= text.size())
            break;
        int hi = HexDigit(text[pos]);
        // Each byte is two adjacent digits: a lone trailing digit, or "4 1" split by a space,
        // makes lo negative and fails the whole value.
        int lo = pos + 1 < text.size() ? HexDigit(text[pos + 1]) : -1;
        if (hi < 0 || lo < 0)
            return false;
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        pos += 2;
    }
    return true;
}

// A string as the registry hands it out: up to its first zero character.
std::wstring UpToZero(std::wstring s)
{
    std::size_t zero = s.find(L'\0');
    if (zero != std::wstring::npos)
        s.resize(zero);
    return s;
}

// The data after "=": a string for REG_SZ and REG_EXPAND_SZ, whether written as
// "...", str(1|2):"..." or hex(1|2):<UTF-16LE bytes>.
bool ParseStringData(const std::wstring& data, std::wstring& value)
{
    std::size_t pos = 0;
    if (data.compare(0, 1, L"\"") == 0) {
        pos = 1;
    } else if (data.compare(0, 7, L"str(1):") == 0 || data.compare(0, 7, L"str(2):") == 0) {
        if (data.compare(7, 1, L"\"") != 0)
            return false;
        pos = 8;
    } else if (data.compare(0, 7, L"hex(1):") == 0 || data.compare(0, 7, L"hex(2):") == 0) {
        std::vector<std::uint8_t> bytes;
        if (!ParseHexBytes(data.substr(7), bytes))
            return false;
        // Bytes are taken as UTF-16LE pairs, an odd last byte dropped by the halving:
        // "41,00,42,00,00,00" gives "AB" once cut at the zero.
        value = UpToZero(Utf16LeToWide(bytes.data(), bytes.size() / 2));
        return true;
    } else {
        return false;  // dword, binary, multi-string, ...
    }
    std::wstring text;
    if (!ReadEscaped(data, pos, L'"', text))
        return false;
    value = UpToZero(std::move(text));
    return true;
}

std::wstring TrimLineEnd(std::wstring line)
{
    while (!line.empty() && (line.back() == L'\r' || line.back() == L' ' || line.back() == L'\t'))
        line.pop_back();
    return line;
}

} // namespace

bool FindRegistryString(std::string_view fileText, const std::wstring& key, const std::wstring& name,
                        std::wstring& value)
{
    std::istringstream in{std::string(fileText)};
    std::string raw;
    bool inKey = false;
    // inKey carries over from the last bracketed header to every value line after it; each header
    // sets it afresh, so a header that fails to parse ends the match.
    while (std::getline(in, raw)) {
        // Only the line end is trimmed, which drops the CR of CRLF files; a line with leading
        // blanks matches neither a header nor a value and is skipped.
        std::wstring line = TrimLineEnd(Utf8ToWide(raw));
        if (line.empty() || line[0] == L';' || line[0] == L'#')
            continue;
        if (line[0] == L'[') {
            std::size_t pos = 1;
            std::wstring keyName;
            inKey = ReadEscaped(line, pos, L']', keyName) && EqualsNoCase(keyName, key);
            continue;
        }
        if (!inKey)
            continue;
        std::wstring valueName;
        std::size_t pos;
        // @ names the key's default value with an empty name, so asking for name "" finds it.
        if (line[0] == L'@') {
            pos = 1;
        } else if (line[0] == L'"') {
            pos = 1;
            if (!ReadEscaped(line, pos, L'"', valueName))
                continue;
        } else {
            continue;
        }
        // The equals sign must follow the name directly; "x" = ... with blanks around it is
        // skipped.
        if (pos >= line.size() || line[pos] != L'=')
            continue;
        std::wstring data = line.substr(pos + 1);
        // Hex data goes on over the following lines while a line ends in a backslash.
        if (data.compare(0, 3, L"hex") == 0) {
            // Continuation lines are consumed even for values not asked for, so their hex pieces
            // are never read as entries of their own.
            while (!data.empty() && data.back() == L'\\' && std::getline(in, raw)) {
                data.pop_back();
                data += TrimWhite(TrimLineEnd(Utf8ToWide(raw)));
            }
        }
        if (!EqualsNoCase(valueName, name))
            continue;
        // The first value of a matching name decides: when it is no string this returns false
        // without looking at later duplicates.
        return ParseStringData(data, value);
    }
    return false;
}

bool GetMappedWinePrefix(std::string& hostDir)
{
    const auto drives = CPathNamespace::Get().Drives();
    auto c = drives.find(L'C');
    if (c == drives.end())
        return false;
    std::string driveC = c->second;
    // Trailing slashes go, but a lone "/" stays; the path must be strictly longer than "/drive_c"
    // and end in it, so "/home/u/.wine/drive_c/" gives the prefix "/home/u/.wine".
    while (driveC.size() > 1 && driveC.back() == '/')
        driveC.pop_back();
    const std::string tail = "/drive_c";
    if (driveC.size() <= tail.size() || driveC.compare(driveC.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    std::string prefix = driveC.substr(0, driveC.size() - tail.size());
    struct stat st;
    if (stat((prefix + "/user.reg").c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    hostDir = prefix;
    return true;
}

bool ReadUserRegistryString(const std::wstring& key, const std::wstring& name, std::wstring& value)
{
    std::string prefix;
    if (!GetMappedWinePrefix(prefix))
        return false;
    const std::string file = prefix + "/user.reg";
    struct stat st;
    // The size is checked before reading so an oversized file is never loaded; a file that grows
    // after the stat is still read whole.
    if (stat(file.c_str(), &st) != 0 || st.st_size > kMaxRegistryFile)
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return false;
    return FindRegistryString(text.str(), key, name, value);
}
