/*
 * Numbered texts come from a table compiled in from strings.inc. A lookup answers first from the
 * thread's active snapshot, then through the installed translator, then from that table. A
 * snapshot copies every text once, so worker threads never call the translator, and
 * CMessageSnapshotUse switches one thread onto a snapshot for as long as it lives. The format
 * helpers fill either printf-style places or the %1 to %3 places of a text.
 */
#include "app/messages.h"

#include <algorithm>
#include <cwchar>
#include <unordered_map>
#include <vector>

namespace {

const std::unordered_map<unsigned, const wchar_t*>& Table()
{
    // Each QV_MSG line of strings.inc becomes one {id, text} entry. When an id appears twice, the
    // first entry stays, because the map's list constructor does not overwrite.
    static const std::unordered_map<unsigned, const wchar_t*> table = {
#define QV_MSG(id, text) {id, text},
#include "strings.inc"
#undef QV_MSG
    };
    return table;
}

std::function<std::wstring(unsigned, const std::wstring&)>& Translator()
{
    static std::function<std::wstring(unsigned, const std::wstring&)> translator;
    return translator;
}

template <typename... Args>
std::wstring Format(const std::wstring& format, Args... args)
{
    // The buffer starts with room for the format plus 64 characters and doubles while swprintf
    // reports failure or a result that does not fit. Past 1M characters the unformatted text is
    // returned instead.
    std::vector<wchar_t> buffer(format.size() + 64);
    for (;;) {
        int n = std::swprintf(buffer.data(), buffer.size(), format.c_str(), args...);
        if (n >= 0 && static_cast<size_t>(n) < buffer.size())
            return std::wstring(buffer.data(), static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2);
        if (buffer.size() > (1u << 20))
            return format;
    }
}

// Kept per thread, so a worker's snapshot does not redirect lookups made on the GUI thread.
thread_local const CMessageSnapshot* t_snapshot = nullptr;

} // namespace

CMessageSnapshot::CMessageSnapshot()
{
    m_texts.reserve(Table().size());
    // Built through LoadMessage, so each text is the translated one when a translator is set, or
    // the active snapshot's text when this thread is using one.
    for (const auto& [id, text] : Table())
        m_texts.emplace_back(id, LoadMessage(id));
    // Sorted so that Find can binary-search.
    std::sort(m_texts.begin(), m_texts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

const std::wstring* CMessageSnapshot::Find(unsigned id) const
{
    auto it = std::lower_bound(m_texts.begin(), m_texts.end(), id,
                               [](const auto& entry, unsigned key) { return entry.first < key; });
    return it != m_texts.end() && it->first == id ? &it->second : nullptr;
}

// Saves the thread's previous snapshot so that uses can nest; the destructor restores it.
CMessageSnapshotUse::CMessageSnapshotUse(const CMessageSnapshot* snapshot) : m_previous(t_snapshot)
{
    t_snapshot = snapshot;
}

CMessageSnapshotUse::~CMessageSnapshotUse() { t_snapshot = m_previous; }

bool HasMessageTranslator() { return static_cast<bool>(Translator()); }

std::wstring DefaultMessage(unsigned id)
{
    auto it = Table().find(id);
    return it == Table().end() ? std::wstring() : std::wstring(it->second);
}

std::wstring LoadMessage(unsigned id)
{
    // While a snapshot is active it answers alone, and the translator is not touched on this
    // thread.
    if (t_snapshot) {
        const std::wstring* text = t_snapshot->Find(id);
        return text ? *text : std::wstring();
    }
    std::wstring text = DefaultMessage(id);
    if (Translator())
        return Translator()(id, text);
    return text;
}

void AppendMessage(std::wstring& out, unsigned id)
{
    if (t_snapshot) {
        if (const std::wstring* text = t_snapshot->Find(id))
            out += *text;
        return;
    }
    // With a translator the text goes through LoadMessage and its temporary string; only the plain
    // path appends the table's text directly.
    if (Translator()) {
        out += LoadMessage(id);
        return;
    }
    auto it = Table().find(id);
    if (it != Table().end())
        out += it->second;
}

void SetMessageTranslator(std::function<std::wstring(unsigned, const std::wstring&)> translator)
{
    Translator() = std::move(translator);
}

std::wstring FormatMessageText(const std::wstring& format, long a) { return Format(format, a); }
std::wstring FormatMessageText(const std::wstring& format, long a, long b) { return Format(format, a, b); }

std::wstring FormatMessageArgs(const std::wstring& format, const std::wstring& a, const std::wstring& b,
                               const std::wstring& c)
{
    // Each %1, %2 or %3 takes a, b or c. Any other % is copied as is, including a trailing one or
    // %4: "%1 (%4)" with a "x" gives "x (%4)".
    const std::wstring* args[] = {&a, &b, &c};
    std::wstring out;
    out.reserve(format.size() + a.size() + b.size() + c.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        // One pass, so that a "%2" inside the first text stays as it is.
        if (format[i] == L'%' && i + 1 < format.size() && format[i + 1] >= L'1' && format[i + 1] <= L'3') {
            out += *args[format[i + 1] - L'1'];
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}
