#include "platform/shelllink/linkansi.h"

// Windows-1252 until the platform's code-page service is linked in; the links the
// program meets were written on Western systems far more often than not.
namespace {

const wchar_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

std::wstring LinkAnsiToWide(const std::string& bytes)
{
    std::wstring out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        unsigned char c = static_cast<unsigned char>(ch);
        out.push_back(c >= 0x80 && c < 0xA0 ? kHigh1252[c - 0x80] : static_cast<wchar_t>(c));
    }
    return out;
}

std::string LinkWideToAnsi(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        if (wc < 0x80 || (wc >= 0xA0 && wc < 0x100)) {
            out.push_back(static_cast<char>(wc));
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i) {
            if (kHigh1252[i] == wc) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        }
        out.push_back(mapped);
    }
    return out;
}

bool LinkFitsAnsi(const std::wstring& text)
{
    return LinkAnsiToWide(LinkWideToAnsi(text)) == text;
}
