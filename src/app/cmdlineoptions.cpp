#include "app/cmdlineoptions.h"

#include "app/pathnormalizer.h"
#include "app/processinfo.h"
#include "platform/wstrings.h"

#include <sys/stat.h>

#include <algorithm>
#include <string_view>

namespace {

bool IsValueLetter(wchar_t c) { return std::wstring_view(L"sSrRpPoOfF").find(c) != std::wstring_view::npos; }
bool IsFlagLetter(wchar_t c) { return std::wstring_view(L"cdqtnCDQTN").find(c) != std::wstring_view::npos; }

// The value that starts at `at` (right after the option letter).  Returns false when
// nothing follows the letter (the field then keeps its value); `next` is where the
// text goes on: after the value and the one character that ended it.
bool ReadValue(const std::wstring& text, std::size_t at, std::wstring& value, std::size_t& next)
{
    value.clear();
    if (at >= text.size()) {
        next = text.size();
        return false;
    }
    std::size_t end;  // index of the character that ended the value (or text size)
    if (text[at] == L'"') {
        end = at + 1;
        while (end < text.size() && !(text[end] == L'"' && text[end - 1] != L'\''))
            ++end;
        // Inside the quotes '" stands for a quote; its apostrophe goes.
        for (std::size_t i = at + 1; i < end; ++i) {
            if (text[i] == L'\'' && i + 1 < end && text[i + 1] == L'"')
                continue;
            value.push_back(text[i]);
        }
    } else {
        end = text.find(L' ', at);
        if (end == std::wstring::npos)
            end = text.size();
        value = text.substr(at, end - at);
    }
    next = end + 1 < text.size() ? end + 1 : text.size();
    return true;
}

// Where a word that is no option ends: a quoted word (as the start-up tokenizer quotes
// it, \" inside) at its closing quote, any other at the next space.
std::size_t SkipWord(const std::wstring& text, std::size_t at)
{
    if (text[at] == L'"') {
        std::size_t end = at + 1;
        while (end < text.size() && !(text[end] == L'"' && text[end - 1] != L'\\'))
            ++end;
        return end < text.size() ? end + 1 : text.size();
    }
    const std::size_t end = text.find(L' ', at);
    return end == std::wstring::npos ? text.size() : end;
}

bool SetFlag(CCmdLineOptions& rec, wchar_t c)
{
    switch (c) {
    case L'c': case L'C': rec.m_bCheck = 1; return true;
    case L'd': case L'D': rec.m_bSubdirs = 1; return true;
    case L'q': case L'Q': rec.m_bQuit = 1; return true;
    case L't': case L'T': rec.m_bMakeTracking = 1; return true;
    case L'n': case L'N': rec.m_bMakeNonTracking = 1; return true;
    default: return false;
    }
}

} // namespace

bool IsHostPathWord(const std::wstring& word)
{
    if (word.empty() || word[0] != L'/')
        return false;
    struct stat st;
    return lstat(WideToUtf8(word).c_str(), &st) == 0;
}

CCmdLineOptions::CCmdLineOptions(const std::wstring& commandLine) { Parse(commandLine); }

void CCmdLineOptions::Parse(const std::wstring& text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == L' ') {
            ++pos;
            continue;
        }
        if (text[pos] != L'/') {
            pos = SkipWord(text, pos);  // not an option: a path, a program name, ...
            continue;
        }
        std::size_t wordEnd = text.find(L' ', pos);
        if (wordEnd == std::wstring::npos)
            wordEnd = text.size();
        const std::wstring word = text.substr(pos, wordEnd - pos);
        if (word.size() < 2) {  // a slash alone
            pos = wordEnd;
            continue;
        }
        const wchar_t letter = text[pos + 1];
        if (IsValueLetter(letter)) {
            std::wstring value;
            std::size_t next;
            const bool given = ReadValue(text, pos + 2, value, next);
            // "/srv" or "/opt/app" read as "/s" or "/o" with a value would make a
            // host path an option: what names an existing host path is a path.
            if (IsHostPathWord(std::wstring(L"/") + letter + value)) {
                pos = std::max(next, wordEnd);
                continue;
            }
            pos = next;
            if (!given)
                continue;  // nothing after the letter: the field keeps its value
            switch (letter) {
            case L's': case L'S':
                m_strSearch = value;
                if (!m_strSearch.empty())
                    m_bSearch = 1;
                break;
            case L'r': case L'R':
                m_strReplace = value;
                if (!m_strReplace.empty())
                    m_bReplace = 1;
                break;
            case L'p': case L'P': m_strPath = value; break;
            case L'o': case L'O': m_strOutputFile = value; break;
            default: m_strScriptFile = value; break;
            }
            continue;
        }
        // A flag group.  A word holding a second slash ("/nonexistent/thing") or
        // naming an existing host path is a path, never flags.
        if (word.find(L'/', 1) != std::wstring::npos || IsHostPathWord(word)) {
            pos = wordEnd;
            continue;
        }
        for (std::size_t i = 1; i < word.size(); ++i) {
            if (!IsFlagLetter(word[i])) {
                // A letter that takes no value has no text after it: "/nfoo" is no
                // "/n" with something dropped, it is a mistake, and nothing may run.
                m_strUnknown = word;
                return;
            }
        }
        for (std::size_t i = 1; i < word.size(); ++i)
            SetFlag(*this, word[i]);
        pos = wordEnd;
    }
}

void ApplyCmdLineRecord(const CCmdLineOptions& rec, CProcessInfo& info, std::wstring& scriptFile,
                        std::unique_ptr<CProcessArray>& script)
{
    info.m_strOutputFile = rec.m_strOutputFile;
    scriptFile = rec.m_strScriptFile;
    if (!rec.m_strSearch.empty())
        info.m_strSearch = rec.m_strSearch;
    if (rec.m_bReplace || rec.m_bMakeTracking || rec.m_bMakeNonTracking)
        info.m_strReplace = rec.m_strReplace;
    if (!rec.m_strPath.empty()) {
        std::wstring path = rec.m_strPath;
        NormalizePath(path);
        if (!path.empty())
            info.m_strPath = path;
    }
    script.reset();
    if (!scriptFile.empty()) {
        auto queue = std::make_unique<CProcessArray>();
        if (queue->Load(scriptFile) > 0) {
            queue->m_saved = info;
            script = std::move(queue);
        }
    }
    info.m_bSubdirs = rec.m_bSubdirs;
}

void SetActionFromEntry(CCmdLineOptions& rec, const CProcessInfo& entry)
{
    const bool find = !entry.m_strSearch.empty();
    if (!entry.m_strReplace.empty()) {
        rec.m_bSearch = 0;
        rec.m_bCheck = find ? 0 : 1;
        rec.m_bReplace = find ? 1 : 0;
    } else {
        rec.m_bCheck = find ? 0 : 1;
        rec.m_bSearch = find ? 1 : 0;
        rec.m_bReplace = 0;
    }
    rec.m_bMakeTracking = entry.m_bMakeTracking;
    rec.m_bMakeNonTracking = entry.m_bMakeNonTracking;
    if (rec.m_bMakeTracking || rec.m_bMakeNonTracking) {
        rec.m_bCheck = 0;
        rec.m_bSearch = 0;
        rec.m_bReplace = 1;
    }
}
