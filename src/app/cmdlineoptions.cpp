#include "app/cmdlineoptions.h"

#include "app/messageids.h"
#include "app/messages.h"
#include "app/pathnormalizer.h"
#include "app/processinfo.h"
#include "platform/findfile.h"
#include "platform/winpath.h"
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

// A word that is no option: a quoted word (as the start-up tokenizer quotes it, \"
// inside) runs to its closing quote, any other to the next space.  Returns where the
// text goes on.
std::size_t ReadWord(const std::wstring& text, std::size_t at, std::wstring& word)
{
    word.clear();
    if (text[at] == L'"') {
        std::size_t end = at + 1;
        for (; end < text.size() && text[end] != L'"'; ++end) {
            if (text[end] == L'\\' && end + 1 < text.size() && text[end + 1] == L'"')
                ++end;
            word.push_back(text[end]);
        }
        return end < text.size() ? end + 1 : text.size();
    }
    std::size_t end = text.find(L' ', at);
    if (end == std::wstring::npos)
        end = text.size();
    word = text.substr(at, end - at);
    return end;
}

// Whether a typed path names an existing file or folder; `full` receives it in
// Windows form.  A wildcard names no one path.
bool NamesExistingPath(const std::wstring& typed, std::wstring& full)
{
    if (HasWildcards(typed))
        return false;
    full = MakeFullPath(typed);
    std::string host;
    struct stat st;
    return !full.empty() && CPathNamespace::Get().Resolve(full, host) && stat(host.c_str(), &st) == 0;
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
            std::wstring word;
            pos = ReadWord(text, pos, word);
            AddPathWord(word);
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
                AddPathWord(std::wstring(L"/") + letter + value);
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
            AddPathWord(word);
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

void CCmdLineOptions::AddPathWord(const std::wstring& word)
{
    if (word.empty())
        return;
    std::wstring full;
    if (NamesExistingPath(word, full))
        m_paths.push_back(full);
    else if (m_strStray.empty())
        m_strStray = word;
}

bool CCmdLineOptions::RequestsRun() const
{
    return m_bCheck || m_bSearch || m_bReplace || m_bMakeTracking || m_bMakeNonTracking || !m_strScriptFile.empty();
}

std::wstring CCmdLineOptions::Refusal() const
{
    if (!m_strUnknown.empty())
        return FormatMessageArgs(LoadMessage(msg::kUnknownOption), m_strUnknown);
    if (!m_paths.empty() && !m_strPath.empty())
        return FormatMessageArgs(LoadMessage(msg::kPathGivenTwice), m_paths.front(), m_strPath);
    if (!m_strStray.empty() && RequestsRun())
        return FormatMessageArgs(LoadMessage(msg::kNoOptionNoFile), m_strStray);
    return std::wstring();
}

std::wstring CCmdLineOptions::GivenPath() const
{
    if (!m_strPath.empty())
        return m_strPath;
    std::wstring list;
    for (const std::wstring& path : m_paths) {
        if (!list.empty())
            list += L';';
        list += path;
    }
    return list;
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
    if (std::wstring path = rec.GivenPath(); !path.empty()) {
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
