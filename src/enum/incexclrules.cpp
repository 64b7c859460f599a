/*
 * Converts one line of a ";" mask text to the editor's fields and back, and keeps the editor's
 * list of lines. m_nSel is the line an action works on, and m_nCurSel is the line whose fields are
 * shown. Each action first writes the fields into the selected line with Store, then Load reads
 * the newly selected line back. Fields that give an empty text remove their line, and a
 * single-space placeholder stands for a line just added and is left out when the lines are joined.
 */
#include "enum/incexclrules.h"

namespace {
bool StartsWith(const std::wstring& s, const wchar_t* prefix)
{
    return s.rfind(prefix, 0) == 0;
}
bool EndsWith(const std::wstring& s, const std::wstring& suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
} // namespace

const std::wstring CIncExclEditor::kPlaceholder = L" ";

CIncExclFields RuleFieldsFromText(const std::wstring& line)
{
    std::wstring text = line == CIncExclEditor::kPlaceholder ? std::wstring() : line;
    CIncExclFields f;
    f.m_nType = 0;
    if (!text.empty() && text[0] == L'~') {
        f.m_nType = 1;
        text.erase(0, 1);
    }
    f.m_nDirMode = 0;
    // For example, "~\*\src\*\*.cpp" gives type 1 and files "*.cpp". Its directory part
    // "\*\src\*\" then loses the leading "\*" and the trailing "*\", leaving "\src\" with both
    // level flags set.
    const std::size_t slash = text.rfind(L'\\');
    if (slash == std::wstring::npos) {
        f.m_strFiles = text;
        return f;
    }
    f.m_strFiles = text.substr(slash + 1);
    std::wstring dir = text.substr(0, slash + 1);
    f.m_nDirMode = 1;
    // "\*\" and "*\" need a directory of their own between them, hence four characters.
    if (dir.size() >= 4 && StartsWith(dir, L"\\*\\")) {
        f.m_bAnyLevels = 1;
        dir.erase(0, 2);
    }
    if (dir.size() >= 4 && EndsWith(dir, L"\\*\\")) {
        f.m_bAlsoSubdirs = 1;
        dir.erase(dir.size() - 2);
    }
    f.m_strDirMatch = dir;
    return f;
}

std::wstring RuleTextFromFields(CIncExclFields& f)
{
    std::wstring text;
    // A directory mode of 1 with an empty directory writes the file mask alone.
    if (f.m_nDirMode == 1 && !f.m_strDirMatch.empty()) {
        // The start directory itself has no levels above or below to speak of.
        if (f.m_strDirMatch == L"\\") {
            f.m_bAlsoSubdirs = 0;
            f.m_bAnyLevels = 0;
        }
        if (f.m_bAnyLevels)
            text += L"\\*";
        // Backslashes are added at both ends only where missing, so "src" and "\src\" give the
        // same text.
        if (f.m_strDirMatch.front() != L'\\')
            text += L'\\';
        text += f.m_strDirMatch;
        if (f.m_strDirMatch.back() != L'\\')
            text += L'\\';
        if (f.m_bAlsoSubdirs)
            text += L"*\\";
        text += f.m_strFiles;
    } else {
        text = f.m_strFiles;
    }
    // The type marker goes only on a nonempty text, so empty fields stay empty and Store removes
    // their line.
    if (!text.empty() && f.m_nType == 1)
        text.insert(0, 1, L'~');
    return text;
}

std::vector<std::wstring> SplitMaskLines(const std::wstring& mask)
{
    std::vector<std::wstring> lines;
    std::size_t begin = 0;
    // Empty entries between separators are kept, but a trailing ";" gives no empty last line and
    // an empty mask gives no lines: "a;;b;" splits into "a", "", "b".
    while (begin < mask.size()) {
        const std::size_t end = mask.find(L';', begin);
        if (end == std::wstring::npos) {
            lines.push_back(mask.substr(begin));
            break;
        }
        lines.push_back(mask.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

std::wstring JoinMaskLines(const std::vector<std::wstring>& lines)
{
    std::wstring mask;
    for (const std::wstring& line : lines) {
        if (line == CIncExclEditor::kPlaceholder)
            continue;
        mask += line;
        mask += L';';
    }
    // Drops the separator written after the last kept line.
    if (!mask.empty())
        mask.pop_back();
    return mask;
}

CIncExclEditor::CIncExclEditor(const std::wstring& mask) : m_strMasks(mask), m_lines(SplitMaskLines(mask))
{
    if (!m_lines.empty()) {
        Select(0);
        m_nCurSel = 0;
        Load();
    }
}

void CIncExclEditor::Select(int index)
{
    // An index outside the lines selects none (-1); Store and Delete then change no line.
    m_nSel = index >= 0 && index < static_cast<int>(m_lines.size()) ? index : -1;
}

void CIncExclEditor::Load()
{
    m_fields = RuleFieldsFromText(m_nSel >= 0 ? m_lines[static_cast<std::size_t>(m_nSel)] : std::wstring());
}

bool CIncExclEditor::Store()
{
    const std::wstring text = RuleTextFromFields(m_fields);
    // Returns true only when a line was actually removed, which callers use to end their action or
    // to shift an index.
    if (text.empty()) {
        const bool had = m_nSel >= 0;
        Delete();
        return had;
    }
    if (m_nSel >= 0) {
        m_lines[static_cast<std::size_t>(m_nSel)] = text;
        m_nCurSel = m_nSel;
    }
    return false;
}

void CIncExclEditor::Add()
{
    // The fields shown so far are stored into the new last line, so it starts as a copy of them;
    // empty fields remove it again at once.
    m_lines.push_back(kPlaceholder);
    Select(static_cast<int>(m_lines.size()) - 1);
    m_nCurSel = m_nSel;
    Store();
    Load();
}

void CIncExclEditor::Insert()
{
    // With nothing selected, the new line goes to the end.
    const int at = m_nSel >= 0 ? m_nSel : static_cast<int>(m_lines.size());
    m_lines.insert(m_lines.begin() + at, kPlaceholder);
    Select(at);
    m_nCurSel = m_nSel;
    Store();
    Load();
}

void CIncExclEditor::Apply()
{
    Store();
    Load();
}

void CIncExclEditor::Delete()
{
    if (m_nSel < 0)
        return;
    m_lines.erase(m_lines.begin() + m_nSel);
    const int last = static_cast<int>(m_lines.size()) - 1;
    // The selection moves to the line that took the deleted one's place, or to the new last line;
    // it becomes -1 when no lines remain.
    Select(m_nSel <= last ? m_nSel : last);
    m_nCurSel = m_nSel;
    Load();
}

void CIncExclEditor::Up()
{
    const int i = m_nSel;
    // Empty fields remove their line: that is the whole action then.
    if (Store() || i <= 0 || i >= static_cast<int>(m_lines.size()))
        return;
    const std::wstring text = m_lines[static_cast<std::size_t>(i)];
    m_lines.erase(m_lines.begin() + i);
    m_lines.insert(m_lines.begin() + (i - 1), text);
    Select(i - 1);
    m_nCurSel = m_nSel;
    Load();
}

void CIncExclEditor::Down()
{
    const int i = m_nSel;
    // The last line has nowhere to go; moving it would only lose it.
    if (Store() || i < 0 || i + 1 >= static_cast<int>(m_lines.size()))
        return;
    const std::wstring text = m_lines[static_cast<std::size_t>(i)];
    m_lines.erase(m_lines.begin() + i);
    m_lines.insert(m_lines.begin() + (i + 1), text);
    Select(i + 1);
    m_nCurSel = m_nSel;
    Load();
}

void CIncExclEditor::SelectLine(int j)
{
    if (m_nCurSel >= 0 && m_nCurSel < static_cast<int>(m_lines.size())) {
        const int old = m_nCurSel;
        Select(old);
        if (Store() && old < j)
            --j;
        Select(j);
        m_nCurSel = m_nSel;
    } else {
        Select(j);
    }
    Load();
    m_nCurSel = m_nSel;
}

void CIncExclEditor::Ok()
{
    // The shown fields go into their line before the lines are joined into m_strMasks.
    Store();
    m_strMasks = JoinMaskLines(m_lines);
}
