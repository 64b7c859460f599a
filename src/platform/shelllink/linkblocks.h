#pragma once
// The typed extra-data blocks the program reads or writes.  Every other block is
// kept as the bytes it was read from.
#include <cstdint>
#include <string>
#include <vector>

struct CExtraBlock;

// Environment (0xA0000001), Darwin (0xA0000006) and icon environment (0xA0000007)
// blocks hold one path twice: 260 ANSI bytes and 260 UTF-16 units, each ended by a
// NUL and possibly followed by leftovers of an older value.
constexpr std::size_t kStringBlockSize = 0x314;
constexpr std::size_t kStringBlockChars = 260;

// The block's text (the Unicode form when it is not empty); false for a block too
// short to be one.
bool ReadStringBlock(const CExtraBlock& block, std::wstring& text);
// A new block; false when the text does not fit 259 characters and its NUL.
bool BuildStringBlock(std::uint32_t signature, const std::wstring& text, std::vector<std::uint8_t>& raw);
