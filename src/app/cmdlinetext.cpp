/*
 * Rebuilds one command-line text from words the shell has already split, and takes the runner's
 * own double-dash options out of those words first. JoinCommandLine picks one of two quoting rules
 * for each word: a slash option with a value is quoted after its two letters with '" for a quote,
 * and any other word is quoted whole with \" for a quote. TakeRunnerOptions rewrites the word list
 * in place and reports the first unknown double-dash word.
 */
#include "app/cmdlinetext.h"

namespace {

bool NeedsQuotes(const std::wstring& text)
{
    // An empty word is quoted as "" so that it still counts as a word once joined.
    return text.empty() || text.find_first_of(L" \t\"") != std::wstring::npos;
}

bool IsValueOption(const std::wstring& word)
{
    if (word.size() < 2 || word[0] != L'/')
        return false;
    switch (word[1]) {
    case L's': case L'S': case L'r': case L'R': case L'p': case L'P':
    case L'o': case L'O': case L'f': case L'F':
        return true;
    default:
        return false;
    }
}

std::wstring QuoteWith(const std::wstring& text, const wchar_t* quoteEscape)
{
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        if (c == L'"')
            out += quoteEscape;
        else
            out += c;
    }
    out += L'"';
    return out;
}

} // namespace

std::wstring JoinCommandLine(const std::vector<std::wstring>& words)
{
    std::wstring line;
    for (const std::wstring& word : words) {
        if (!line.empty())
            line += L' ';
        // For example, the word /pMy Dir becomes /p"My Dir", and /pa"b becomes /p"a'"b".
        if (IsValueOption(word)) {
            const std::wstring value = word.substr(2);
            // Quoted already (the shell passed the quotes through): leave it alone.
            if (!value.empty() && value.front() == L'"')
                line += word;
            else if (value.find_first_of(L" \t\"") != std::wstring::npos)
                line += word.substr(0, 2) + QuoteWith(value, L"'\"");
            else
                line += word;
        } else if (NeedsQuotes(word)) {
            // For example, the word a"b becomes "a\"b".
            line += QuoteWith(word, L"\\\"");
        } else {
            line += word;
        }
    }
    return line;
}

bool TakeRunnerOptions(std::vector<std::wstring>& words, std::wstring& profile, std::wstring& unknown)
{
    std::vector<std::wstring> rest;
    bool ok = true;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::wstring& word = words[i];
        if (word == L"--") {
            // Words after "--" are kept even when they begin with "--"; the "--" itself is
            // dropped.
            rest.insert(rest.end(), words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.end());
            break;
        }
        if (word == L"--profile" && i + 1 < words.size()) {
            // A "--profile" that is the last word has no value, so it falls through to the branch
            // below and is refused.
            profile = words[++i];
        } else if (word.rfind(L"--profile=", 0) == 0) {
            profile = word.substr(10);
        } else if (word.rfind(L"--", 0) == 0) {
            // Only the first unknown word is kept, but every later one still leaves the result
            // false.
            if (ok)
                unknown = word;
            ok = false;
        } else {
            rest.push_back(word);
        }
    }
    words.swap(rest);
    return ok;
}
