#pragma once
// In-band markup of result lines: a file line carries MARK_FILE before the file's
// path; found or missing values stand between MARK_FOUND_BEGIN and MARK_FOUND_END.
constexpr const wchar_t* MARK_FILE = L"\x0001\x0001";
constexpr const wchar_t* MARK_FOUND_BEGIN = L"\x0001\x0002";
constexpr const wchar_t* MARK_FOUND_END = L"\x0001\x0003";
