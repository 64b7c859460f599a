// The contrast arithmetic the results list uses to keep its colours readable: the
// guidelines' luminance and ratio, and colours moved as little as needed.
#include <gtest/gtest.h>

#include "results/contrast.h"

namespace {

constexpr CRgb kBlack{0, 0, 0};
constexpr CRgb kWhite{255, 255, 255};
constexpr CRgb kBlue{0, 0, 255};
constexpr CRgb kRed{255, 0, 0};
// Backgrounds the list meets: Adwaita's window and selection, light and dark.
constexpr CRgb kDarkWindow{45, 45, 45};
constexpr CRgb kLightSelection{53, 132, 228};
constexpr CRgb kDarkSelection{21, 83, 158};

TEST(Contrast, RatiosOfKnownPairs)
{
    struct Case {
        CRgb a, b;
        double ratio;
    };
    const Case cases[] = {
        {kBlack, kWhite, 21.0},
        {kWhite, kBlack, 21.0},  // order does not matter
        {kBlue, kBlue, 1.0},
        {kBlue, kWhite, 8.59},
        {kRed, kWhite, 4.00},
        {CRgb{0x77, 0x77, 0x77}, kWhite, 4.48},  // the grey just below the line
        {kBlue, kDarkWindow, 1.61},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01) << int(c.a.r) << "," << int(c.a.g) << "," << int(c.a.b);
    }
    EXPECT_DOUBLE_EQ(RelativeLuminance(kBlack), 0.0);
    EXPECT_DOUBLE_EQ(RelativeLuminance(kWhite), 1.0);
}

TEST(Contrast, ColorRefsRoundTrip)
{
    EXPECT_EQ(RgbFromColorRef(0x00FF0000), kBlue);  // blue is the high byte
    EXPECT_EQ(RgbFromColorRef(0x000000FF), kRed);
    EXPECT_EQ(ColorRefFromRgb(CRgb{1, 2, 3}), 0x00030201u);
}

TEST(Contrast, ReadableColoursAreLeftAlone)
{
    EXPECT_EQ(ReadableOn(kBlue, kWhite), kBlue);
    EXPECT_EQ(ReadableOn(kWhite, kDarkWindow), kWhite);
    EXPECT_EQ(ReadableOn(kRed, kWhite, kGraphicContrast), kRed);
}

// Each colour the user may pick against each background: the result reaches 4.5:1,
// keeps the colour's hue (its channels keep their order), and a share less of
// black or white would not have reached it (the change is the least one).
TEST(Contrast, UnreadableColoursMoveJustEnough)
{
    const CRgb colours[] = {kBlue, kRed, CRgb{0, 128, 0}, CRgb{128, 128, 0}, CRgb{255, 255, 0},
                            CRgb{160, 160, 164}, kBlack, kWhite};
    const CRgb backgrounds[] = {kWhite, kDarkWindow, kLightSelection, kDarkSelection, CRgb{128, 128, 128}};
    for (const CRgb& fg : colours)
        for (const CRgb& bg : backgrounds) {
            SCOPED_TRACE(testing::Message() << "fg " << int(fg.r) << "," << int(fg.g) << "," << int(fg.b) << " bg "
                                            << int(bg.r) << "," << int(bg.g) << "," << int(bg.b));
            const CRgb out = ReadableOn(fg, bg);
            EXPECT_GE(ContrastRatio(out, bg), kTextContrast);
            if (out == fg)
                continue;
            // Towards black every channel falls, towards white every channel rises.
            const bool darker = out.r <= fg.r && out.g <= fg.g && out.b <= fg.b;
            const bool lighter = out.r >= fg.r && out.g >= fg.g && out.b >= fg.b;
            ASSERT_TRUE(darker || lighter);
            if (fg.r >= fg.g && fg.g >= fg.b && out != kBlack && out != kWhite) {
                EXPECT_TRUE(out.r >= out.g && out.g >= out.b);
            }
            // One step back towards the original no longer reaches the ratio.
            auto back = [](std::uint8_t o, std::uint8_t f) {
                return static_cast<std::uint8_t>(o == f ? o : (o < f ? o + 1 : o - 1));
            };
            const CRgb lessMoved{back(out.r, fg.r), back(out.g, fg.g), back(out.b, fg.b)};
            EXPECT_LT(ContrastRatio(lessMoved, bg), kTextContrast);
        }
}

TEST(Contrast, BlueOnDarkBecomesALighterBlue)
{
    const CRgb out = ReadableOn(kBlue, kDarkWindow);
    EXPECT_GE(ContrastRatio(out, kDarkWindow), kTextContrast);
    EXPECT_EQ(out.b, 255);
    EXPECT_GT(out.r, 0);
    EXPECT_LT(out.r, 200);  // still blue, not white
    EXPECT_EQ(out.r, out.g);
}

TEST(Contrast, SelectionBackgroundDarkensUnderWhiteText)
{
    // White on Adwaita's light selection blue is about 3.8:1.
    ASSERT_LT(ContrastRatio(kWhite, kLightSelection), kTextContrast);
    const CRgb bg = BackgroundFor(kWhite, kLightSelection);
    EXPECT_GE(ContrastRatio(kWhite, bg), kTextContrast);
    EXPECT_LT(ContrastRatio(kWhite, bg), kTextContrast + 0.2);
    EXPECT_GT(bg.b, bg.g);  // still blue
    EXPECT_GT(bg.g, bg.r);
    // Already readable: unchanged.
    EXPECT_EQ(BackgroundFor(kWhite, kDarkSelection), kDarkSelection);
}

}  // namespace
