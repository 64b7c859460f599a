// UTF-16LE as shell links store their strings: pairs combine into one character,
// unpaired surrogates are kept as they are, wherever they stand in the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/wstrings.h"

namespace {

std::vector<std::uint8_t> Units(const std::vector<std::uint16_t>& units)
{
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t u : units) {
        bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return bytes;
}

TEST(Utf16Le, SurrogatesDecodeAtEveryPosition)
{
    // Each special unit at each position of a nine-unit text, so that it falls in
    // every lane of a block of four and in the tail.
    struct CCase {
        const char* what;
        std::vector<std::uint16_t> units;
        std::wstring expected;
    };
    const std::vector<CCase> cases = {
        {"a pair", {0xD83D, 0xDE00}, std::wstring(1, static_cast<wchar_t>(0x1F600))},
        {"a lone high surrogate", {0xD800}, std::wstring(1, static_cast<wchar_t>(0xD800))},
        {"a lone low surrogate", {0xDFFF}, std::wstring(1, static_cast<wchar_t>(0xDFFF))},
        {"the units around them", {0xD7FF, 0xE000, 0xF800, 0xFFFF},
         {static_cast<wchar_t>(0xD7FF), static_cast<wchar_t>(0xE000), static_cast<wchar_t>(0xF800),
          static_cast<wchar_t>(0xFFFF)}},
    };
    for (const CCase& c : cases) {
        for (std::size_t at = 0; at <= 9; ++at) {
            std::vector<std::uint16_t> units(at, u'a');
            units.insert(units.end(), c.units.begin(), c.units.end());
            units.insert(units.end(), 9 - at, u'z');
            const std::wstring expected = std::wstring(at, L'a') + c.expected + std::wstring(9 - at, L'z');
            const std::vector<std::uint8_t> bytes = Units(units);
            EXPECT_EQ(Utf16LeToWide(bytes.data(), units.size()), expected) << c.what << " at " << at;
        }
    }
}

} // namespace
