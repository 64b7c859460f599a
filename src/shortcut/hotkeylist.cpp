/*
 * Builds the hot key list once and maps between its item indexes and virtual key codes. Items 0 to
 * 2 are fixed: "(none)", CAPITAL (0x14) and ESCAPE (0x1B). From item 3 on, each item is its code
 * minus 29, so item 3 is 0x20 and item 106 is 0x87, giving 107 items.
 */
#include "shortcut/hotkeylist.h"

namespace {

constexpr int kFirstNamedCode = 0x20;
constexpr int kLastNamedCode = 0x87;
constexpr int kCodeOffset = 29;  // item index + 29 = key code, from "SPACE" on

// These codes stay in the list as "(none)" items so that every later index keeps its offset; both
// mappings give 0 for them.
bool HasNoKey(int code) { return (code >= 0x3A && code <= 0x40) || code == 0x5E || code == 0x5F; }

std::vector<std::wstring> BuildItems()
{
    static const wchar_t* const kNamed[] = {
        L"SPACE", L"PRIOR", L"NEXT", L"END", L"HOME", L"LEFT", L"UP", L"RIGHT", L"DOWN",
        L"SELECT", L"PRINT", L"EXECUTE", L"SNAPSHOT", L"INSERT", L"DELETE", L"HELP",
    };
    std::vector<std::wstring> items = {L"(none)", L"CAPITAL", L"ESCAPE"};
    for (int code = kFirstNamedCode; code <= kLastNamedCode; ++code) {
        // Codes 0x20 to 0x2F take the 16 names of kNamed in order; digit and letter codes show as
        // their own character.
        if (code < 0x30)
            items.emplace_back(kNamed[code - 0x20]);
        else if (code <= 0x39)
            items.emplace_back(1, static_cast<wchar_t>(code));
        else if (HasNoKey(code))
            items.emplace_back(L"(none)");
        else if (code <= 0x5A)
            items.emplace_back(1, static_cast<wchar_t>(code));
        else if (code == 0x5B)
            items.emplace_back(L"LWIN");
        else if (code == 0x5C)
            items.emplace_back(L"RWIN");
        else if (code == 0x5D)
            items.emplace_back(L"APPS");
        else if (code <= 0x69)
            items.push_back(L"NUMPAD" + std::to_wstring(code - 0x60));
        else if (code <= 0x6F) {
            static const wchar_t* const kPad[] = {L"MULTIPLY", L"ADD", L"SEPARATOR", L"SUBTRACT", L"DECIMAL",
                                                  L"DIVIDE"};
            items.emplace_back(kPad[code - 0x6A]);
        } else
            items.push_back(L"F" + std::to_wstring(code - 0x70 + 1));
    }
    return items;
}

} // namespace

const std::vector<std::wstring>& HotkeyItems()
{
    static const std::vector<std::wstring> items = BuildItems();
    return items;
}

int HotkeyItemCode(int item)
{
    if (item == 1)
        return 0x14;
    if (item == 2)
        return 0x1B;
    const int code = item + kCodeOffset;
    // item < 3 catches index 0 and negative indexes. Example: item 40 gives code 69 (0x45), which
    // is in range and has a key.
    if (item < 3 || code > kLastNamedCode || HasNoKey(code))
        return 0;
    return code;
}

int HotkeyCodeItem(int code)
{
    if (code == 0x14)
        return 1;
    if (code == 0x1B)
        return 2;
    if (code < kFirstNamedCode || code > kLastNamedCode || HasNoKey(code))
        return 0;
    return code - kCodeOffset;
}
