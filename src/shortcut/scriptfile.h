#pragma once
// Script files: sections of "key=value" lines.  Section "Default" gives the defaults
// of every action, sections "Action1", "Action2", ... the actions themselves, each a
// complete set of processing options.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CProcessInfo;

class CSection {
public:
    std::wstring m_strName;
    std::vector<std::wstring> m_lines;  // as read: key "=" value, nothing trimmed

    // The first line longer than the key whose first characters are the key (ignoring
    // case) followed by "="; null when there is none.
    const std::wstring* FindKey(const std::wstring& key) const;
    // The text after "=" of that line.  False (value unchanged) when the key is absent.
    bool GetText(const std::wstring& key, std::wstring& value) const;
    // The value read as a decimal integer (leading blanks and a sign allowed, reading
    // stops at the first non-digit, no digits give 0).  False when the key is absent.
    bool GetNumber(const std::wstring& key, int& value) const;
};

class CScriptFile {
public:
    // Reads a script file; false for an empty or unreadable file (m_strError then
    // says why, for a file that could not be read).
    bool LoadScript(const std::wstring& fileName);
    // The same from the file's bytes.
    bool LoadFromBytes(const std::vector<std::uint8_t>& bytes);

    // The first section of that name (ignoring case); null when there is none.
    const CSection* FindSection(const std::wstring& name) const;

    std::vector<std::unique_ptr<CSection>> m_sections;
    std::wstring m_strFileName;
    bool m_bUnicode = false;  // the text was UTF-16
    std::wstring m_strError;
};

// Reads a decimal integer the way the C library's string-to-int call does, clamped to
// the int range.
int ParseScriptNumber(const std::wstring& text);

// Applies the keys of one section to a record, in the fixed key order; a missing key
// leaves its field as it was.
void ApplyScriptSection(const CSection& section, CProcessInfo& info);
