// Internet shortcut files are INI text.  The file is kept as its lines, each with
// its own bytes and line end, so that a save changes only the lines of the values
// that were set: property sections written by the system, comments, unknown keys
// and odd spacing all come back byte for byte.
#include "platform/urlfile.h"

#include <cwctype>

#include "platform/codepage.h"
#include "platform/winfile.h"
#include "platform/wstrings.h"

namespace {

const wchar_t* const kSection = L"InternetShortcut";
const wchar_t* const kSectionW = L"InternetShortcut.W";
// No Internet shortcut comes near this; a bigger file is not read into memory.
constexpr std::size_t kMaxFileBytes = 4u << 20;

enum class EEncoding { Ansi, Utf8, Utf16 };

struct CLine {
    std::vector<std::uint8_t> raw;  // the line's bytes without its line end
    std::vector<std::uint8_t> eol;  // its line end as found (empty on a last line without one)
    std::wstring text;              // the decoded line
};

// "[name]" -> name; false for any other line.
bool SectionName(const std::wstring& line, std::wstring& name)
{
    std::wstring t = TrimWhite(line);
    if (t.empty() || t[0] != L'[')
        return false;
    std::size_t close = t.find(L']');
    name = TrimWhite(t.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1));
    return true;
}

// "key=value" -> key, value (both trimmed; a value in matching quotes loses them).
bool KeyValue(const std::wstring& line, std::wstring& key, std::wstring& value)
{
    std::size_t eq = line.find(L'=');
    if (eq == std::wstring::npos)
        return false;
    key = TrimWhite(line.substr(0, eq));
    if (key.empty() || key[0] == L';')
        return false;
    value = TrimWhite(line.substr(eq + 1));
    if (value.size() >= 2 && (value[0] == L'"' || value[0] == L'\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return true;
}

bool IsBase64(wchar_t c, unsigned& v)
{
    if (c >= L'A' && c <= L'Z') v = static_cast<unsigned>(c - L'A');
    else if (c >= L'a' && c <= L'z') v = static_cast<unsigned>(c - L'a' + 26);
    else if (c >= L'0' && c <= L'9') v = static_cast<unsigned>(c - L'0' + 52);
    else if (c == L'+') v = 62;
    else if (c == L'/') v = 63;
    else return false;
    return true;
}

bool HasScheme(const std::wstring& url)
{
    std::size_t colon = url.find(L':');
    // One letter before the colon is a drive, not a scheme.
    if (colon == std::wstring::npos || colon < 2 || !std::iswalpha(static_cast<wint_t>(url[0])))
        return false;
    for (std::size_t i = 1; i < colon; ++i) {
        wchar_t c = url[i];
        if (!(c < 0x80 && (std::iswalnum(static_cast<wint_t>(c)) || c == L'+' || c == L'-' || c == L'.')))
            return false;
    }
    return true;
}

} // namespace

bool IsInternetShortcutPath(const std::wstring& path)
{
    return !path.empty() && (path.back() == L'l' || path.back() == L'L');
}

std::wstring GuessUrlProtocol(const std::wstring& url)
{
    if (HasScheme(url))
        return url;
    if (StartsWithNoCase(url, L"www."))
        return L"http://" + url;
    if (StartsWithNoCase(url, L"ftp."))
        return L"ftp://" + url;
    return url;
}

bool Utf7Decode(const std::wstring& text, std::wstring& out)
{
    std::vector<std::uint8_t> units;  // UTF-16LE, so surrogate pairs combine on the way out
    auto push = [&](unsigned u) {
        units.push_back(static_cast<std::uint8_t>(u & 0xFF));
        units.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    for (std::size_t i = 0; i < text.size();) {
        wchar_t c = text[i];
        if (c >= 0x80 || c == 0)
            return false;
        if (c != L'+') {
            push(static_cast<unsigned>(c));
            ++i;
            continue;
        }
        ++i;
        if (i < text.size() && text[i] == L'-') {
            push(L'+');
            ++i;
            continue;
        }
        std::uint32_t bits = 0;
        int nbits = 0;
        unsigned v;
        while (i < text.size() && IsBase64(text[i], v)) {
            bits = ((bits << 6) | v) & 0x3FFFFF;
            nbits += 6;
            if (nbits >= 16) {
                nbits -= 16;
                push((bits >> nbits) & 0xFFFF);
            }
            ++i;
        }
        // Whatever is left over must be padding: zero bits, less than one sextet.
        if (nbits >= 6 || (bits & ((1u << nbits) - 1)) != 0)
            return false;
        if (i < text.size() && text[i] == L'-')
            ++i;
    }
    out = Utf16LeToWide(units.data(), units.size() / 2);
    return true;
}

std::wstring Utf7Encode(const std::wstring& text)
{
    static const char* const kB64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> bytes = WideToUtf16Le(text);
    std::wstring out;
    std::size_t n = bytes.size() / 2;
    for (std::size_t i = 0; i < n;) {
        unsigned u = bytes[2 * i] | (bytes[2 * i + 1] << 8);
        if (u == L'+') {
            out += L"+-";
            ++i;
            continue;
        }
        if (u >= 0x20 && u < 0x7F) {
            out.push_back(static_cast<wchar_t>(u));
            ++i;
            continue;
        }
        out.push_back(L'+');
        std::uint32_t bits = 0;
        int nbits = 0;
        for (; i < n; ++i) {
            u = bytes[2 * i] | (bytes[2 * i + 1] << 8);
            if (u >= 0x20 && u < 0x7F)
                break;
            bits = (bits << 16) | u;
            nbits += 16;
            while (nbits >= 6) {
                nbits -= 6;
                out.push_back(static_cast<wchar_t>(kB64[(bits >> nbits) & 63]));
            }
            bits &= (1u << nbits) - 1;
        }
        if (nbits > 0)
            out.push_back(static_cast<wchar_t>(kB64[(bits << (6 - nbits)) & 63]));
        out.push_back(L'-');
    }
    return out;
}

struct CUrlFile::Impl {
    EEncoding encoding = EEncoding::Ansi;
    std::vector<std::uint8_t> bom;
    std::vector<std::uint8_t> newEol{'\r', '\n'};  // for lines this program adds
    std::vector<CLine> lines;
    std::wstring path;
    CWinFile lock;  // held open (with its lock) after a load with exclusive sharing

    void Parse(const std::uint8_t* data, std::size_t size);
    std::wstring Decode(const std::vector<std::uint8_t>& raw) const;
    std::vector<std::uint8_t> Encode(const std::wstring& text) const;
    bool Representable(const std::wstring& text) const;

    // Index of the section's header line, or npos.
    std::size_t FindSection(const std::wstring& section) const;
    // Index of the key's line inside the section starting at `header`, or npos.
    std::size_t FindKey(std::size_t header, const std::wstring& key, std::wstring* value) const;
    bool Get(const std::wstring& section, const std::wstring& key, std::wstring& value) const;
    void Set(const std::wstring& section, const std::wstring& key, const std::wstring& value);
    void InsertLine(std::size_t at, const std::wstring& text);
};

void CUrlFile::Impl::Parse(const std::uint8_t* data, std::size_t size)
{
    lines.clear();
    bom.clear();
    encoding = EEncoding::Ansi;
    std::size_t pos = 0;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        encoding = EEncoding::Utf16;
        bom.assign(data, data + 2);
        pos = 2;
    } else if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        encoding = EEncoding::Utf8;
        bom.assign(data, data + 3);
        pos = 3;
    }
    const std::size_t unit = encoding == EEncoding::Utf16 ? 2 : 1;
    if (encoding == EEncoding::Utf16)
        newEol = {'\r', 0, '\n', 0};
    else
        newEol = {'\r', '\n'};
    bool eolSeen = false;
    while (pos < size) {
        std::size_t end = pos;
        while (end + unit <= size && !(data[end] == '\n' && (unit == 1 || data[end + 1] == 0)))
            end += unit;
        if (end + unit > size)
            end = size;  // last line without a line end (or an odd trailing byte)
        CLine line;
        std::size_t contentEnd = end;
        if (end < size && contentEnd >= pos + unit && data[contentEnd - unit] == '\r' &&
            (unit == 1 || data[contentEnd - 1] == 0))
            contentEnd -= unit;
        line.raw.assign(data + pos, data + contentEnd);
        std::size_t next = end < size ? end + unit : size;
        line.eol.assign(data + contentEnd, data + next);
        if (!eolSeen && !line.eol.empty()) {
            newEol = line.eol;  // lines added later follow the file's own style
            eolSeen = true;
        }
        line.text = Decode(line.raw);
        lines.push_back(std::move(line));
        pos = next;
    }
}

std::wstring CUrlFile::Impl::Decode(const std::vector<std::uint8_t>& raw) const
{
    switch (encoding) {
    case EEncoding::Utf16: return Utf16LeToWide(raw.data(), raw.size() / 2);
    case EEncoding::Utf8: return Utf8ToWide(std::string(raw.begin(), raw.end()));
    case EEncoding::Ansi: break;
    }
    return AnsiToWide(std::string(raw.begin(), raw.end()));
}

std::vector<std::uint8_t> CUrlFile::Impl::Encode(const std::wstring& text) const
{
    switch (encoding) {
    case EEncoding::Utf16: return WideToUtf16Le(text);
    case EEncoding::Utf8: {
        std::string s = WideToUtf8(text);
        return std::vector<std::uint8_t>(s.begin(), s.end());
    }
    case EEncoding::Ansi: break;
    }
    std::string s = WideToAnsi(text);
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

bool CUrlFile::Impl::Representable(const std::wstring& text) const
{
    return encoding != EEncoding::Ansi || AnsiToWide(WideToAnsi(text)) == text;
}

std::size_t CUrlFile::Impl::FindSection(const std::wstring& section) const
{
    std::wstring name;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (SectionName(lines[i].text, name) && EqualsNoCase(name, section))
            return i;
    return std::wstring::npos;
}

std::size_t CUrlFile::Impl::FindKey(std::size_t header, const std::wstring& key, std::wstring* value) const
{
    std::wstring name, k, v;
    for (std::size_t i = header + 1; i < lines.size(); ++i) {
        if (SectionName(lines[i].text, name))
            break;
        if (KeyValue(lines[i].text, k, v) && EqualsNoCase(k, key)) {
            if (value)
                *value = v;
            return i;
        }
    }
    return std::wstring::npos;
}

bool CUrlFile::Impl::Get(const std::wstring& section, const std::wstring& key, std::wstring& value) const
{
    std::size_t header = FindSection(section);
    return header != std::wstring::npos && FindKey(header, key, &value) != std::wstring::npos;
}

void CUrlFile::Impl::InsertLine(std::size_t at, const std::wstring& text)
{
    if (at > 0 && lines[at - 1].eol.empty()) {
        // A UTF-16 file may end in half a character: completing it keeps every line
        // after it on whole characters, where a reader can find them.
        if (encoding == EEncoding::Utf16 && lines[at - 1].raw.size() % 2 != 0)
            lines[at - 1].raw.push_back(0);
        lines[at - 1].eol = newEol;
    }
    CLine line;
    line.text = text;
    line.raw = Encode(text);
    line.eol = newEol;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

void CUrlFile::Impl::Set(const std::wstring& section, const std::wstring& key, const std::wstring& value)
{
    std::size_t header = FindSection(section);
    if (header == std::wstring::npos) {
        InsertLine(lines.size(), L"[" + section + L"]");
        InsertLine(lines.size(), key + L"=" + value);
        return;
    }
    std::size_t at = FindKey(header, key, nullptr);
    if (at != std::wstring::npos) {
        CLine& line = lines[at];
        // The key keeps its spelling and the spacing before the sign.
        std::wstring text = line.text.substr(0, line.text.find(L'=') + 1) + value;
        if (text != line.text) {
            line.text = text;
            line.raw = Encode(text);
        }
        return;
    }
    // After the section's last non-blank line, so a blank line between sections stays
    // where it was.
    std::size_t end = header + 1;
    std::wstring name;
    while (end < lines.size() && !SectionName(lines[end].text, name))
        ++end;
    std::size_t last = end;
    while (last > header + 1 && TrimWhite(lines[last - 1].text).empty())
        --last;
    InsertLine(last, key + L"=" + value);
}

CUrlFile::CUrlFile() : m_impl(std::make_unique<Impl>()) {}
CUrlFile::~CUrlFile() = default;

HRESULT CUrlFile::Load(const std::wstring& path, std::uint32_t mode)
{
    m_impl->lock.Close();
    std::vector<std::uint8_t> data;
    if (IsExclusiveLoad(mode)) {
        // Exclusive sharing: the lock is held until the object saves or goes away,
        // so nobody else changes the file in between.
        HRESULT hr = OpenForUpdate(m_impl->lock, path);
        if (FAILED(hr))
            return hr;
        // Read to the end; a regular file's short read is its end, without asking again.
        hr = m_impl->lock.ReadAll(data, kMaxFileBytes);
        if (FAILED(hr)) {
            m_impl->lock.Close();
            return hr == HR_INVALID_DATA ? HR_FILE_TOO_LARGE : hr;
        }
    } else {
        // The read stops at the most an Internet shortcut can be.
        HRESULT hr = ReadWholeFile(path, data, kMaxFileBytes);
        if (FAILED(hr))
            return hr == HR_INVALID_DATA ? HR_FILE_TOO_LARGE : hr;
    }
    m_impl->Parse(data.data(), data.size());
    m_impl->path = path;
    return S_OK;
}

HRESULT CUrlFile::Save(const std::wstring& path, bool remember)
{
    const std::wstring target = path.empty() ? m_impl->path : path;
    if (target.empty())
        return E_INVALIDARG;
    // Our own lock stands for the lock the write takes; it ends with the save.
    const bool ours = m_impl->lock.IsOpen() && EqualsNoCase(m_impl->lock.Path(), target);
    HRESULT hr = WriteFileAtomic(target, SaveToBytes(), ours ? &m_impl->lock : nullptr);
    if (ours)
        m_impl->lock.Close();
    if (SUCCEEDED(hr) && remember)
        m_impl->path = target;
    return hr;
}

HRESULT CUrlFile::LoadFromBytes(const std::uint8_t* data, std::size_t size)
{
    if (!data && size)
        return E_INVALIDARG;
    if (size > kMaxFileBytes)
        return HR_INVALID_DATA;
    m_impl->Parse(data, size);
    return S_OK;
}

std::vector<std::uint8_t> CUrlFile::SaveToBytes() const
{
    std::vector<std::uint8_t> out = m_impl->bom;
    for (const CLine& line : m_impl->lines) {
        out.insert(out.end(), line.raw.begin(), line.raw.end());
        out.insert(out.end(), line.eol.begin(), line.eol.end());
    }
    return out;
}

HRESULT CUrlFile::GetURL(std::wstring& url) const
{
    std::wstring value;
    // The Unicode section wins when it holds a value that decodes; a damaged one
    // gives way to the plain section.
    if (m_impl->Get(kSectionW, L"URL", value) && Utf7Decode(value, url) && !url.empty())
        return S_OK;
    url.clear();
    if (m_impl->Get(kSection, L"URL", value) && !value.empty()) {
        url = value;
        return S_OK;
    }
    return S_FALSE;
}

HRESULT CUrlFile::SetURL(const std::wstring& url, std::uint32_t flags)
{
    std::wstring value = (flags & IURL_SETURL_FL_GUESS_PROTOCOL_) ? GuessUrlProtocol(url) : url;
    // A line end inside the value would turn the rest into lines of their own.
    if (value.find_first_of(L"\r\n") != std::wstring::npos || value.find(L'\0') != std::wstring::npos)
        return E_INVALIDARG;
    m_impl->Set(kSection, L"URL", value);
    // The Unicode section is written when the code page cannot hold the address, and
    // kept in step when it exists: a stale one would win the next time the file is read.
    if (!m_impl->Representable(value) || m_impl->FindSection(kSectionW) != std::wstring::npos)
        m_impl->Set(kSectionW, L"URL", Utf7Encode(value));
    return S_OK;
}

HRESULT CUrlFile::GetIconLocation(std::wstring& location, int& index) const
{
    std::wstring value, decoded;
    location.clear();
    index = 0;
    if (m_impl->Get(kSectionW, L"IconFile", value) && Utf7Decode(value, decoded) && !decoded.empty())
        location = decoded;
    else if (m_impl->Get(kSection, L"IconFile", value))
        location = value;
    if (location.empty())
        return S_FALSE;
    if (m_impl->Get(kSection, L"IconIndex", value)) {
        // As the system reads a number from an INI file: optional sign, digits, the rest ignored.
        long long n = 0;
        std::size_t i = 0;
        bool neg = false;
        if (i < value.size() && (value[i] == L'-' || value[i] == L'+'))
            neg = value[i++] == L'-';
        for (; i < value.size() && value[i] >= L'0' && value[i] <= L'9' && n < 0x80000000LL; ++i)
            n = n * 10 + (value[i] - L'0');
        if (n > 0x7FFFFFFFLL)
            n = 0x7FFFFFFFLL;
        index = static_cast<int>(neg ? -n : n);
    }
    return S_OK;
}

HRESULT CUrlFile::SetIconLocation(const std::wstring& location, int index)
{
    if (location.find_first_of(L"\r\n") != std::wstring::npos || location.find(L'\0') != std::wstring::npos)
        return E_INVALIDARG;
    m_impl->Set(kSection, L"IconFile", location);
    m_impl->Set(kSection, L"IconIndex", std::to_wstring(index));
    if (!m_impl->Representable(location) || m_impl->FindSection(kSectionW) != std::wstring::npos)
        m_impl->Set(kSectionW, L"IconFile", Utf7Encode(location));
    return S_OK;
}
