#include "results/contrast.h"

#include <array>
#include <cmath>

namespace {

// The linear light of each 8-bit sRGB channel value, computed once.
const std::array<double, 256>& LinearTable()
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[static_cast<std::size_t>(i)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table;
}

std::uint8_t MixChannel(std::uint8_t from, std::uint8_t to, int share)
{
    // share / 255 of the way from `from` to `to`, rounded to the nearest value.
    const int diff = static_cast<int>(to) - static_cast<int>(from);
    return static_cast<std::uint8_t>(from + (diff * share + (diff >= 0 ? 127 : -127)) / 255);
}

CRgb Mix(const CRgb& from, const CRgb& to, int share)
{
    return CRgb{MixChannel(from.r, to.r, share), MixChannel(from.g, to.g, share), MixChannel(from.b, to.b, share)};
}

// The smallest share (0..255) of `target` mixed into `colour` that reaches `minRatio`
// against `other`, or -1 when even the target itself does not.  Mixing towards black
// or white moves the luminance one way only, so once the ratio is reached on the far
// side of `other` it stays reached: a binary search finds the first share.
int SmallestShare(const CRgb& colour, const CRgb& target, const CRgb& other, double minRatio)
{
    const bool darker = RelativeLuminance(target) < RelativeLuminance(other);
    auto reaches = [&](int share) {
        const CRgb mixed = Mix(colour, target, share);
        const bool onFarSide = darker ? RelativeLuminance(mixed) <= RelativeLuminance(other)
                                      : RelativeLuminance(mixed) >= RelativeLuminance(other);
        return onFarSide && ContrastRatio(mixed, other) >= minRatio;
    };
    if (!reaches(255))
        return -1;
    int low = -1;  // known not to reach (or not tried)
    int high = 255;
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        if (mid >= 0 && reaches(mid))
            high = mid;
        else
            low = mid;
    }
    return high;
}

CRgb MoveUntilReadable(const CRgb& moving, const CRgb& fixed, double minRatio)
{
    if (ContrastRatio(moving, fixed) >= minRatio)
        return moving;
    const CRgb black{0, 0, 0};
    const CRgb white{255, 255, 255};
    const int toBlack = SmallestShare(moving, black, fixed, minRatio);
    const int toWhite = SmallestShare(moving, white, fixed, minRatio);
    if (toBlack < 0 && toWhite < 0)
        return ContrastRatio(black, fixed) >= ContrastRatio(white, fixed) ? black : white;
    if (toWhite < 0 || (toBlack >= 0 && toBlack <= toWhite))
        return Mix(moving, black, toBlack);
    return Mix(moving, white, toWhite);
}

} // namespace

CRgb RgbFromColorRef(std::uint32_t color)
{
    return CRgb{static_cast<std::uint8_t>(color & 0xFF), static_cast<std::uint8_t>((color >> 8) & 0xFF),
                static_cast<std::uint8_t>((color >> 16) & 0xFF)};
}

std::uint32_t ColorRefFromRgb(const CRgb& rgb)
{
    return static_cast<std::uint32_t>(rgb.r) | static_cast<std::uint32_t>(rgb.g) << 8 |
           static_cast<std::uint32_t>(rgb.b) << 16;
}

double RelativeLuminance(const CRgb& colour)
{
    const auto& linear = LinearTable();
    return 0.2126 * linear[colour.r] + 0.7152 * linear[colour.g] + 0.0722 * linear[colour.b];
}

double ContrastRatio(const CRgb& a, const CRgb& b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

CRgb ReadableOn(const CRgb& fg, const CRgb& bg, double minRatio) { return MoveUntilReadable(fg, bg, minRatio); }

CRgb BackgroundFor(const CRgb& fg, const CRgb& bg, double minRatio) { return MoveUntilReadable(bg, fg, minRatio); }
