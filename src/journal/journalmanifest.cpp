#include "journal/journalmanifest.h"

#include <ctime>
#include <map>

#include "platform/wstrings.h"

namespace {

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

std::string HashField(const std::string& hash) { return hash.empty() ? "-" : hash; }
std::string HashFrom(const std::string& field) { return field == "-" ? std::string() : field; }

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
    return "file\t" + std::to_string(e.index) + "\t" + EscapeJournalField(e.time) + "\t" +
           EscapeJournalField(WideToUtf8(e.winPath)) + "\t" + EscapeJournalField(e.hostPath) + "\t" +
           HashField(e.beforeHash) + "\t" + HashField(e.afterHash) + "\n";
}

std::string DoneLine(int index) { return "done\t" + std::to_string(index) + "\n"; }

std::string RootLine(int index, const std::string& root)
{
    return "root\t" + std::to_string(index) + "\t" + EscapeJournalField(root) + "\n";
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
        if (f[0] == "run" && f.size() == 4 && !haveRun) {
            run.id = f[1];
            run.time = f[2];
            run.command = f[3];
            haveRun = true;
        } else if (f[0] == "file" && f.size() == 7 && IsHash(f[5]) && IsHash(f[6])) {
            CJournalEntry e;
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
        } else if (f[0] == "done" && f.size() == 2) {
            int index = 0;
            if (ParseIndex(f[1], index) && byIndex.count(index))
                run.entries[byIndex[index]].done = true;
        }
    }
    return haveRun;
}

std::string JournalTimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}
