/*
 * Routes text translation through one process-wide translator function, kept in a function-local
 * static. SetTextTranslator installs or clears it; TrText and TrFormat call it when it is set.
 */
#include "app/langmodule_text.h"

#include "platform/wstrings.h"

namespace {

std::function<std::string(const std::string&)>& Translator()
{
    static std::function<std::string(const std::string&)> translator;
    return translator;
}

} // namespace

std::string TrText(const char* text)
{
    // Empty text is returned as it is and never reaches the translator.
    if (!Translator() || !*text)
        return text;
    return Translator()(text);
}

std::wstring TrText(const wchar_t* text)
{
    if (!Translator() || !*text)
        return text;
    // The translator works on UTF-8, so wide text is converted to UTF-8 and back.
    return Utf8ToWide(Translator()(WideToUtf8(text)));
}

std::string TrFormat(const char* text, const std::string& a, const std::string& b, const std::string& c)
{
    const std::string format = TrText(text);
    const std::string* args[] = {&a, &b, &c};
    std::string out;
    // One pass, so that a "%2" inside the first text stays as it is.
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Only %1 to %3 are replaced; "%4" or "%%" stay as they are. With "%2 of %1", a "3" and b
        // "10", the result is "10 of 3".
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] >= '1' && format[i + 1] <= '3') {
            out += *args[format[i + 1] - '1'];
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

void SetTextTranslator(std::function<std::string(const std::string&)> translator)
{
    Translator() = std::move(translator);
}
