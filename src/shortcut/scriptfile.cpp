#include "shortcut/scriptfile.h"

#include <algorithm>
#include <climits>
#include <cwctype>

#include "app/pathnormalizer.h"
#include "app/processinfo.h"
#include "platform/codepage.h"
#include "platform/hresult.h"
#include "platform/winfile.h"
#include "platform/wstrings.h"

// ---------------------------------------------------------------------------------
// Sections and values

const std::wstring* CSection::FindKey(const std::wstring& key) const
{
    for (const auto& line : m_lines) {
        if (line.size() > key.size() && line[key.size()] == L'=' &&
            EqualsNoCase(line.substr(0, key.size()), key))
            return &line;
    }
    return nullptr;
}

bool CSection::GetText(const std::wstring& key, std::wstring& value) const
{
    const std::wstring* line = FindKey(key);
    if (!line)
        return false;
    value = line->substr(key.size() + 1);
    return true;
}

bool CSection::GetNumber(const std::wstring& key, int& value) const
{
    std::wstring text;
    if (!GetText(key, text))
        return false;
    value = ParseScriptNumber(text);
    return true;
}

int ParseScriptNumber(const std::wstring& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    long long n = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        n = n * 10 + (text[i] - L'0');
        if (n > static_cast<long long>(INT_MAX) + 1)
            n = static_cast<long long>(INT_MAX) + 1;  // saturate, no overflow
    }
    if (negative)
        n = -n;
    return static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX));
}

// ---------------------------------------------------------------------------------
// The file

bool CScriptFile::LoadScript(const std::wstring& fileName)
{
    m_sections.clear();
    m_strFileName = fileName;
    m_strError.clear();
    std::vector<std::uint8_t> bytes;
    // A relative name is relative to the current directory, as for any file open.
    const HRESULT hr = ReadWholeFile(MakeFullPath(fileName), bytes);
    if (FAILED(hr)) {
        m_strError = SystemMessage(hr);
        return false;
    }
    return LoadFromBytes(bytes);
}

bool CScriptFile::LoadFromBytes(const std::vector<std::uint8_t>& bytes)
{
    m_sections.clear();
    m_bUnicode = false;
    if (bytes.empty())
        return false;

    std::wstring text;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        m_bUnicode = true;
        text = Utf16LeToWide(bytes.data() + 2, (bytes.size() - 2) / 2);
    } else if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        // Editors on this platform write UTF-8; with its signature the intent is plain.
        text = Utf8ToWide(std::string(bytes.begin() + 3, bytes.end()));
    } else {
        text = AnsiToWide(std::string(bytes.begin(), bytes.end()));
    }

    CSection* current = nullptr;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t lf = text.find(L'\n', pos);
        if (lf == std::wstring::npos)
            break;
        std::wstring line = text.substr(pos, lf - pos);
        pos = lf + 1;
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        const std::size_t close = line.find(L']');
        if (!line.empty() && line[0] == L'[' && close != std::wstring::npos) {
            auto section = std::make_unique<CSection>();
            section->m_strName = line.substr(1, close - 1);
            current = section.get();
            m_sections.push_back(std::move(section));
        } else if (current && !line.empty() && line.find(L'=') != std::wstring::npos) {
            current->m_lines.push_back(std::move(line));
        }
    }
    // A last line without a line break is kept whenever it is not empty.
    if (pos < text.size() && current)
        current->m_lines.push_back(text.substr(pos));
    return true;
}

const CSection* CScriptFile::FindSection(const std::wstring& name) const
{
    for (const auto& s : m_sections)
        if (s->m_strName.size() == name.size() && EqualsNoCase(s->m_strName, name))
            return s.get();
    return nullptr;
}

// ---------------------------------------------------------------------------------
// Actions

void ApplyScriptSection(const CSection& s, CProcessInfo& info)
{
    s.GetText(L"Search_string", info.m_strSearch);
    s.GetText(L"Replace_string", info.m_strReplace);
    s.GetText(L"Mask", info.m_strMask);
    s.GetText(L"Path", info.m_strPath);
    s.GetNumber(L"Search_subdir", info.m_bSubdirs);
    s.GetNumber(L"Show All", info.m_bShowAll);
    s.GetText(L"Ignore Drives", info.m_strIgnoreDrives);
    s.GetNumber(L"Prompt on replace", info.m_bPrompt);
    s.GetNumber(L"Search fields", info.m_nSearchFields);
    s.GetText(L"Output_File", info.m_strOutputFile);
    s.GetNumber(L"Append to output file", info.m_bAppend);
    s.GetNumber(L"Show Progress", info.m_bShowProgress);
    s.GetNumber(L"UNC left", info.m_bUncLeft);
    s.GetNumber(L"Check before replace", info.m_bCheckBeforeReplace);
    s.GetNumber(L"Make tracking", info.m_bMakeTracking);
    s.GetNumber(L"Make Non Tracking", info.m_bMakeNonTracking);
}

namespace {

// The action number of a section named exactly "Action" + a decimal number from 1 up
// (no sign, no leading zero, ignoring case); 0 for any other name.
long long ActionNumber(const std::wstring& name)
{
    static const std::wstring kAction = L"Action";
    if (name.size() <= kAction.size() || !EqualsNoCase(name.substr(0, kAction.size()), kAction))
        return 0;
    const std::wstring digits = name.substr(kAction.size());
    if (digits[0] == L'0' || digits.size() > 10)
        return 0;
    long long n = 0;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9')
            return 0;
        n = n * 10 + (c - L'0');
    }
    return n;
}

} // namespace

int CProcessArray::Load(const std::wstring& fileName)
{
    RemoveAll();
    CScriptFile file;
    if (!file.LoadScript(fileName))
        return 0;

    CProcessInfo defaults;
    if (const CSection* s = file.FindSection(L"Default"))
        ApplyScriptSection(*s, defaults);

    // The actions run in the order of their numbers, gaps skipped, and the first
    // section of a number counts.  Only the sections that are there are visited, so a
    // huge number in a section name cannot make loading run for ever.  The largest
    // number after "Action" bounds the actions; a section spelled with a leading zero
    // or a sign raises that bound but is itself never an action.
    long long bound = 0;
    for (const auto& s : file.m_sections) {
        if (s->m_strName.size() >= 6 && EqualsNoCase(s->m_strName.substr(0, 6), L"Action"))
            bound = std::max<long long>(bound, ParseScriptNumber(s->m_strName.substr(6)));
    }
    std::vector<std::pair<long long, const CSection*>> actions;
    for (const auto& s : file.m_sections) {
        const long long n = ActionNumber(s->m_strName);
        if (n >= 1 && n <= bound)
            actions.emplace_back(n, s.get());
    }
    std::stable_sort(actions.begin(), actions.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    long long previous = 0;
    for (const auto& [n, section] : actions) {
        if (n == previous)
            continue;  // a later section of the same name is never looked up
        previous = n;
        auto entry = std::make_unique<CProcessInfo>(defaults);
        ApplyScriptSection(*section, *entry);
        Add(std::move(entry));
    }
    return GetSize();
}
