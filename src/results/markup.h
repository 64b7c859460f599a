#pragma once
#include <string>

// In-band markup of result lines: a file line carries MARK_FILE before the file's
// path; found or missing values stand between MARK_FOUND_BEGIN and MARK_FOUND_END.
constexpr const wchar_t* MARK_FILE = L"\x0001\x0001";
constexpr const wchar_t* MARK_FOUND_BEGIN = L"\x0001\x0002";
constexpr const wchar_t* MARK_FOUND_END = L"\x0001\x0003";

// Line kinds, decided over the whole text: a file line carries MARK_FILE anywhere
// (the summary line has it at position 0); a hit line has no MARK_FILE but at least
// one MARK_FOUND_BEGIN; every other line is plain.
inline bool IsFileLine(const std::wstring& text)
{
    return text.find(MARK_FILE) != std::wstring::npos;
}

inline bool IsHitLine(const std::wstring& text)
{
    return !IsFileLine(text) && text.find(MARK_FOUND_BEGIN) != std::wstring::npos;
}
