#include "app/tokenizer.h"

#include <cwctype>

bool NextToken(std::wstring& text, std::wstring& token)
{
    std::size_t start = 0;
    while (start < text.size() && std::iswspace(static_cast<wint_t>(text[start])))
        ++start;
    text.erase(0, start);
    if (text.empty())
        return false;

    std::wstring raw;
    std::size_t end;  // index of the character that ends the token (or npos)
    if (text[0] == L'"') {
        end = 1;
        while (end < text.size() && !(text[end] == L'"' && text[end - 1] != L'\\'))
            ++end;
        if (end >= text.size())
            end = std::wstring::npos;
        raw = text.substr(1, end == std::wstring::npos ? std::wstring::npos : end - 1);
    } else {
        end = text.find(L' ');
        raw = text.substr(0, end);
    }
    // The closing quote of the opening-quote form, or the ending space, goes with it.
    text.erase(0, end == std::wstring::npos ? text.size() : end + 1);

    token.clear();
    token.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == L'\\' && i + 1 < raw.size() && raw[i + 1] == L'"')
            continue;  // the quote that follows is taken as it is
        token.push_back(raw[i]);
    }
    return true;
}
