/*
 * Keeps the shared twenty-cell palette with an age for each cell (1 the most recently used, 20 the
 * least) and two helpers for the popup: where to place it and whether a cell needs a frame. The
 * ages always form one each of 1 to 20. Reset sets the starting order, Use keeps that order by
 * ageing only the younger cells, and Adopt puts a new colour into the age-20 cell.
 */
#include "options/colorpalette.h"

#include "results/contrast.h"

namespace {
constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    // Red is the low byte, giving the 0x00BBGGRR layout the rest of the palette uses.
    return r | (g << 8) | (b << 16);
}

// The twenty static colours of the Windows default palette, row by row, and the age
// each starts with (1 the most recently used).
struct CInitialCell {
    std::uint32_t colour;
    std::uint8_t age;
};
constexpr CInitialCell kInitial[CColorPalette::kCells] = {
    {Rgb(0, 0, 0), 1},         {Rgb(128, 0, 0), 3},       {Rgb(0, 128, 0), 5},       {Rgb(128, 128, 0), 7},
    {Rgb(0, 0, 128), 9},       {Rgb(128, 0, 128), 11},    {Rgb(0, 128, 128), 13},    {Rgb(192, 192, 192), 15},
    {Rgb(192, 220, 192), 17},  {Rgb(166, 202, 240), 19},  {Rgb(255, 251, 240), 20},  {Rgb(160, 160, 164), 18},
    {Rgb(128, 128, 128), 16},  {Rgb(255, 0, 0), 14},      {Rgb(0, 255, 0), 12},      {Rgb(255, 255, 0), 10},
    {Rgb(0, 0, 255), 8},       {Rgb(255, 0, 255), 6},     {Rgb(0, 255, 255), 4},     {Rgb(255, 255, 255), 2},
};
} // namespace

CColorPalette& CColorPalette::Shared()
{
    // A function-local static, built the first time any button asks for it.
    static CColorPalette palette;
    return palette;
}

void CColorPalette::Reset()
{
    for (std::size_t i = 0; i < kCells; ++i) {
        m_colors[i] = kInitial[i].colour;
        m_ages[i] = kInitial[i].age;
    }
}

int CColorPalette::Find(std::uint32_t colour) const
{
    for (int i = 0; i < kCells; ++i)
        if (m_colors[static_cast<std::size_t>(i)] == colour)
            return i;
    return -1;
}

void CColorPalette::Use(int i)
{
    // Out-of-range indices are ignored, so passing the -1 from Find does nothing.
    if (i < 0 || i >= kCells)
        return;
    // Example: if the cell is age 5, the cells aged 1 to 4 become 2 to 5, this cell becomes 1, and
    // the cells aged 6 to 20 keep their ages, so each age stays held by exactly one cell.
    const std::uint8_t age = m_ages[static_cast<std::size_t>(i)];
    for (std::uint8_t& other : m_ages)
        if (other < age)
            ++other;
    m_ages[static_cast<std::size_t>(i)] = 1;
}

int CColorPalette::Adopt(std::uint32_t colour)
{
    // A colour already in the palette keeps its cell and is only marked as used.
    int cell = Find(colour);
    if (cell < 0) {
        // The cell whose age equals kCells (20) is the one used least recently.
        for (int i = 0; i < kCells; ++i)
            if (m_ages[static_cast<std::size_t>(i)] == kCells)
                cell = i;
        // This is reached only when no cell holds age 20.
        if (cell < 0)
            return -1;
        m_colors[static_cast<std::size_t>(cell)] = colour;
    }
    Use(cell);
    return cell;
}

CPopupPlace PlaceColourPopup(int btnLeft, int btnTop, int btnBottom, int popupWidth, int popupHeight,
                             int screenWidth, int screenHeight)
{
    // Example: a button bottom of 1000 with a popup 100 high on a screen ending at 1050 moves the
    // popup above the button; a left of 1900 with a width of 80 on a screen ending at 1920 gives x
    // = 1840.
    CPopupPlace place{btnLeft, btnBottom};
    if (place.y + popupHeight > screenHeight)
        place.y = btnTop - popupHeight;
    if (place.x + popupWidth > screenWidth)
        place.x -= place.x + popupWidth - screenWidth;
    return place;
}

std::optional<std::uint32_t> CellFrameColour(std::uint32_t cell, std::uint32_t face)
{
    const CRgb fill = RgbFromColorRef(cell);
    const CRgb back = RgbFromColorRef(face);
    // A cell at least 3:1 against the face needs no frame.
    if (ContrastRatio(fill, back) >= kGraphicContrast)
        return std::nullopt;
    return ColorRefFromRgb(ReadableOn(fill, back, kGraphicContrast));
}
