// Icons out of .ico files and out of the resource section of PE files.  Every size
// and offset in these files comes from the file itself, so each one is checked
// against what is really there before it is used: a damaged or hostile file gives
// "no icon", never a crash, a hang or a large allocation.
#include "platform/icons.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/environment.h"
#include "platform/winpath.h"

namespace {

constexpr int kLargeSize = 32;
constexpr int kSmallSize = 16;
// Icon images are at most 256 px; anything claiming more is not an icon image.
constexpr int kMaxImageSide = 256;
// No icon image (256 px, 32 bpp, with mask and header) comes near this.
constexpr std::size_t kMaxImageBytes = 1u << 20;
// Entries looked at per directory (a group's images, a resource directory's entries).
constexpr std::size_t kMaxEntries = 4096;

constexpr std::uint32_t RT_ICON = 3;
constexpr std::uint32_t RT_GROUP_ICON = 14;

// Random access to the file's bytes, from memory or from an open file.
class CByteSource {
public:
    virtual ~CByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Reads exactly `n` bytes at `offset`; false when they are not all there.
    virtual bool ReadAt(std::uint64_t offset, std::size_t n, std::uint8_t* out) const = 0;

    bool U16(std::uint64_t off, std::uint32_t& v) const
    {
        std::uint8_t b[2];
        if (!ReadAt(off, 2, b))
            return false;
        v = b[0] | (b[1] << 8);
        return true;
    }
    bool U32(std::uint64_t off, std::uint32_t& v) const
    {
        std::uint8_t b[4];
        if (!ReadAt(off, 4, b))
            return false;
        v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
        return true;
    }
    bool Bytes(std::uint64_t off, std::size_t n, std::vector<std::uint8_t>& out) const
    {
        if (n > kMaxImageBytes)
            return false;
        out.resize(n);
        return n == 0 || ReadAt(off, n, out.data());
    }
};

class CMemorySource : public CByteSource {
public:
    CMemorySource(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint64_t Size() const override { return m_size; }
    bool ReadAt(std::uint64_t offset, std::size_t n, std::uint8_t* out) const override
    {
        if (offset > m_size || n > m_size - offset)
            return false;
        if (n)
            std::memcpy(out, m_data + offset, n);
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};

// A DLL may be tens of megabytes while its icons take a few kilobytes: read only the
// parts the directories point at.
class CFileSource : public CByteSource {
public:
    explicit CFileSource(const std::string& hostPath)
    {
        m_fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat st;
        if (m_fd >= 0 && (fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            close(m_fd);
            m_fd = -1;
        }
        if (m_fd >= 0)
            m_size = static_cast<std::uint64_t>(st.st_size);
    }
    ~CFileSource() override
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool IsOpen() const { return m_fd >= 0; }
    std::uint64_t Size() const override { return m_size; }
    bool ReadAt(std::uint64_t offset, std::size_t n, std::uint8_t* out) const override
    {
        if (offset > m_size || n > m_size - offset)
            return false;
        std::size_t done = 0;
        while (done < n) {
            ssize_t got = pread(m_fd, out + done, n - done, static_cast<off_t>(offset + done));
            if (got <= 0)
                return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

// One image an icon offers, as its directory describes it.
struct CImageRef {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
};

// ---------------------------------------------------------------- .ico files

bool IsIcoFile(const CByteSource& src, std::uint32_t& count)
{
    std::uint32_t reserved, type;
    if (!src.U16(0, reserved) || !src.U16(2, type) || !src.U16(4, count))
        return false;
    return reserved == 0 && type == 1 && count > 0 && 6 + 16ull * count <= src.Size();
}

int DirBitCount(std::uint32_t colorCount, std::uint32_t bitCount)
{
    if (bitCount)
        return static_cast<int>(bitCount);
    if (colorCount == 0)
        return 8;  // 256 colours or more; the image header tells the rest
    int bits = 1;
    while ((1u << bits) < colorCount && bits < 8)
        ++bits;
    return bits;
}

// Reads a 16-byte .ico directory entry, or a 14-byte group entry of a PE resource
// (whose last field is the RT_ICON id instead of a file offset).
bool ReadDirEntry(const CByteSource& src, std::uint64_t off, bool group, CImageRef& ref,
                  std::uint32_t& idOrOffset)
{
    std::uint8_t b[16];
    if (!src.ReadAt(off, group ? 14 : 16, b))
        return false;
    ref.width = b[0] ? b[0] : 256;
    ref.height = b[1] ? b[1] : 256;
    ref.bitCount = DirBitCount(b[2], b[6] | (b[7] << 8));
    ref.size = b[8] | (b[9] << 8) | (b[10] << 16) | (static_cast<std::uint32_t>(b[11]) << 24);
    idOrOffset = group ? static_cast<std::uint32_t>(b[12] | (b[13] << 8))
                       : (b[12] | (b[13] << 8) | (b[14] << 16) | (static_cast<std::uint32_t>(b[15]) << 24));
    return true;
}

// The image nearest the wanted size; on a tie the larger one (it scales down
// better), then the one with more colours.
template <typename T, typename SideOf, typename BitsOf>
const T* Nearest(const std::vector<T>& items, int want, SideOf side, BitsOf bits)
{
    const T* best = nullptr;
    for (const T& it : items) {
        if (!best) {
            best = &it;
            continue;
        }
        int d = std::abs(side(it) - want), bd = std::abs(side(*best) - want);
        if (d < bd || (d == bd && side(it) > side(*best)) ||
            (d == bd && side(it) == side(*best) && bits(it) > bits(*best)))
            best = &it;
    }
    return best;
}

// ---------------------------------------------------------------- PE files

struct CSection {
    std::uint32_t va = 0, virtualSize = 0, rawSize = 0, rawOffset = 0;
};

struct CPeFile {
    std::vector<CSection> sections;
    std::uint64_t rsrcOffset = 0;  // file offset of the resource directory
    std::uint32_t rsrcRva = 0;
};

bool RvaToOffset(const CPeFile& pe, std::uint32_t rva, std::uint64_t& off)
{
    for (const CSection& s : pe.sections) {
        std::uint32_t span = std::max(s.virtualSize, s.rawSize);
        if (rva >= s.va && rva - s.va < span) {
            if (rva - s.va >= s.rawSize)
                return false;  // lies in the zero-filled tail, not in the file
            off = static_cast<std::uint64_t>(s.rawOffset) + (rva - s.va);
            return true;
        }
    }
    return false;
}

bool OpenPe(const CByteSource& src, CPeFile& pe)
{
    std::uint32_t mz, lfanew, sig;
    if (!src.U16(0, mz) || mz != 0x5A4D || !src.U32(0x3C, lfanew))
        return false;
    if (!src.U32(lfanew, sig) || sig != 0x00004550)
        return false;
    std::uint64_t coff = static_cast<std::uint64_t>(lfanew) + 4;
    std::uint32_t nSections, optSize, magic;
    if (!src.U16(coff + 2, nSections) || !src.U16(coff + 16, optSize))
        return false;
    std::uint64_t opt = coff + 20;
    if (!src.U16(opt, magic))
        return false;
    std::uint64_t countOff, dirOff;
    if (magic == 0x10B) {
        countOff = opt + 92;
        dirOff = opt + 96;
    } else if (magic == 0x20B) {
        countOff = opt + 108;
        dirOff = opt + 112;
    } else {
        return false;
    }
    std::uint32_t nDirs, rva, size;
    if (!src.U32(countOff, nDirs) || nDirs < 3 || dirOff + 3 * 8 > opt + optSize)
        return false;
    if (!src.U32(dirOff + 2 * 8, rva) || !src.U32(dirOff + 2 * 8 + 4, size) || rva == 0)
        return false;

    std::uint64_t table = opt + optSize;
    for (std::uint32_t i = 0; i < nSections; ++i) {
        std::uint8_t b[40];
        if (!src.ReadAt(table + 40ull * i, 40, b))
            return false;
        auto u32 = [&](int o) {
            return b[o] | (b[o + 1] << 8) | (b[o + 2] << 16) | (static_cast<std::uint32_t>(b[o + 3]) << 24);
        };
        CSection s;
        s.virtualSize = u32(8);
        s.va = u32(12);
        s.rawSize = u32(16);
        s.rawOffset = u32(20);
        pe.sections.push_back(s);
    }
    pe.rsrcRva = rva;
    return RvaToOffset(pe, rva, pe.rsrcOffset);
}

struct CResEntry {
    bool named = false;
    std::uint32_t id = 0;      // the id (named entries: the name's offset)
    std::uint32_t target = 0;  // offset in the resource section
    bool isDir = false;
};

// The entries of one resource directory, in file order (named ones first, as the
// format stores them).
bool ReadResDir(const CByteSource& src, const CPeFile& pe, std::uint32_t dirOff,
                std::vector<CResEntry>& out)
{
    out.clear();
    std::uint64_t base = pe.rsrcOffset + dirOff;
    std::uint32_t nNamed, nIds;
    if (!src.U16(base + 12, nNamed) || !src.U16(base + 14, nIds))
        return false;
    std::size_t n = std::min<std::size_t>(nNamed + nIds, kMaxEntries);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t name, data;
        if (!src.U32(base + 16 + 8ull * i, name) || !src.U32(base + 20 + 8ull * i, data))
            return false;
        CResEntry e;
        e.named = (name & 0x80000000u) != 0;
        e.id = name & 0x7FFFFFFFu;
        e.isDir = (data & 0x80000000u) != 0;
        e.target = data & 0x7FFFFFFFu;
        out.push_back(e);
    }
    return true;
}

const CResEntry* FindById(const std::vector<CResEntry>& entries, std::uint32_t id)
{
    for (const CResEntry& e : entries)
        if (!e.named && e.id == id)
            return &e;
    return nullptr;
}

// Follows a name-level entry down to its first language's data: file offset and size.
bool ResourceData(const CByteSource& src, const CPeFile& pe, const CResEntry& entry,
                  std::uint64_t& off, std::uint32_t& size)
{
    std::uint32_t dataEntry = entry.target;
    if (entry.isDir) {
        std::vector<CResEntry> langs;
        if (!ReadResDir(src, pe, entry.target, langs) || langs.empty() || langs[0].isDir)
            return false;
        dataEntry = langs[0].target;
    }
    std::uint32_t rva;
    if (!src.U32(pe.rsrcOffset + dataEntry, rva) || !src.U32(pe.rsrcOffset + dataEntry + 4, size))
        return false;
    return RvaToOffset(pe, rva, off);
}

// The subdirectory of resource type `type` under the root.
bool TypeDir(const CByteSource& src, const CPeFile& pe, std::uint32_t type, std::vector<CResEntry>& out)
{
    std::vector<CResEntry> root;
    if (!ReadResDir(src, pe, 0, root))
        return false;
    const CResEntry* e = FindById(root, type);
    return e && e->isDir && ReadResDir(src, pe, e->target, out);
}

int CountPeIcons(const CByteSource& src)
{
    CPeFile pe;
    std::vector<CResEntry> groups;
    if (!OpenPe(src, pe) || !TypeDir(src, pe, RT_GROUP_ICON, groups))
        return 0;
    return static_cast<int>(groups.size());
}

// ---------------------------------------------------------------- images

std::uint32_t Argb(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return (static_cast<std::uint32_t>(a) << 24) | (r << 16) | (g << 8) | b;
}

// A PNG-compressed image: its size is read and checked; its pixels are not decoded
// (no image codec is at hand), so it shows as a neutral grey square.
CIconHandle DecodePng(const std::vector<std::uint8_t>& d)
{
    if (d.size() < 33 || std::memcmp(&d[12], "IHDR", 4) != 0)
        return nullptr;
    auto be32 = [&](std::size_t o) {
        return (static_cast<std::uint32_t>(d[o]) << 24) | (d[o + 1] << 16) | (d[o + 2] << 8) | d[o + 3];
    };
    std::uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0 || w > static_cast<std::uint32_t>(kMaxImageSide) ||
        h > static_cast<std::uint32_t>(kMaxImageSide))
        return nullptr;
    auto img = std::make_shared<CIconImage>();
    img->width = static_cast<int>(w);
    img->height = static_cast<int>(h);
    img->pixels.assign(static_cast<std::size_t>(w) * h, Argb(255, 160, 160, 160));
    return img;
}

// `cut`: the file ended before the size its directory gives for the image.
CIconHandle DecodeDib(const std::vector<std::uint8_t>& d, bool cut)
{
    auto u16 = [&](std::size_t o) { return static_cast<std::uint32_t>(d[o] | (d[o + 1] << 8)); };
    auto u32 = [&](std::size_t o) {
        return d[o] | (d[o + 1] << 8) | (d[o + 2] << 16) | (static_cast<std::uint32_t>(d[o + 3]) << 24);
    };
    if (d.size() < 40)
        return nullptr;
    std::uint32_t hdrSize = u32(0);
    if (hdrSize < 40 || hdrSize > d.size())
        return nullptr;
    std::int32_t width = static_cast<std::int32_t>(u32(4));
    std::int32_t height2 = static_cast<std::int32_t>(u32(8));
    std::uint32_t bpp = u16(14), compression = u32(16), clrUsed = u32(32);
    if (width <= 0 || width > kMaxImageSide || height2 == 0 || height2 == INT32_MIN)
        return nullptr;
    bool topDown = height2 < 0;
    int height = std::abs(height2) / 2;  // the colour image and the mask, stacked
    if (height <= 0 || height > kMaxImageSide)
        return nullptr;
    if (!(compression == 0 || (compression == 3 && (bpp == 16 || bpp == 32))))
        return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return nullptr;

    std::size_t pos = hdrSize;
    if (compression == 3 && hdrSize == 40)
        pos += 12;  // the three colour masks follow the short header
    std::vector<std::uint32_t> palette;
    if (bpp <= 8) {
        std::size_t n = clrUsed ? std::min<std::uint32_t>(clrUsed, 1u << bpp) : (1u << bpp);
        if (pos + 4 * n > d.size())
            return nullptr;
        for (std::size_t i = 0; i < n; ++i, pos += 4)
            palette.push_back(Argb(255, d[pos + 2], d[pos + 1], d[pos]));
    }
    const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    const std::size_t xorStride = ((w * bpp + 31) / 32) * 4;
    const std::size_t andStride = ((w + 31) / 32) * 4;
    if (pos > d.size() || xorStride * h > d.size() - pos)
        return nullptr;
    const std::uint8_t* xorBits = &d[pos];
    const std::size_t andPos = pos + xorStride * h;
    // Some writers leave the mask off; the image is then taken as opaque.  A mask lost
    // to a file cut short is damage, not that.
    const bool hasMask = andPos <= d.size() && andStride * h <= d.size() - andPos;
    if (!hasMask && cut)
        return nullptr;
    const std::uint8_t* andBits = hasMask ? &d[andPos] : nullptr;

    auto img = std::make_shared<CIconImage>();
    img->width = width;
    img->height = height;
    img->pixels.resize(w * h);
    bool anyAlpha = false;
    for (std::size_t y = 0; y < h; ++y) {
        std::size_t row = topDown ? y : h - 1 - y;
        const std::uint8_t* src = xorBits + row * xorStride;
        for (std::size_t x = 0; x < w; ++x) {
            std::uint32_t px = 0;
            switch (bpp) {
            case 1:
            case 4:
            case 8: {
                std::size_t bit = x * bpp;
                unsigned v = (src[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                px = v < palette.size() ? palette[v] : Argb(255, 0, 0, 0);
                break;
            }
            case 16: {
                unsigned v = src[2 * x] | (src[2 * x + 1] << 8);
                px = Argb(255, ((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
                break;
            }
            case 24:
                px = Argb(255, src[3 * x + 2], src[3 * x + 1], src[3 * x]);
                break;
            case 32:
                px = Argb(src[4 * x + 3], src[4 * x + 2], src[4 * x + 1], src[4 * x]);
                anyAlpha = anyAlpha || src[4 * x + 3] != 0;
                break;
            }
            img->pixels[y * w + x] = px;
        }
    }
    // The mask decides transparency unless a 32-bit image carries its own alpha.
    if (!(bpp == 32 && anyAlpha)) {
        for (std::size_t y = 0; y < h; ++y) {
            std::size_t row = topDown ? y : h - 1 - y;
            for (std::size_t x = 0; x < w; ++x) {
                bool transparent = andBits && ((andBits[row * andStride + x / 8] >> (7 - x % 8)) & 1);
                std::uint32_t& px = img->pixels[y * w + x];
                px = (px & 0x00FFFFFFu) | (transparent ? 0u : 0xFF000000u);
            }
        }
    }
    return img;
}

CIconHandle DecodeImage(const CByteSource& src, std::uint64_t off, std::uint32_t size)
{
    std::vector<std::uint8_t> d;
    std::uint64_t avail = off < src.Size() ? src.Size() - off : 0;
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>({size, avail, kMaxImageBytes}));
    if (n < 8 || !src.Bytes(off, n, d))
        return nullptr;
    static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (std::memcmp(d.data(), kPng, 8) == 0)
        return DecodePng(d);
    return DecodeDib(d, avail < size);
}

// Brings an image to side x side: an area average going down (weighted by alpha so
// transparent pixels do not darken the edges), the nearest pixel going up.
CIconHandle ScaleTo(const CIconHandle& in, int side)
{
    if (!in || (in->width == side && in->height == side))
        return in;
    auto out = std::make_shared<CIconImage>();
    out->width = side;
    out->height = side;
    out->pixels.resize(static_cast<std::size_t>(side) * side);
    const int w = in->width, h = in->height;
    for (int oy = 0; oy < side; ++oy) {
        int y0 = oy * h / side, y1 = std::max(y0 + 1, (oy + 1) * h / side);
        for (int ox = 0; ox < side; ++ox) {
            int x0 = ox * w / side, x1 = std::max(x0 + 1, (ox + 1) * w / side);
            std::uint64_t a = 0, r = 0, g = 0, b = 0, n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    std::uint32_t p = in->pixels[static_cast<std::size_t>(y) * w + x];
                    std::uint32_t pa = p >> 24;
                    a += pa;
                    r += ((p >> 16) & 0xFF) * pa;
                    g += ((p >> 8) & 0xFF) * pa;
                    b += (p & 0xFF) * pa;
                    ++n;
                }
            std::uint32_t px = 0;
            if (a)
                px = Argb(static_cast<std::uint8_t>(a / n), static_cast<std::uint8_t>(r / a),
                          static_cast<std::uint8_t>(g / a), static_cast<std::uint8_t>(b / a));
            out->pixels[static_cast<std::size_t>(oy) * side + ox] = px;
        }
    }
    return out;
}

// ---------------------------------------------------------------- the two calls

int CountIn(const CByteSource& src)
{
    std::uint32_t n;
    if (IsIcoFile(src, n))
        return 1;  // an .ico file is one icon, whatever sizes it holds
    return CountPeIcons(src);
}

CIconHandle ExtractFromIco(const CByteSource& src, std::uint32_t count, int want)
{
    std::vector<CImageRef> refs;
    for (std::uint32_t i = 0; i < count && i < kMaxEntries; ++i) {
        CImageRef r;
        std::uint32_t offset;
        if (!ReadDirEntry(src, 6 + 16ull * i, false, r, offset))
            break;
        r.offset = offset;
        refs.push_back(r);
    }
    // Try the best image first; a damaged one gives way to the next best.
    while (!refs.empty()) {
        const CImageRef* best = Nearest(refs, want, [](const CImageRef& r) { return r.width; },
                                        [](const CImageRef& r) { return r.bitCount; });
        if (CIconHandle img = DecodeImage(src, best->offset, best->size))
            return img;
        refs.erase(refs.begin() + (best - refs.data()));
    }
    return nullptr;
}

CIconHandle ExtractFromPe(const CByteSource& src, int index, int want)
{
    CPeFile pe;
    std::vector<CResEntry> groups, icons;
    if (!OpenPe(src, pe) || !TypeDir(src, pe, RT_GROUP_ICON, groups) || !TypeDir(src, pe, RT_ICON, icons))
        return nullptr;
    const CResEntry* group = nullptr;
    if (index >= 0) {
        if (static_cast<std::size_t>(index) < groups.size())
            group = &groups[static_cast<std::size_t>(index)];
    } else if (index > -65536) {
        group = FindById(groups, static_cast<std::uint32_t>(-index));
    }
    std::uint64_t gOff;
    std::uint32_t gSize, reserved, type, count;
    if (!group || !ResourceData(src, pe, *group, gOff, gSize))
        return nullptr;
    if (gSize < 6 || !src.U16(gOff, reserved) || !src.U16(gOff + 2, type) || !src.U16(gOff + 4, count) ||
        type != 1)
        return nullptr;
    count = std::min<std::uint32_t>(count, (gSize - 6) / 14);

    struct CGroupImage {
        CImageRef ref;
        std::uint32_t id;
    };
    std::vector<CGroupImage> images;
    for (std::uint32_t i = 0; i < count && i < kMaxEntries; ++i) {
        CGroupImage gi;
        if (!ReadDirEntry(src, gOff + 6 + 14ull * i, true, gi.ref, gi.id))
            break;
        images.push_back(gi);
    }
    while (!images.empty()) {
        const CGroupImage* best = Nearest(images, want, [](const CGroupImage& g) { return g.ref.width; },
                                          [](const CGroupImage& g) { return g.ref.bitCount; });
        std::uint64_t off;
        std::uint32_t size;
        const CResEntry* icon = FindById(icons, best->id);
        if (icon && ResourceData(src, pe, *icon, off, size))
            if (CIconHandle img = DecodeImage(src, off, size))
                return img;
        images.erase(images.begin() + (best - images.data()));
    }
    return nullptr;
}

CIconHandle ExtractIn(const CByteSource& src, int index, bool large)
{
    const int want = large ? kLargeSize : kSmallSize;
    std::uint32_t n;
    CIconHandle img;
    if (IsIcoFile(src, n))
        img = index == 0 ? ExtractFromIco(src, n, want) : nullptr;
    else
        img = ExtractFromPe(src, index, want);
    return ScaleTo(img, want);
}

// Icon locations in real links often name %SystemRoot% and similar; they are read
// where the references point.
bool OpenWinFile(const std::wstring& winPath, std::unique_ptr<CFileSource>& out)
{
    std::wstring path = winPath;
    ExpandEnvironmentRefs(path);
    if (path.empty())
        return false;
    std::string host;
    if (!CPathNamespace::Get().Resolve(path, host))
        return false;
    out = std::make_unique<CFileSource>(host);
    return out->IsOpen();
}

} // namespace

int CountIcons(const std::wstring& winPath)
{
    std::unique_ptr<CFileSource> src;
    return OpenWinFile(winPath, src) ? CountIn(*src) : 0;
}

CIconHandle ExtractIcon(const std::wstring& winPath, int index, bool large)
{
    std::unique_ptr<CFileSource> src;
    return OpenWinFile(winPath, src) ? ExtractIn(*src, index, large) : nullptr;
}

int CountIconsInBytes(const std::uint8_t* data, std::size_t size)
{
    if (!data)
        return 0;
    return CountIn(CMemorySource(data, size));
}

CIconHandle ExtractIconFromBytes(const std::uint8_t* data, std::size_t size, int index, bool large)
{
    if (!data)
        return nullptr;
    return ExtractIn(CMemorySource(data, size), index, large);
}
