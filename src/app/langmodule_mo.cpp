/*
 * Reads a gettext .mo catalog into a map from English text to translation and finds the catalog
 * file on disk. Load reads the whole file, checks its magic word for either byte order, then walks
 * the originals and translations tables, checking every length and offset against the file size.
 * Find and HeaderValue only read the map that Load filled. UserLanguageName supplies
 * FindCatalogFile's language when none is given.
 */
#include "app/langmodule_mo.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kMagicSwapped = 0xde120495;
// Files above 64 << 20 bytes (64 MiB) are refused before any parsing.
constexpr std::size_t kMaxCatalog = 64u << 20;

bool IsFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

bool CMoCatalog::Load(const std::string& path)
{
    m_bLoaded = false;
    m_texts.clear();
    if (!IsFile(path))
        return false;
    std::ifstream in(path, std::ios::binary);
    std::string data;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A stream that could not be opened fails without reaching eof, so it is refused here, while a
    // read that ran to the end is accepted.
    if (!in.eof() && in.fail())
        return false;
    // The count and the two table offsets are read from bytes 8 to 19, and anything below 28 bytes
    // is refused as too short for the header.
    if (data.size() < 28 || data.size() > kMaxCatalog)
        return false;

    std::uint32_t magic = 0;
    std::memcpy(&magic, data.data(), 4);
    if (magic != kMagic && magic != kMagicSwapped)
        return false;
    const bool swap = magic == kMagicSwapped;
    // Reads a 32-bit word at `at`, swapped when the file has the other byte order. The check
    // subtracts rather than adds so it cannot overflow: with 28 bytes, at 24 passes and at 26
    // fails.
    auto word = [&](std::size_t at, std::uint32_t& value) {
        if (at > data.size() || data.size() - at < 4)
            return false;
        std::memcpy(&value, data.data() + at, 4);
        if (swap)
            value = __builtin_bswap32(value);
        return true;
    };
    // A string of the catalog: its length and offset, both checked against the file.
    auto text = [&](std::uint32_t table, std::uint32_t index, std::string& out) {
        std::uint32_t length = 0, offset = 0;
        // Each table entry is 8 bytes, length then offset; the sum is computed in size_t so a
        // large index cannot wrap.
        const std::size_t at = std::size_t(table) + std::size_t(index) * 8;
        if (!word(at, length) || !word(at + 4, offset))
            return false;
        // The text must also have one byte after it: with 100 bytes and offset 90, a length of 9
        // passes and 10 fails.
        if (offset > data.size() || data.size() - offset < std::size_t(length) + 1)
            return false;
        out.assign(data, offset, length);
        return true;
    };
    std::uint32_t count = 0, originals = 0, translations = 0;
    // Every entry needs two 8-byte table slots, so more than size/16 entries cannot fit; a 28-byte
    // file allows at most one.
    if (!word(8, count) || !word(12, originals) || !word(16, translations) || count > data.size() / 16)
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string msgid, msgstr;
        if (!text(originals, i, msgid) || !text(translations, i, msgstr))
            return false;
        // A plural entry holds "singular\0plural" and its forms; the first form serves.
        msgid.resize(std::strlen(msgid.c_str()));
        msgstr.resize(std::strlen(msgstr.c_str()));
        // Cutting at the first NUL keeps a context key "ctx\x04text" whole; a repeated key keeps
        // the last translation.
        m_texts[msgid] = msgstr;
    }
    m_bLoaded = true;
    return true;
}

const std::string* CMoCatalog::Find(const std::string& msgid, const std::string& context) const
{
    if (msgid.empty())
        return nullptr;  // the empty text is the header
    // Contexted entries are stored as context, byte 0x04, then the text, as in the catalog.
    const auto it = context.empty() ? m_texts.find(msgid) : m_texts.find(context + '\x04' + msgid);
    // An empty translation counts as untranslated, so the caller falls back to its own text.
    if (it == m_texts.end() || it->second.empty())
        return nullptr;
    return &it->second;
}

// Scans the header line by line for a line that starts with "name:" and returns the rest after
// leading spaces; "Language: de" gives "de". The colon keeps "Lang" from matching "Language:".
std::string CMoCatalog::HeaderValue(const std::string& name) const
{
    const auto it = m_texts.find(std::string());
    if (it == m_texts.end())
        return std::string();
    const std::string& header = it->second;
    const std::string key = name + ":";
    for (std::size_t at = 0; at < header.size();) {
        std::size_t end = header.find('\n', at);
        if (end == std::string::npos)
            end = header.size();
        if (header.compare(at, key.size(), key) == 0) {
            std::size_t from = at + key.size();
            while (from < end && header[from] == ' ')
                ++from;
            return header.substr(from, end - from);
        }
        at = end + 1;
    }
    return std::string();
}

// The first variable that is set and non-empty decides: "fr:de" gives "fr", "de_DE.UTF-8@euro"
// gives "de_DE". C or POSIX ends the search with "" and does not look at later variables.
std::string UserLanguageName()
{
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        std::string lang(value);
        lang = lang.substr(0, lang.find(':'));
        lang = lang.substr(0, lang.find('.'));
        lang = lang.substr(0, lang.find('@'));
        if (lang.empty() || lang == "C" || lang == "POSIX")
            return std::string();
        return lang;
    }
    return std::string();
}

std::string FindCatalogFile(const std::vector<std::string>& dirs, const std::string& language)
{
    const std::string lang = language.empty() ? UserLanguageName() : language;
    for (const std::string& dir : dirs) {
        // A catalog beside the folder wins even when no language is known.
        if (IsFile(dir + "/qvlang.mo"))
            return dir + "/qvlang.mo";
        if (lang.empty())
            continue;
        // "de_DE" tries "de_DE" then "de"; a name without "_" is tried twice.
        for (const std::string& name : {lang, lang.substr(0, lang.find('_'))}) {
            for (const std::string& path :
                 {dir + "/lang/" + name + "/qvlang.mo", dir + "/../locale/" + name + "/LC_MESSAGES/qvlang.mo"}) {
                if (IsFile(path))
                    return path;
            }
        }
    }
    return std::string();
}
