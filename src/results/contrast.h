#pragma once
// Contrast of text against its background as the accessibility guidelines measure it
// (relative luminance of sRGB colours, ratio (L1 + 0.05) / (L2 + 0.05)), and the
// least change to a colour that makes it readable: the results list draws the
// user's colours on the theme's backgrounds, which may be dark or coloured.
#include <cstdint>

struct CRgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const CRgb&, const CRgb&) = default;
};

// Ordinary text needs 4.5:1; lines and boxes that are not text need 3:1.
constexpr double kTextContrast = 4.5;
constexpr double kGraphicContrast = 3.0;

// A Windows colour value (red in the low byte) and back.
CRgb RgbFromColorRef(std::uint32_t color);
std::uint32_t ColorRefFromRgb(const CRgb& rgb);

// 0 for black to 1 for white.
double RelativeLuminance(const CRgb& colour);
// From 1 (the same luminance) to 21 (black on white); the order does not matter.
double ContrastRatio(const CRgb& a, const CRgb& b);

// `fg` itself when it reaches `minRatio` against `bg`; otherwise `fg` mixed with black
// or with white, whichever needs the smaller share, by the smallest share that
// reaches it.  One of the two always does for a ratio up to 4.58.
CRgb ReadableOn(const CRgb& fg, const CRgb& bg, double minRatio = kTextContrast);

// The same for a background that must carry a fixed text colour (a selection's
// highlight behind the selection's own text colour): `bg` moved as little as needed.
CRgb BackgroundFor(const CRgb& fg, const CRgb& bg, double minRatio = kTextContrast);
