/*
 * Passes the link's ANSI strings through the system code-page helpers.
 */
#include "platform/shelllink/linkansi.h"

#include "platform/codepage.h"

std::wstring LinkAnsiToWide(std::string_view bytes) { return AnsiToWide(bytes); }

void LinkAssignAnsi(std::wstring& out, std::string_view bytes) { AssignAnsi(out, bytes); }

std::string LinkWideToAnsi(const std::wstring& text) { return WideToAnsi(text); }

bool LinkFitsAnsi(const std::wstring& text)
{
    // Pure ASCII text fits without a round trip.
    for (wchar_t c : text)
        if (c >= 0x80)
            return AnsiToWide(WideToAnsi(text)) == text;
    return true;
}
