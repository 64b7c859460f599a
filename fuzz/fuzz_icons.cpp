// libFuzzer target for the icon reader: any bytes give a count and either no icon or
// a well-formed image of the wanted size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/icons.h"

namespace {

void Require(bool ok)
{
    if (!ok)
        std::abort();
}

void CheckIcon(const CIconHandle& icon, int side)
{
    if (!icon)
        return;
    Require(icon->width == side && icon->height == side);
    Require(icon->pixels.size() == static_cast<std::size_t>(side) * side);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int count = CountIconsInBytes(data, size);
    Require(count >= 0);
    // Icon indexes from the input's first bytes reach named and id-addressed groups.
    int probe = size >= 2 ? static_cast<std::int16_t>(data[0] | (data[1] << 8)) : 0;
    for (int index : {0, 1, count - 1, probe, -probe}) {
        CheckIcon(ExtractIconFromBytes(data, size, index, true), 32);
        CheckIcon(ExtractIconFromBytes(data, size, index, false), 16);
    }
    return 0;
}
