/*
 * Converts an icon's packed ARGB pixels into a toolkit image with an alpha channel, then into a
 * bitmap.
 */
#include "shortcut/iconbitmap_ui.h"

#include <wx/image.h>

wxBitmap IconBitmap(const CIconHandle& icon)
{
    // A null, empty or undersized icon gives a null bitmap, so the copy loop never reads past the
    // pixels.
    if (!icon || icon->empty() || icon->width <= 0 || icon->height <= 0 ||
        icon->pixels.size() < static_cast<std::size_t>(icon->width) * static_cast<std::size_t>(icon->height))
        return wxBitmap();
    wxImage image(icon->width, icon->height);
    image.InitAlpha();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    const std::size_t count = static_cast<std::size_t>(icon->width) * static_cast<std::size_t>(icon->height);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t argb = icon->pixels[i];
        // Each pixel is 0xAARRGGBB; for example, 0x80FF0000 gives red 255, green 0, blue 0 and
        // alpha 128.
        rgb[3 * i] = static_cast<unsigned char>(argb >> 16);
        rgb[3 * i + 1] = static_cast<unsigned char>(argb >> 8);
        rgb[3 * i + 2] = static_cast<unsigned char>(argb);
        alpha[i] = static_cast<unsigned char>(argb >> 24);
    }
    return wxBitmap(image);
}
