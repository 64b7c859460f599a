#pragma once
// The system's ANSI code page: Windows-1252 unless configured (QV_ANSI_CODEPAGE or
// SetAnsiCodePage).  Characters it cannot represent become its default character "?".
#include <string>
#include <string_view>

std::string WideToAnsi(const std::wstring& text);
// WideToAnsi(text) appended to `out`.
void AppendAnsi(std::string& out, const std::wstring& text);
std::wstring AnsiToWide(std::string_view bytes);
// AnsiToWide into `out`, whose buffer is reused.
void AssignAnsi(std::wstring& out, std::string_view bytes);
void SetAnsiCodePage(int codePage);  // 1252, or any code page iconv knows as CP<n>
int GetAnsiCodePage();
