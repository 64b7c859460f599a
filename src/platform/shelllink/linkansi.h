#pragma once
// The ANSI (single-byte) strings of a shell link: decoded and encoded through the
// system's ANSI code page.
#include <string>
#include <string_view>

std::wstring LinkAnsiToWide(std::string_view bytes);
// LinkAnsiToWide into `out`, whose buffer is reused.
void LinkAssignAnsi(std::wstring& out, std::string_view bytes);
std::string LinkWideToAnsi(const std::wstring& text);
// True when the text survives a trip through the ANSI code page unchanged.
bool LinkFitsAnsi(const std::wstring& text);
