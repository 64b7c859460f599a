#include "app/cmdlineoptions.h"

#include "app/pathnormalizer.h"
#include "app/processinfo.h"

namespace {

// Reads the value that starts at `text` (right after the option letter) into `field`
// and cuts the text after the value and the one character that ended it.
void ReadValue(std::wstring& text, std::wstring& field)
{
    if (text.empty())
        return;  // nothing after the letter: the field keeps its value
    std::wstring value;
    std::size_t end;  // index of the character that ended the value (or text size)
    if (text[0] == L'"') {
        end = 1;
        while (end < text.size() && !(text[end] == L'"' && text[end - 1] != L'\''))
            ++end;
        // Inside the quotes '" stands for a quote; its apostrophe goes.
        const std::wstring raw = text.substr(1, end - 1);
        value.reserve(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == L'\'' && i + 1 < raw.size() && raw[i + 1] == L'"')
                continue;
            value.push_back(raw[i]);
        }
    } else {
        end = text.find(L' ');
        if (end == std::wstring::npos)
            end = text.size();
        value = text.substr(0, end);
    }
    field = value;
    text.erase(0, end + 1 < text.size() ? end + 1 : text.size());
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

CCmdLineOptions::CCmdLineOptions(const std::wstring& commandLine) { Parse(commandLine); }

void CCmdLineOptions::Parse(std::wstring text)
{
    for (;;) {
        const std::size_t slash = text.find(L'/');
        if (slash == std::wstring::npos)
            return;
        if (slash + 1 >= text.size())
            return;  // a slash at the very end
        const wchar_t letter = text[slash + 1];
        text.erase(0, slash + 2);
        switch (letter) {
        case L's': case L'S':
            ReadValue(text, m_strSearch);
            if (!m_strSearch.empty())
                m_bSearch = 1;
            break;
        case L'r': case L'R':
            ReadValue(text, m_strReplace);
            if (!m_strReplace.empty())
                m_bReplace = 1;
            break;
        case L'p': case L'P': ReadValue(text, m_strPath); break;
        case L'o': case L'O': ReadValue(text, m_strOutputFile); break;
        case L'f': case L'F': ReadValue(text, m_strScriptFile); break;
        default: {
            // A flag group starts at the letter itself.
            text.insert(text.begin(), letter);
            std::size_t i = 0;
            while (i < text.size() && SetFlag(*this, text[i]))
                ++i;
            if (text.size() - i >= 2)
                text.erase(0, i);
            else
                text.clear();
            break;
        }
        }
        if (!text.empty() && text[0] == L' ')
            text.erase(0, 1);
        if (text.empty())
            return;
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
