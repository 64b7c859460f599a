#pragma once
// Icons from .ico files and from the resource directory of PE files (.exe, .dll,
// .ocx, .cpl), read by our own bounded reader.  An icon is kept as a small
// platform-neutral image the GUI turns into a bitmap.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CIconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // ARGB, row by row from the top
    bool empty() const { return pixels.empty(); }
};
using CIconHandle = std::shared_ptr<CIconImage>;  // null = no icon

// ExtractIconW: index -1 gives the number of icons in the file; otherwise the icon
// at `index` (large 32 px or small 16 px variant), or null.
int CountIcons(const std::wstring& winPath);
CIconHandle ExtractIcon(const std::wstring& winPath, int index, bool large);

// The same from bytes in memory (fuzzing, tests).
int CountIconsInBytes(const std::uint8_t* data, std::size_t size);
CIconHandle ExtractIconFromBytes(const std::uint8_t* data, std::size_t size, int index, bool large);
