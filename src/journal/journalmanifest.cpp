/*
 * Writes and reads the line-based journal manifest. The *Line functions each build one
 * tab-separated record and run the free-text fields through EscapeJournalField.
 * ParseJournalManifest splits each line with SplitFields, which unescapes every field, and then
 * checks a record's shape before accepting it. DisplayJournalField works apart from both: it
 * renders an already unescaped field so that control bytes and malformed UTF-8 appear as visible
 * escapes.
 */
#include "journal/journalmanifest.h"

#include <cstdint>
#include <ctime>
#include <map>

#include "platform/wstrings.h"

namespace {

// Splitting on raw tabs works because EscapeJournalField leaves no tab inside a field. The last
// field runs to the end of the line, so even an empty line yields one empty field and f[0] always
// exists.
std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(UnescapeJournalField(line.substr(start, tab == std::string::npos ? tab : tab - start)));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// An empty hash is written as "-" and read back as empty, so a hash field is never empty on disk.
std::string HashField(const std::string& hash) { return hash.empty() ? "-" : hash; }
std::string HashFrom(const std::string& field) { return field == "-" ? std::string() : field; }

// Accepts "-" or exactly 64 lowercase hex digits, the SHA-256 hex form; uppercase digits are
// rejected.
bool IsHash(const std::string& field)
{
    if (field == "-")
        return true;
    if (field.size() != 64)
        return false;
    for (char c : field)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// Allowing at most nine digits keeps index * 10 + digit within a 32-bit int, since 999999999 is
// the largest value; a sign is not accepted.
bool ParseIndex(const std::string& field, int& index)
{
    if (field.empty() || field.size() > 9)
        return false;
    index = 0;
    for (char c : field) {
        if (c < '0' || c > '9')
            return false;
        index = index * 10 + (c - '0');
    }
    return true;
}

} // namespace

std::string EscapeJournalField(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::string UnescapeJournalField(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end is kept as it is. An unknown escape yields the character
        // after the backslash, so "\x" gives "x" and "\\" gives one backslash.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

std::string RunLine(const std::string& id, const std::string& time, const std::string& command)
{
    return "run\t" + EscapeJournalField(id) + "\t" + EscapeJournalField(time) + "\t" + EscapeJournalField(command) +
           "\n";
}

std::string FileLine(const CJournalEntry& e)
{
    // The Windows path is stored as UTF-8 and turned back with Utf8ToWide when read. The index is
    // written as plain digits, the only form ParseIndex accepts.
    return "file\t" + std::to_string(e.index) + "\t" + EscapeJournalField(e.time) + "\t" +
           EscapeJournalField(WideToUtf8(e.winPath)) + "\t" + EscapeJournalField(e.hostPath) + "\t" +
           HashField(e.beforeHash) + "\t" + HashField(e.afterHash) + "\n";
}

std::string DoneLine(int index) { return "done\t" + std::to_string(index) + "\n"; }

std::string RootLine(int index, const std::string& root)
{
    return "root\t" + std::to_string(index) + "\t" + EscapeJournalField(root) + "\n";
}

std::string UndoesLine(const std::string& id) { return "undoes\t" + EscapeJournalField(id) + "\n"; }

std::string DisplayJournalField(const std::string& text, bool keepBackslash)
{
    static const char kHex[] = "0123456789abcdef";
    const auto hex = [](std::string& out, unsigned char c) {
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    };
    std::string out;
    out.reserve(text.size());
    // Bytes are read as unsigned so that values of 0x80 and above compare as intended.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c == '\\') {
            out += keepBackslash ? "\\" : "\\\\";
            ++i;
        } else if (c == '\n' || c == '\r' || c == '\t') {
            out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            hex(out, c);
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            // A whole, shortest-form UTF-8 character passes unless it is a C1 control
            // or a line or paragraph separator; anything else is shown byte by byte.
            std::size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
            // A lead byte of 0xC2–0xDF gives two bytes, 0xE0–0xEF three and 0xF0–0xF4 four; a lead
            // below 0xC2 gets length 0 and is escaped. cp starts with the lead byte's payload
            // bits.
            std::uint32_t cp = len == 2 ? c & 0x1Fu : len == 3 ? c & 0x0Fu : c & 0x07u;
            for (std::size_t k = 1; k < len; ++k) {
                // A missing or non-continuation byte cancels the sequence: only the lead byte is
                // escaped, and the next byte is examined on its own.
                if (i + k >= n || (p[i + k] & 0xC0) != 0x80) {
                    len = 0;
                    break;
                }
                cp = (cp << 6) | (p[i + k] & 0x3Fu);
            }
            // Example: E0 80 80 decodes to 0, below 0x800, so it is overlong and shown as \xe0,
            // and each 0x80 that follows is escaped in turn. Two-byte overlong forms are already
            // excluded because the lead must be at least 0xC2.
            const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF));
            const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
            const bool control = (cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
            if (len == 0 || overlong || surrogate || control) {
                hex(out, c);
                ++i;
                continue;
            }
            out.append(text, i, len);
            i += len;
        }
    }
    return out;
}

bool ParseJournalManifest(const std::string& text, CJournalRun& run)
{
    bool haveRun = false;
    std::map<int, std::size_t> byIndex;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            break;  // what follows the last newline is a torn line
        const std::vector<std::string> f = SplitFields(text.substr(start, end - start));
        start = end + 1;
        // Only the first run line counts; a later one is passed over.
        if (f[0] == "run" && f.size() == 4 && !haveRun) {
            run.id = f[1];
            run.time = f[2];
            run.command = f[3];
            haveRun = true;
        } else if (f[0] == "file" && f.size() == 7 && IsHash(f[5]) && IsHash(f[6])) {
            CJournalEntry e;
            // The first file line for an index wins. A duplicate or non-numeric index, or an empty
            // host path, drops the line. byIndex maps each index to its position in entries so
            // that later root and done lines can find their entry.
            if (!ParseIndex(f[1], e.index) || byIndex.count(e.index) || f[4].empty())
                continue;
            e.time = f[2];
            e.winPath = Utf8ToWide(f[3]);
            e.hostPath = f[4];
            e.beforeHash = HashFrom(f[5]);
            e.afterHash = HashFrom(f[6]);
            byIndex[e.index] = run.entries.size();
            run.entries.push_back(e);
        } else if (f[0] == "root" && f.size() == 3 && !f[2].empty() && f[2][0] == '/') {
            int index = 0;
            if (ParseIndex(f[1], index) && byIndex.count(index))
                run.entries[byIndex[index]].root = f[2];
        } else if (f[0] == "undoes" && f.size() == 2 && run.undoes.empty()) {
            // Only the first undoes line is kept.
            run.undoes = f[1];
        } else if (f[0] == "done" && f.size() == 2) {
            int index = 0;
            if (ParseIndex(f[1], index) && byIndex.count(index))
                run.entries[byIndex[index]].done = true;
        }
    }
    // Without a run line the result is false, even if file entries were collected into `run`.
    return haveRun;
}

std::string JournalTimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // gmtime_r gives UTC whatever the local time zone is; the 20-character result fits the 32-byte
    // buffer.
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}
