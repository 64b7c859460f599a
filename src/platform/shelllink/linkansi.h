#pragma once
// The ANSI (single-byte) strings of a shell link: decoded and encoded through the
// system's ANSI code page.
#include <string>

std::wstring LinkAnsiToWide(const std::string& bytes);
std::string LinkWideToAnsi(const std::wstring& text);
// True when the text survives a trip through the ANSI code page unchanged.
bool LinkFitsAnsi(const std::wstring& text);
