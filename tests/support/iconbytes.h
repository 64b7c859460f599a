/*
 * Builds icon files in memory for tests. Put16 and Put32 write little-endian values at any offset
 * and grow the buffer as needed; Add16 and Add32 append. Dib encodes an Image as the bitmap data
 * an icon entry holds, Png makes a stub PNG entry, and Ico wraps a list of Entry values into an
 * .ico file. Pe lays the same entries out as icon and icon group resources in a one-section PE32
 * image: it numbers the icons across all groups, and it fills in data addresses only once every
 * directory and name has its place. No state is shared between calls; each function returns a new
 * byte vector.
 */
#pragma once
// Icon files built byte by byte: .ico files and minimal PE files with icon
// resources, for the tests of the icon reader and of the windows that show icons.
#include <algorithm>
#include <cstdint>
#include <map>
#include <cstring>
#include <string>
#include <vector>

namespace iconbytes {

using Bytes = std::vector<std::uint8_t>;

// Writes the low 16 bits of `v` at `at`, low byte first. If `b` is too short it is first grown
// with zero bytes, so a write past the end leaves a gap of zeros: Put16(b, 4, 0x1234) on an empty
// vector gives six bytes ending 34 12.
inline void Put16(Bytes& b, std::size_t at, std::uint32_t v)
{
    if (b.size() < at + 2)
        b.resize(at + 2);
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
// Two Put16 calls, low half first, so 0x12345678 becomes the bytes 78 56 34 12.
inline void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}
// Writing at size() always grows the buffer, so these append.
inline void Add16(Bytes& b, std::uint32_t v) { Put16(b, b.size(), v); }
inline void Add32(Bytes& b, std::uint32_t v) { Put32(b, b.size(), v); }

// One icon image: `side` px square, pixels top-down as ARGB; `bpp` 1, 4, 8 (the
// palette is built from the colours used), 24 or 32.  Pixels with alpha 0 get their
// mask bit set.
struct Image {
    // Width and height in pixels. The DIB height field holds twice this value, and the icon
    // directories keep only its low byte.
    int side;
    int bpp;
    // side * side values, row by row from the top, each 0xAARRGGBB.
    std::vector<std::uint32_t> pixels;
};

// Every pixel gets the one colour, so a palette image uses a single entry: Solid(16, 4, c) gives
// 256 identical pixels.
inline Image Solid(int side, int bpp, std::uint32_t argb)
{
    return Image{side, bpp, std::vector<std::uint32_t>(static_cast<std::size_t>(side) * side, argb)};
}

// Returns a 40-byte bitmap header, a palette for depths up to 8, the colour rows and then a 1-bit
// mask. Both sets of rows run bottom-up and are padded to 4 bytes.
inline Bytes Dib(const Image& img)
{
    Bytes d;
    const int w = img.side, h = img.side, bpp = img.bpp;
    std::vector<std::uint32_t> palette;
    // Distinct RGB values are kept in order of first appearance. Alpha is ignored, so two pixels
    // that differ only in alpha share an index.
    if (bpp <= 8) {
        for (std::uint32_t p : img.pixels) {
            std::uint32_t rgb = p & 0xFFFFFF;
            if (std::find(palette.begin(), palette.end(), rgb) == palette.end())
                palette.push_back(rgb);
        }
        // Zero entries pad the palette to exactly 2^bpp colours, so a 4 bpp image using 3 colours
        // still writes 16 entries (64 bytes).
        palette.resize(std::size_t(1) << bpp, 0);
    }
    // The height field counts the colour rows and the mask rows together, so a 32-px icon says 64.
    Add32(d, 40);
    Add32(d, static_cast<std::uint32_t>(w));
    Add32(d, static_cast<std::uint32_t>(2 * h));
    // One plane and the bit depth; the six fields after them (compression, image size, resolution
    // and colour counts) stay zero.
    Add16(d, 1);
    Add16(d, static_cast<std::uint32_t>(bpp));
    for (int i = 0; i < 6; ++i)
        Add32(d, 0);
    // Each palette entry is written as blue, green, red and a zero byte.
    for (std::uint32_t p : palette) {
        d.push_back(p & 0xFF);
        d.push_back((p >> 8) & 0xFF);
        d.push_back((p >> 16) & 0xFF);
        d.push_back(0);
    }
    // Rows are rounded up to a multiple of 32 bits. At 24 bpp, 3 px use 9 bytes but take 12; at 4
    // bpp, 16 px take 8.
    const std::size_t xorStride = ((static_cast<std::size_t>(w) * bpp + 31) / 32) * 4;
    // The mask has one bit per pixel, padded the same way: 3 px take 4 bytes, 40 px take 8.
    const std::size_t andStride = ((static_cast<std::size_t>(w) + 31) / 32) * 4;
    // The last image row is written first, so pixels[0] lands at the start of the last colour row.
    for (int row = h - 1; row >= 0; --row) {  // bottom-up
        Bytes line(xorStride, 0);
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = img.pixels[static_cast<std::size_t>(row) * w + x];
            switch (bpp) {
            // Blue, green, red; the alpha byte is dropped.
            case 24:
                line[3 * x] = p & 0xFF;
                line[3 * x + 1] = (p >> 8) & 0xFF;
                line[3 * x + 2] = (p >> 16) & 0xFF;
                break;
            // The ARGB word is stored little-endian: blue, green, red, alpha.
            case 32:
                for (int k = 0; k < 4; ++k)
                    line[4 * x + k] = (p >> (8 * k)) & 0xFF;
                break;
            // Palette indices are packed most significant bits first, using a shift of 8 - bpp -
            // bit % 8. At 4 bpp, pixel 0 takes the high nibble (shift 4) and pixel 1 the low
            // nibble (shift 0). At 1 bpp, pixel 3 sets 0x10.
            default: {
                std::uint32_t v = static_cast<std::uint32_t>(
                    std::find(palette.begin(), palette.end(), p & 0xFFFFFF) - palette.begin());
                std::size_t bit = static_cast<std::size_t>(x) * bpp;
                line[bit / 8] |= static_cast<std::uint8_t>(v << (8 - bpp - bit % 8));
            }
            }
        }
        d.insert(d.end(), line.begin(), line.end());
    }
    // Mask rows, also bottom-up. A set bit (0x80 for the leftmost pixel of a byte) marks a pixel
    // with alpha 0. At 32 bpp the mask stays all zero whatever the alpha.
    for (int row = h - 1; row >= 0; --row) {
        Bytes line(andStride, 0);
        for (int x = 0; x < w; ++x)
            if ((img.pixels[static_cast<std::size_t>(row) * w + x] >> 24) == 0 && bpp != 32)
                line[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        d.insert(d.end(), line.begin(), line.end());
    }
    return d;
}

// A PNG-compressed icon image: only its signature and IHDR matter to the reader.
inline Bytes Png(int side)
{
    // The PNG signature, then the IHDR chunk's length of 13 and its type.
    Bytes d = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // Width, then height, each big-endian 32-bit with the top two bytes zero, so only sides up to
    // 65535 survive: 256 gives 00 00 01 00.
    for (int k = 0; k < 2; ++k) {
        d.push_back(0);
        d.push_back(0);
        d.push_back(static_cast<std::uint8_t>(side >> 8));
        d.push_back(static_cast<std::uint8_t>(side & 0xFF));
    }
    // The rest of IHDR and a closing IEND chunk are fixed bytes; no image data chunk is written.
    Bytes tail = {8, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    d.insert(d.end(), tail.begin(), tail.end());
    return d;
}

// One image as an icon directory lists it: side and bpp go into the directory entry, and `data`
// (an encoded DIB or PNG) is stored unchanged.
struct Entry {
    int side;
    int bpp;
    Bytes data;
};
inline Entry DibEntry(const Image& img) { return Entry{img.side, img.bpp, Dib(img)}; }

// The file is a 6-byte header (reserved 0, type 1, count), one 16-byte directory entry per image,
// then the images' bytes back to back in the same order.
inline Bytes Ico(const std::vector<Entry>& entries)
{
    Bytes f;
    Add16(f, 0);
    Add16(f, 1);
    Add16(f, static_cast<std::uint32_t>(entries.size()));
    // The first image starts after the header and the directory. With two entries it starts at 6 +
    // 32 = 38, and the second at 38 plus the first image's size.
    std::size_t offset = 6 + 16 * entries.size();
    for (const Entry& e : entries) {
        // Width and height keep only the low byte, so a side of 256 is stored as 0, which the
        // format reads as 256.
        f.push_back(static_cast<std::uint8_t>(e.side & 0xFF));
        f.push_back(static_cast<std::uint8_t>(e.side & 0xFF));
        f.push_back(0);
        f.push_back(0);
        // Planes 1, bit count, size, then the file offset, which then moves past this image's
        // data.
        Add16(f, 1);
        Add16(f, static_cast<std::uint32_t>(e.bpp));
        Add32(f, static_cast<std::uint32_t>(e.data.size()));
        Add32(f, static_cast<std::uint32_t>(offset));
        offset += e.data.size();
    }
    for (const Entry& e : entries)
        f.insert(f.end(), e.data.begin(), e.data.end());
    return f;
}

// An icon group of a PE file: a name (when not empty) or an id, and its images.
struct Group {
    // Used as the group's name when not empty; otherwise `id` identifies the group.
    std::u16string name;
    std::uint32_t id;
    std::vector<Entry> images;
};

// A minimal PE32 file with one .rsrc section holding RT_ICON and RT_GROUP_ICON.
inline Bytes Pe(const std::vector<Group>& groups)
{
    constexpr std::uint32_t kRawOffset = 0x200, kVa = 0x1000;
    // The resources: icon ids are numbered from 1 across all groups.
    struct Res {
        std::u16string name;
        std::uint32_t id;
        Bytes data;
    };
    // dataFixups later points into these vectors, so neither may change after the sort below.
    std::vector<Res> icons, groupRes;
    std::uint32_t nextIcon = 1;
    // Each group's data is an icon directory like Ico's, except that each 14-byte entry ends with
    // a 16-bit icon id instead of a file offset. Ids run on across groups, so groups of 2 and 1
    // images use ids 1, 2 and 3.
    for (const Group& g : groups) {
        Bytes dir;
        Add16(dir, 0);
        Add16(dir, 1);
        Add16(dir, static_cast<std::uint32_t>(g.images.size()));
        for (const Entry& e : g.images) {
            dir.push_back(static_cast<std::uint8_t>(e.side & 0xFF));
            dir.push_back(static_cast<std::uint8_t>(e.side & 0xFF));
            dir.push_back(0);
            dir.push_back(0);
            Add16(dir, 1);
            Add16(dir, static_cast<std::uint32_t>(e.bpp));
            Add32(dir, static_cast<std::uint32_t>(e.data.size()));
            Add16(dir, nextIcon);
            icons.push_back(Res{u"", nextIcon++, e.data});
        }
        groupRes.push_back(Res{g.name, g.id, dir});
    }
    // A resource directory holds its named entries first, then ids in ascending order.
    std::stable_sort(groupRes.begin(), groupRes.end(), [](const Res& a, const Res& b) {
        // Named entries come before unnamed ones. Two named entries compare equal, so the stable
        // sort keeps the order of `groups`; unnamed ones ascend by id.
        if (a.name.empty() != b.name.empty())
            return !a.name.empty();
        return a.name.empty() && a.id < b.id;
    });

    Bytes r;  // the section, offsets relative to its start
    // Writes a 16-byte directory header: characteristics, time stamp and version are zero,
    // followed by the counts of named entries and id entries.
    auto dirHeader = [&](std::size_t at, std::size_t named, std::size_t ids) {
        Put32(r, at, 0);
        Put32(r, at + 4, 0);
        Put32(r, at + 8, 0);
        Put16(r, at + 12, static_cast<std::uint32_t>(named));
        Put16(r, at + 14, static_cast<std::uint32_t>(ids));
    };
    // The root directory (16-byte header and two 8-byte entries) sits at 0, the icon type
    // directory at 32, and the group type directory after the icon entries; names and
    // subdirectories follow from `pos`. One group of two icons gives 32, 64 and a `pos` of 88.
    const std::size_t root = 0, iconType = 16 + 2 * 8, groupType = iconType + 16 + 8 * icons.size();
    std::size_t pos = groupType + 16 + 8 * groupRes.size();
    r.resize(pos);
    // The root lists ids 3 and 14 in ascending order. The high bit of each offset marks it as
    // pointing to a subdirectory.
    dirHeader(root, 0, 2);
    Put32(r, root + 16, 3);
    Put32(r, root + 20, 0x80000000u | static_cast<std::uint32_t>(iconType));
    Put32(r, root + 24, 14);
    Put32(r, root + 28, 0x80000000u | static_cast<std::uint32_t>(groupType));

    // Each pair holds a data entry's offset and the bytes it describes. Addresses are filled in
    // only after every directory and name is laid out, because the data follows all of them.
    std::vector<std::pair<std::size_t, const Bytes*>> dataFixups;  // data entry -> bytes
    // For one type directory, writes its header and then, for each resource, an 8-byte entry, an
    // optional name and a one-entry language subdirectory, each placed at `pos`, which then moves
    // on.
    auto addResources = [&](std::size_t typeDir, const std::vector<Res>& list) {
        std::size_t named = 0;
        for (const Res& res : list)
            named += !res.name.empty();
        dirHeader(typeDir, named, list.size() - named);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Res& res = list[i];
            std::size_t entry = typeDir + 16 + 8 * i;
            // A name is a 16-bit length followed by UTF-16 units with no terminator, and `pos` is
            // then rounded up to 4: "AB" at 88 ends at 94, so the next item goes at 96. The
            // entry's high bit marks it as a name offset.
            if (!res.name.empty()) {
                std::size_t nameAt = pos;
                Put16(r, nameAt, static_cast<std::uint32_t>(res.name.size()));
                for (std::size_t k = 0; k < res.name.size(); ++k)
                    Put16(r, nameAt + 2 + 2 * k, res.name[k]);
                pos = (nameAt + 2 + 2 * res.name.size() + 3) & ~std::size_t(3);
                Put32(r, entry, 0x80000000u | static_cast<std::uint32_t>(nameAt));
            } else {
                Put32(r, entry, res.id);
            }
            // The language directory takes 24 bytes (header plus one entry with id 0x409), and its
            // 16-byte data entry follows at lang + 24, so `pos` advances by 40.
            std::size_t lang = pos;
            dirHeader(lang, 0, 1);
            Put32(r, lang + 16, 0x409);
            Put32(r, lang + 20, static_cast<std::uint32_t>(lang + 24));
            Put32(r, entry + 4, 0x80000000u | static_cast<std::uint32_t>(lang));
            dataFixups.emplace_back(lang + 24, &res.data);
            pos = lang + 24 + 16;
            r.resize(pos);
        }
    };
    // Icon resources come first, since their entries precede the group entries in the layout fixed
    // above.
    addResources(iconType, icons);
    addResources(groupType, groupRes);
    // Each blob starts at the next 4-byte boundary. Its data entry gets the address kVa + offset,
    // its size, and zero for the code page and reserved fields.
    for (auto& [entry, data] : dataFixups) {
        pos = (pos + 3) & ~std::size_t(3);
        Put32(r, entry, kVa + static_cast<std::uint32_t>(pos));
        Put32(r, entry + 4, static_cast<std::uint32_t>(data->size()));
        Put32(r, entry + 8, 0);
        Put32(r, entry + 12, 0);
        r.resize(pos);
        r.insert(r.end(), data->begin(), data->end());
        pos = r.size();
    }
    // The section is padded to a multiple of 0x200 bytes, and this padded size is the raw and
    // virtual size written below.
    r.resize((r.size() + 0x1FF) & ~std::size_t(0x1FF));

    // The headers fill the first kRawOffset bytes: the MZ stub, whose field at 0x3C points to the
    // PE signature at 0x40, then the 20-byte COFF header and the optional header.
    Bytes f(kRawOffset, 0);
    f[0] = 'M';
    f[1] = 'Z';
    Put32(f, 0x3C, 0x40);
    Put32(f, 0x40, 0x00004550);
    const std::size_t coff = 0x44, opt = coff + 20;
    Put16(f, coff, 0x14C);
    // One section, and a 224-byte optional header, which is the PE32 size with 16 data
    // directories.
    Put16(f, coff + 2, 1);
    Put16(f, coff + 16, 224);
    Put16(f, coff + 18, 0x2102);
    // The PE32 magic. Of the 16 data directories, only the third (the resource table) is filled,
    // with the section's address and size.
    Put16(f, opt, 0x10B);
    Put32(f, opt + 92, 16);
    Put32(f, opt + 96 + 16, kVa);
    Put32(f, opt + 96 + 20, static_cast<std::uint32_t>(r.size()));
    // The section header follows the optional header: the name (its remaining bytes stay zero),
    // virtual size, address, raw size and raw offset. Every other header field stays zero.
    const std::size_t sec = opt + 224;
    std::memcpy(&f[sec], ".rsrc", 5);
    Put32(f, sec + 8, static_cast<std::uint32_t>(r.size()));
    Put32(f, sec + 12, kVa);
    Put32(f, sec + 16, static_cast<std::uint32_t>(r.size()));
    Put32(f, sec + 20, kRawOffset);
    // The section bytes start at kRawOffset, matching the raw offset written above.
    f.insert(f.end(), r.begin(), r.end());
    return f;
}

}  // namespace iconbytes
