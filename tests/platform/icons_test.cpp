// The icon reader over .ico files and PE resource sections built here byte by byte,
// and over damaged copies of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/icons.h"
#include "platform/winpath.h"
#include "support/iconbytes.h"
#include "support/testutil.h"

namespace {

using namespace iconbytes;

constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

std::uint32_t At(const CIconHandle& icon, int x, int y)
{
    return icon->pixels[static_cast<std::size_t>(y) * icon->width + x];
}

CIconHandle Extract(const Bytes& f, int index, bool large)
{
    return ExtractIconFromBytes(f.data(), f.size(), index, large);
}

// A 16-px and a 32-px image in different colours show which one was chosen.
Bytes TwoSizeIco() { return Ico({DibEntry(Solid(16, 24, kRed)), DibEntry(Solid(32, 24, kGreen))}); }

Bytes ThreeGroupPe()
{
    return Pe({Group{u"", 7, {DibEntry(Solid(32, 24, kBlue))}},
               Group{u"MAINICON", 0, {DibEntry(Solid(16, 24, kRed)), DibEntry(Solid(32, 24, kGreen))}},
               Group{u"", 5, {DibEntry(Solid(32, 24, kWhite))}}});
}

} // namespace

TEST(IconFile, IcoChoosesTheImageNearestEachSize)
{
    Bytes f = TwoSizeIco();
    EXPECT_EQ(CountIconsInBytes(f.data(), f.size()), 1);
    CIconHandle large = Extract(f, 0, true), small = Extract(f, 0, false);
    ASSERT_TRUE(large && small);
    EXPECT_EQ(large->width, 32);
    EXPECT_EQ(large->height, 32);
    EXPECT_EQ(At(large, 5, 5), kGreen);
    EXPECT_EQ(small->width, 16);
    EXPECT_EQ(At(small, 5, 5), kRed);
    EXPECT_FALSE(Extract(f, 1, true)) << "an .ico file holds exactly one icon";
    EXPECT_FALSE(Extract(f, -1, true));
}

TEST(IconFile, OtherSizesAreScaledToTheWantedSide)
{
    Bytes f = Ico({DibEntry(Solid(48, 24, kBlue))});
    CIconHandle large = Extract(f, 0, true), small = Extract(f, 0, false);
    ASSERT_TRUE(large && small);
    EXPECT_EQ(large->width, 32);
    EXPECT_EQ(large->pixels.size(), 32u * 32u);
    EXPECT_EQ(small->width, 16);
    EXPECT_EQ(At(small, 15, 15), kBlue);
}

TEST(IconFile, EveryBitDepthDecodesColoursAndMask)
{
    // Top-left pixel transparent, the top row's second pixel red, the rest green;
    // the picture must come out the right way up at every depth.
    for (int bpp : {1, 4, 8, 24, 32}) {
        SCOPED_TRACE("bpp " + std::to_string(bpp));
        Image img = Solid(16, bpp, kGreen);
        img.pixels[0] = bpp == 32 ? 0x00000000 : (kGreen & 0x00FFFFFF);
        img.pixels[1] = kRed;
        Bytes f = Ico({DibEntry(img)});
        CIconHandle icon = Extract(f, 0, false);
        ASSERT_TRUE(icon);
        EXPECT_EQ(At(icon, 0, 0) >> 24, 0u) << "masked pixel must be transparent";
        EXPECT_EQ(At(icon, 1, 0), kRed);
        EXPECT_EQ(At(icon, 1, 15), kGreen);
        EXPECT_EQ(At(icon, 15, 15), kGreen);
    }
}

TEST(IconFile, PngImageGivesAGreyStandInOfTheRightSize)
{
    Entry png{0, 32, Png(256)};
    png.side = 256;
    Bytes f = Ico({png});
    CIconHandle icon = Extract(f, 0, true);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->pixels.size(), 32u * 32u);
    EXPECT_EQ(At(icon, 0, 0) >> 24, 0xFFu);
}

TEST(IconFile, DamagedBestImageGivesWayToTheNextBest)
{
    Entry broken = DibEntry(Solid(32, 24, kGreen));
    broken.data.resize(20);  // header cut short
    Bytes f = Ico({broken, DibEntry(Solid(16, 24, kRed))});
    CIconHandle icon = Extract(f, 0, true);
    ASSERT_TRUE(icon);
    EXPECT_EQ(At(icon, 3, 3), kRed);
}

TEST(IconFile, PeGroupsCountInResourceOrderAndNegativeIndexIsAnId)
{
    Bytes f = ThreeGroupPe();
    EXPECT_EQ(CountIconsInBytes(f.data(), f.size()), 3);
    struct Case {
        int index;
        bool large;
        std::uint32_t colour;  // 0 = no icon
    } cases[] = {
        {0, true, kGreen},  // the named group comes first
        {0, false, kRed},   // ... and offers a 16-px image too
        {1, true, kWhite},  // then ids in ascending order: 5
        {2, true, kBlue},   // 7
        {3, true, 0},
        {-7, true, kBlue},
        {-5, false, kWhite},
        {-6, true, 0},
        {-2147483647 - 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index));
        CIconHandle icon = Extract(f, c.index, c.large);
        if (!c.colour) {
            EXPECT_FALSE(icon);
            continue;
        }
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->width, c.large ? 32 : 16);
        EXPECT_EQ(At(icon, 2, 2), c.colour);
    }
}

TEST(IconFile, FilesWithoutIconsGiveNone)
{
    const std::vector<Bytes> files = {
        Bytes(),
        Bytes{'h', 'e', 'l', 'l', 'o'},
        Bytes{0, 0, 2, 0, 1, 0},  // a cursor file
        Pe({}),
    };
    for (const Bytes& f : files) {
        EXPECT_EQ(CountIconsInBytes(f.data(), f.size()), 0);
        EXPECT_FALSE(Extract(f, 0, true));
    }
    EXPECT_EQ(CountIconsInBytes(nullptr, 10), 0);
}

// The solid colour every pixel of `icon` has, or 0 when they differ.
std::uint32_t SolidColour(const CIconHandle& icon)
{
    const std::uint32_t first = icon->pixels.front();
    for (std::uint32_t p : icon->pixels)
        if (p != first)
            return 0;
    return first;
}

// The first palette entry of an image (its only colour), opaque.
std::uint32_t PaletteColour(const Entry& e)
{
    return 0xFF000000u | (e.data[42] << 16) | (e.data[41] << 8) | e.data[40];
}

// Where an image's bytes end inside the file that holds them.
std::size_t EndOf(const Bytes& file, const Entry& e)
{
    auto at = std::search(file.begin(), file.end(), e.data.begin(), e.data.end());
    return static_cast<std::size_t>(at - file.begin()) + e.data.size();
}

// Every shorter copy and every single damaged byte of the directories must give an
// answer, never a crash or a read outside the buffer (the sanitizers watch), and the
// answer must be true to the bytes: an icon only from an image whose bytes are all
// there, and always one of the size asked for.
TEST(IconFile, TruncatedAndCorruptedFilesAreSafe)
{
    // Small images keep the thousands of decodes quick; the directories are what matter.
    // Every image is one solid colour, so the colour tells which one a reader used.
    const Entry red16 = DibEntry(Solid(16, 1, kRed)), green32 = DibEntry(Solid(32, 1, kGreen));
    const Entry blue16 = DibEntry(Solid(16, 1, kBlue)), red16x4 = DibEntry(Solid(16, 4, kRed));
    struct Case {
        Bytes file;
        int count;     // icons in the whole file
        int index;     // the icon asked for
        std::vector<Entry> images;  // what that icon may be drawn from
    } cases[] = {
        {Ico({red16, green32}), 1, 0, {red16, green32}},
        {Pe({Group{u"", 7, {blue16}}, Group{u"NAMED", 0, {red16x4, green32}}}), 2, 1, {blue16}},
        {Pe({Group{u"", 7, {blue16}}, Group{u"NAMED", 0, {red16x4, green32}}}), 2, 0, {red16x4, green32}},
    };
    for (const Case& c : cases) {
        const Bytes& good = c.file;
        for (bool large : {false, true}) {
            const int side = large ? 32 : 16;
            ASSERT_TRUE(Extract(good, c.index, large)) << "the whole file must give its icon";
            for (std::size_t len = 0; len < good.size(); ++len) {
                Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(len));
                const int count = CountIconsInBytes(cut.data(), cut.size());
                EXPECT_TRUE(count == 0 || count == c.count) << "cut at " << len << " counts " << count;
                const CIconHandle icon = Extract(cut, c.index, large);
                if (!icon)
                    continue;
                ASSERT_EQ(icon->width, side);
                ASSERT_EQ(icon->height, side);
                ASSERT_EQ(icon->pixels.size(), static_cast<std::size_t>(side) * side);
                // The colour of an image that the cut left whole; a cut one is damaged.
                const std::uint32_t colour = SolidColour(icon);
                const bool whole = std::any_of(c.images.begin(), c.images.end(), [&](const Entry& e) {
                    return EndOf(good, e) <= len && colour == PaletteColour(e);
                });
                EXPECT_TRUE(whole) << "cut at " << len << " of " << good.size() << " still gave an icon of colour "
                                   << std::hex << colour;
            }
        }
        const std::size_t headerBytes = std::min<std::size_t>(good.size(), 0x400);
        for (std::size_t i = 0; i < headerBytes; ++i)
            for (std::uint8_t v : {0x00, 0x80, 0xFF}) {
                if (good[i] == v)
                    continue;
                Bytes bad = good;
                bad[i] = v;
                const int count = CountIconsInBytes(bad.data(), bad.size());
                EXPECT_GE(count, 0);
                const bool large = i % 3 == 0;
                if (const CIconHandle icon = Extract(bad, i % 2 ? c.index : -7, large)) {
                    const int side = large ? 32 : 16;
                    EXPECT_EQ(icon->width, side) << "byte " << i;
                    EXPECT_EQ(icon->height, side) << "byte " << i;
                    EXPECT_EQ(icon->pixels.size(), static_cast<std::size_t>(side) * side) << "byte " << i;
                }
            }
    }
}

TEST(IconFile, HostileSizesAreRejected)
{
    // An .ico directory promising 65535 images in a tiny file.
    Bytes ico = TwoSizeIco();
    Put16(ico, 4, 0xFFFF);
    EXPECT_EQ(CountIconsInBytes(ico.data(), ico.size()), 0);

    // An image header claiming a huge bitmap.
    Image img = Solid(16, 32, kRed);
    Entry e = DibEntry(img);
    Put32(e.data, 4, 0x7FFFFFFF);
    Put32(e.data, 8, 0x7FFFFFFE);
    Bytes huge = Ico({e});
    EXPECT_FALSE(Extract(huge, 0, true));

    // A resource directory whose type entry points back at the root: no endless walk.
    Bytes pe = ThreeGroupPe();
    Put32(pe, 0x200 + 28, 0x80000000u);
    EXPECT_EQ(CountIconsInBytes(pe.data(), pe.size()), 2);  // the root's own two entries
    EXPECT_FALSE(Extract(pe, 0, true));
}

TEST(IconFile, ReadsFilesThroughTheWindowsNamespace)
{
    CTempDir dir;
    dir.WriteFile("Icons/app.ico", TwoSizeIco());
    dir.WriteFile("Icons/tool.dll", ThreeGroupPe());
    dir.WriteFile("Icons/readme.txt", std::string("not an icon"));
    std::wstring root = dir.MapAsDrive(L'Q');
    EXPECT_EQ(CountIcons(root + L"icons\\APP.ico"), 1);
    EXPECT_EQ(CountIcons(root + L"Icons\\tool.dll"), 3);
    EXPECT_EQ(CountIcons(root + L"Icons\\readme.txt"), 0);
    EXPECT_EQ(CountIcons(root + L"Icons\\missing.dll"), 0);
    EXPECT_EQ(CountIcons(root + L"Icons"), 0) << "a folder is no icon file";
    CIconHandle icon = ExtractIcon(root + L"Icons\\tool.dll", -5, true);
    ASSERT_TRUE(icon);
    EXPECT_EQ(At(icon, 0, 0), kWhite);

    SetEnvironmentOverride(L"QVICONDIR", root + L"Icons");
    EXPECT_EQ(CountIcons(L"%QVICONDIR%\\app.ico"), 1);
    ClearEnvironmentOverrides();
    CPathNamespace::Get().UnmapDrive(L'Q');
}
