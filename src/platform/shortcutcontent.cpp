/*
 * Recognizes shortcut files by content: a shell link by its fixed header start, and an Internet
 * shortcut by its section name anywhere in the first kShortcutSniffBytes bytes. IsShortcutFile
 * reads that much with pread and hands it to IsShortcutContent.
 */
#include "platform/shortcutcontent.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/shelllink/linkfile.h"

bool IsShortcutContent(const std::uint8_t* data, std::size_t size)
{
    // Header size 0x4C as a little-endian 32-bit value, then the 16-byte class id at offset 4.
    if (size >= 20 && data[0] == 0x4C && data[1] == 0 && data[2] == 0 && data[3] == 0 &&
        std::memcmp(data + 4, kShellLinkClsid, 16) == 0)
        return true;
    // The section may follow others (a property store section comes first at times).
    static const char kSection[] = "[internetshortcut]";
    const std::size_t len = sizeof kSection - 1;
    const std::size_t end = std::min(size, kShortcutSniffBytes);
    for (std::size_t i = 0; i + len <= end; ++i) {
        std::size_t k = 0;
        while (k < len && std::tolower(data[i + k]) == kSection[k])
            ++k;
        if (k == len)
            return true;
    }
    return false;
}

bool IsShortcutFile(int fd)
{
    std::vector<std::uint8_t> head(kShortcutSniffBytes);
    std::size_t got = 0;
    while (got < head.size()) {
        // pread leaves the file offset alone; the loop stops at end of file or on error and judges
        // whatever arrived.
        const ssize_t n = pread(fd, head.data() + got, head.size() - got, static_cast<off_t>(got));
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return IsShortcutContent(head.data(), got);
}
