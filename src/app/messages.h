#pragma once
// Numbered message texts.  Every user-visible text the program quotes by number goes
// through LoadMessage, so that a translation catalog can replace it.
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The program's own text for `id`, or the translation when a translator is set;
// empty when the id is unknown.
std::wstring LoadMessage(unsigned id);

// LoadMessage(id) appended to `out`: without a translator, straight from the table,
// so a run that reports thousands of lines builds no string for each message.
void AppendMessage(std::wstring& out, unsigned id);

// The untranslated text of `id` (empty when unknown).
std::wstring DefaultMessage(unsigned id);

// Installs (or, with an empty function, removes) the translation hook the GUI's
// language catalog provides: it gets the id and the program's own text and returns
// the text to show.
void SetMessageTranslator(std::function<std::wstring(unsigned, const std::wstring&)> translator);

// Every message as it reads now, translated where a translator is set.  A run's
// workers read their texts from one of these instead of calling the translator,
// which belongs to the thread that installed it (the GUI toolkit's catalogs are not
// made for other threads).  While a thread uses one (CMessageSnapshotUse),
// LoadMessage and AppendMessage on that thread answer from it.
class CMessageSnapshot {
public:
    CMessageSnapshot();
    const std::wstring* Find(unsigned id) const;

private:
    std::vector<std::pair<unsigned, std::wstring>> m_texts;  // sorted by id
};

class CMessageSnapshotUse {
public:
    explicit CMessageSnapshotUse(const CMessageSnapshot* snapshot);
    ~CMessageSnapshotUse();
    CMessageSnapshotUse(const CMessageSnapshotUse&) = delete;
    CMessageSnapshotUse& operator=(const CMessageSnapshotUse&) = delete;

private:
    const CMessageSnapshot* m_previous;
};

// Whether a translator is set (a snapshot is only needed then).
bool HasMessageTranslator();

// printf-style formatting of a message text with %ld / %d / %lu / %s arguments.
std::wstring FormatMessageText(const std::wstring& format, long a);
std::wstring FormatMessageText(const std::wstring& format, long a, long b);

// Fills the numbered places %1, %2, %3 of a message text with the given texts.
std::wstring FormatMessageArgs(const std::wstring& format, const std::wstring& a, const std::wstring& b = {},
                               const std::wstring& c = {});
