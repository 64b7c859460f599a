#pragma once
// The twenty-colour palette that every colour button's popup shows, with the
// recency of each cell so that a colour chosen through "Other..." replaces the cell
// used least recently.  Kept in memory only: it starts afresh with every program.
#include <array>
#include <cstdint>
#include <optional>

class CColorPalette {
public:
    static constexpr int kCells = 20;

    CColorPalette() { Reset(); }
    // The palette every button shares.
    static CColorPalette& Shared();

    // Back to the Windows default palette and its initial ages.
    void Reset();

    // Index of the cell holding `colour` (0x00BBGGRR), or -1.
    int Find(std::uint32_t colour) const;
    // Cell `i` was used: every cell younger than it ages by one, it becomes age 1.
    void Use(int i);
    // A colour came from the colour dialog: its cell when it is there, else the oldest
    // cell takes it; that cell is used.  Returns the cell.
    int Adopt(std::uint32_t colour);

    std::uint32_t Colour(int i) const { return m_colors[static_cast<std::size_t>(i)]; }
    int Age(int i) const { return m_ages[static_cast<std::size_t>(i)]; }

private:
    std::array<std::uint32_t, kCells> m_colors{};
    std::array<std::uint8_t, kCells> m_ages{};
};

// Where the popup of a colour button goes, in screen coordinates: its top-left corner
// at the button's lower-left one; above the button when it would reach below the
// screen; shifted left when it would reach beyond the screen's right edge.
struct CPopupPlace {
    int x;
    int y;
};
CPopupPlace PlaceColourPopup(int btnLeft, int btnTop, int btnBottom, int popupWidth, int popupHeight,
                             int screenWidth, int screenHeight);

// A cell filled with `cell` on a popup whose face is `face` (both 0x00BBGGRR): none
// when it stands out by itself (3:1, as lines and boxes need), else the colour of a
// one-pixel frame that makes it stand out (a white cell on a light face gets a grey one).
std::optional<std::uint32_t> CellFrameColour(std::uint32_t cell, std::uint32_t face);
