// libFuzzer target for the Internet-shortcut codec: any input loads, saving without a
// change gives the same bytes back, and a URL that was set reads back after a save.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <string>

#include "platform/urlfile.h"
#include "platform/wstrings.h"

namespace {

void Require(bool ok)
{
    if (!ok)
        std::abort();
}

// Values a reader trims or unquotes cannot come back as they were set.
bool ReadsBackAsSet(const std::wstring& v)
{
    if (v.empty() || v.find_first_of(L"\r\n", 0) != std::wstring::npos || v.find(L'\0') != std::wstring::npos)
        return false;
    if (std::iswspace(static_cast<wint_t>(v.front())) || std::iswspace(static_cast<wint_t>(v.back())))
        return false;
    if (v.size() >= 2 && (v.front() == L'"' || v.front() == L'\'') && v.back() == v.front())
        return false;
    return true;
}

// The file keeps text as UTF-16, where a high surrogate followed by a low one is the
// character they pair into, however the wide string spelled the two: a split pair
// reads back joined, so values are compared as UTF-16.
bool SameText(const std::wstring& a, const std::wstring& b)
{
    return WideToUtf16Le(a) == WideToUtf16Le(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The whole input is the file, so real files seed it; the value set afterwards is
    // the file's last line, which the mutations reach as easily.
    const std::string file(reinterpret_cast<const char*>(data), size);
    const auto* bytes = data;
    const std::size_t lastLine = file.rfind('\n', size ? size - 2 : 0);
    std::wstring newUrl = Utf8ToWide(file.substr(lastLine == std::string::npos ? 0 : lastLine + 1, 300));
    for (wchar_t& c : newUrl)
        if (static_cast<std::uint32_t>(c) > 0x10FFFF)
            c = 0xFFFD;  // no such character exists, in UTF-16 or anywhere else
    const std::uint32_t flags = (size & 1) ? IURL_SETURL_FL_GUESS_PROTOCOL_ : 0;
    const int iconIndex = static_cast<int>(size) - 100;

    CUrlFile url;
    Require(url.LoadFromBytes(bytes, file.size()) == S_OK);
    std::wstring address, icon;
    int index = 0;
    HRESULT hr = url.GetURL(address);
    Require((hr == S_OK && !address.empty()) || (hr == S_FALSE && address.empty()));
    url.GetIconLocation(icon, index);
    Require(url.SaveToBytes() == std::vector<std::uint8_t>(file.begin(), file.end()));

    // Decoding what was encoded gives the text back.
    std::wstring decoded;
    Require(Utf7Decode(Utf7Encode(newUrl), decoded) && SameText(decoded, newUrl));

    hr = url.SetURL(newUrl, flags);
    const std::wstring expected = flags ? GuessUrlProtocol(newUrl) : newUrl;
    if (FAILED(hr))
        return 0;
    url.SetIconLocation(newUrl, iconIndex);
    std::vector<std::uint8_t> saved = url.SaveToBytes();
    CUrlFile again;
    Require(again.LoadFromBytes(saved.data(), saved.size()) == S_OK);
    if (ReadsBackAsSet(expected)) {
        Require(again.GetURL(address) == S_OK && SameText(address, expected));
        Require(again.GetIconLocation(icon, index) == S_OK && SameText(icon, newUrl) && index == iconIndex);
    }
    return 0;
}
