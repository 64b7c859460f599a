#include "app/langmodule_text.h"

#include <mutex>
#include <unordered_map>

#include "platform/wstrings.h"

namespace {

// A run's workers translate too (a file's error reasons): the translator is asked by one
// thread at a time, and each text only once, since the catalog does not change while
// the program runs.
struct CTextTranslation {
    std::mutex lock;
    std::function<std::string(const std::string&)> translator;
    std::unordered_map<std::string, std::string> done;
};

CTextTranslation& Translation()
{
    static CTextTranslation translation;
    return translation;
}

} // namespace

std::string TrText(const char* text)
{
    if (!*text)
        return text;
    CTextTranslation& translation = Translation();
    const std::lock_guard<std::mutex> hold(translation.lock);
    if (!translation.translator)
        return text;
    const auto [at, added] = translation.done.try_emplace(text);
    if (added)
        at->second = translation.translator(at->first);
    return at->second;
}

std::wstring TrText(const wchar_t* text)
{
    if (!*text)
        return text;
    return Utf8ToWide(TrText(WideToUtf8(text).c_str()));
}

std::string TrFormat(const char* text, const std::string& a, const std::string& b, const std::string& c)
{
    const std::string format = TrText(text);
    const std::string* args[] = {&a, &b, &c};
    std::string out;
    // One pass, so that a "%2" inside the first text stays as it is.
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] >= '1' && format[i + 1] <= '3') {
            out += *args[format[i + 1] - '1'];
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::wstring TrFormat(const char* text, const std::wstring& a, const std::wstring& b, const std::wstring& c)
{
    return Utf8ToWide(TrFormat(text, WideToUtf8(a), WideToUtf8(b), WideToUtf8(c)));
}

void SetTextTranslator(std::function<std::string(const std::string&)> translator)
{
    CTextTranslation& translation = Translation();
    const std::lock_guard<std::mutex> hold(translation.lock);
    translation.translator = std::move(translator);
    translation.done.clear();
}
