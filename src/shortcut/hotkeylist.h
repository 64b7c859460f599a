#pragma once
// The "Shortcut Key:" list of the Shortcut Properties dialog: "(none)", "CAPITAL",
// "ESCAPE" and the virtual keys 0x20 to 0x87 by their names, with "(none)" where a
// code has no key.  A hot key is a key code in the low byte and the modifiers in the
// high byte.
#include <cstdint>
#include <string>
#include <vector>

constexpr std::uint8_t HOTKEYF_SHIFT_ = 0x01;
constexpr std::uint8_t HOTKEYF_CONTROL_ = 0x02;
constexpr std::uint8_t HOTKEYF_ALT_ = 0x04;

// The 107 items in order.
const std::vector<std::wstring>& HotkeyItems();
// The key code of an item; 0 for a "(none)" item or an index outside the list.
int HotkeyItemCode(int item);
// The item of a key code; 0 ("(none)") for a code the list does not name.
int HotkeyCodeItem(int code);
