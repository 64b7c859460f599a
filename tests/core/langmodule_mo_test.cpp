// The catalog reader the console runner uses, the catalog's place beside the program
// and the translated texts of the core.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/langmodule_mo.h"
#include "app/langmodule_text.h"
#include "testutil.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// A .mo file as msgfmt writes it: header, the two tables, then the strings.
std::string MoFile(Entries entries, bool bigEndian = false)
{
    // Sorting by key puts the original strings in ascending order, as the .mo format keeps them.
    // The header's empty key sorts first.
    std::sort(entries.begin(), entries.end());
    const std::uint32_t n = static_cast<std::uint32_t>(entries.size());
    // 28 header bytes, then two tables of n eight-byte (length, offset) pairs. For the five
    // kGerman entries that is 28 + 80 = 108 bytes before the first string.
    std::string data(28 + 16 * n, '\0');
    auto put = [&](std::size_t at, std::uint32_t v) {
        // Swapping reverses the host byte order, so the same entries can be written in either
        // order.
        if (bigEndian)
            v = __builtin_bswap32(v);
        std::memcpy(&data[at], &v, 4);
    };
    // The magic number; a reader tells the file's byte order by which way round it reads this
    // value.
    put(0, 0x950412de);
    put(4, 0);
    put(8, n);
    put(12, 28);
    // The translation table follows the originals table directly, at 28 + 8n.
    put(16, 28 + 8 * n);
    for (std::uint32_t i = 0; i < n; ++i) {
        put(28 + 8 * i, static_cast<std::uint32_t>(entries[i].first.size()));
        // The offset is the string's current size, so each string starts exactly where it is
        // appended. The '\0' after it is not counted in the stored length.
        put(32 + 8 * i, static_cast<std::uint32_t>(data.size()));
        data += entries[i].first + '\0';
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        // Translations come after all the originals and use the same sorted order, so entry i of
        // both tables forms one pair.
        put(28 + 8 * n + 8 * i, static_cast<std::uint32_t>(entries[i].second.size()));
        put(32 + 8 * n + 8 * i, static_cast<std::uint32_t>(data.size()));
        data += entries[i].second + '\0';
    }
    return data;
}

// The header's empty key holds "Name: value" lines. The numbered message is stored as context,
// '\x04', text. The German template lists its places in reverse, and "Untranslated" has an empty
// translation.
const Entries kGerman = {
    {"", "Language: de\nX-Quorvel-Version: 1.0.0.0\n"},
    {"Cancel", "Abbrechen"},
    {std::string("3201") + '\x04' + "Unknown option: %1", "Unbekannte Option: %1"},
    {"%1 skipped, %2 failed", "%2 fehlgeschlagen, %1 übersprungen"},
    {"Untranslated", ""},
};

TEST(MoCatalog, FindsTextsByTextAndNumberedMessagesByContext)
{
    // Every check runs once on a little-endian file and once on a byte-swapped one.
    for (const bool bigEndian : {false, true}) {
        CTempDir dir;
        dir.WriteFile("qvlang.mo", MoFile(kGerman, bigEndian));
        CMoCatalog catalog;
        ASSERT_TRUE(catalog.Load(dir.HostPath("qvlang.mo"))) << bigEndian;
        ASSERT_NE(catalog.Find("Cancel"), nullptr);
        EXPECT_EQ(*catalog.Find("Cancel"), "Abbrechen");
        // Lookup by text with the number "3201" must reach the entry stored under "3201\x04Unknown
        // option: %1".
        ASSERT_NE(catalog.Find("Unknown option: %1", "3201"), nullptr);
        EXPECT_EQ(*catalog.Find("Unknown option: %1", "3201"), "Unbekannte Option: %1");
        // Another number, no number, an empty translation, the header's empty key.
        EXPECT_EQ(catalog.Find("Unknown option: %1", "3202"), nullptr);
        EXPECT_EQ(catalog.Find("Unknown option: %1"), nullptr);
        // An empty translation counts as no translation, so callers keep their own text.
        EXPECT_EQ(catalog.Find("Untranslated"), nullptr);
        EXPECT_EQ(catalog.Find(""), nullptr);
        // Header values come from the empty key's lines; a name that is not there gives an empty
        // string.
        EXPECT_EQ(catalog.HeaderValue("X-Quorvel-Version"), "1.0.0.0");
        EXPECT_EQ(catalog.HeaderValue("Language"), "de");
        EXPECT_EQ(catalog.HeaderValue("Missing"), "");
    }
}

TEST(MoCatalog, DamagedFilesAreRefusedWhole)
{
    const std::string good = MoFile(kGerman);
    // patched copies the good file and overwrites one 32-bit field at a byte offset. Offset 8 is
    // the count, 12 the originals table, 32 the first original's offset, and 36 the second
    // original's length.
    auto patched = [&](std::size_t at, std::uint32_t value) {
        std::string bytes = good;
        std::memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"empty", ""},
        {"header cut short", good.substr(0, 20)},
        {"tables cut short", good.substr(0, 40)},
        {"strings cut short", good.substr(0, good.size() - 3)},
        {"wrong magic", patched(0, 0x12345678)},
        {"count past the file", patched(8, 0x40000000)},
        {"table past the file", patched(12, 0xfffffff0)},
        {"string offset past the file", patched(32, 0xfffffff0)},
        {"string length past the file", patched(28 + 8, 0x7fffffff)},
    };
    for (const auto& [name, bytes] : damaged) {
        CTempDir dir;
        dir.WriteFile("qvlang.mo", bytes);
        CMoCatalog catalog;
        EXPECT_FALSE(catalog.Load(dir.HostPath("qvlang.mo"))) << name;
        // A refused load leaves the catalog unloaded, with nothing to find.
        EXPECT_FALSE(catalog.IsLoaded()) << name;
        EXPECT_EQ(catalog.Find("Cancel"), nullptr) << name;
    }
    // Every shorter piece of a good catalog: refused, never read past its end.
    for (std::size_t size = 0; size < good.size(); ++size) {
        CTempDir dir;
        dir.WriteFile("qvlang.mo", good.substr(0, size));
        CMoCatalog catalog;
        EXPECT_FALSE(catalog.Load(dir.HostPath("qvlang.mo"))) << size;
    }
    CMoCatalog folder;
    CTempDir dir;
    // A path that names a folder is not a catalog.
    EXPECT_FALSE(folder.Load(dir.Host()));
}

TEST(MoCatalog, CatalogIsFoundWhereTheProgramKeepsIt)
{
    CTempDir dir;
    const std::string mo = MoFile(kGerman);
    dir.WriteFile("build/app/lang/de/qvlang.mo", mo);
    dir.WriteFile("build/app/lang/de_AT/qvlang.mo", mo);
    dir.WriteFile("prefix/share/locale/de/LC_MESSAGES/qvlang.mo", mo);
    dir.WriteFile("prefix/share/quorvel/help/quorvel.hhp", "");
    const std::string build = dir.HostPath("build/app");
    const std::string installed = dir.HostPath("prefix/share/quorvel");
    struct {
        std::vector<std::string> dirs;
        const char* language;
        std::string expected;
    } cases[] = {
        {{build}, "de_AT", build + "/lang/de_AT/qvlang.mo"},
        {{build}, "de_CH", build + "/lang/de/qvlang.mo"},
        {{build}, "de", build + "/lang/de/qvlang.mo"},
        {{build}, "fr_FR", ""},
        {{dir.HostPath("nowhere"), installed}, "de_DE", installed + "/../locale/de/LC_MESSAGES/qvlang.mo"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindCatalogFile(c.dirs, c.language), c.expected) << c.language;
    }
    // A catalog beside the program is taken whatever the language.
    dir.WriteFile("build/app/qvlang.mo", mo);
    EXPECT_EQ(FindCatalogFile({build}, "fr_FR"), build + "/qvlang.mo");
}

TEST(TrText, TranslatesAndFillsPlacesInTheTranslatedOrder)
{
    // The second argument "%1" goes in for %2 and is not filled again.
    EXPECT_EQ(TrFormat("%1 skipped, %2 failed", "3", "%1"), "3 skipped, %1 failed");
    CMoCatalog catalog;
    CTempDir dir;
    dir.WriteFile("qvlang.mo", MoFile(kGerman));
    ASSERT_TRUE(catalog.Load(dir.HostPath("qvlang.mo")));
    // The lambda holds a reference to the local catalog, which is why it is cleared before the
    // test ends. Text that is not found comes back unchanged.
    SetTextTranslator([&catalog](const std::string& text) {
        const std::string* found = catalog.Find(text);
        return found ? *found : text;
    });
    EXPECT_EQ(TrText("Cancel"), "Abbrechen");
    // The wide overload goes through the same translator.
    EXPECT_EQ(TrText(L"Cancel"), L"Abbrechen");
    EXPECT_EQ(TrText("Not in the catalog"), "Not in the catalog");
    // The German template swaps the places, so the value for %2, "1", comes first.
    EXPECT_EQ(TrFormat("%1 skipped, %2 failed", "3", "1"), "1 fehlgeschlagen, 3 übersprungen");
    // An empty function removes the translator, and texts come back untranslated.
    SetTextTranslator({});
    EXPECT_EQ(TrText("Cancel"), "Cancel");
}

}  // namespace
