#pragma once
// Numbered message texts.  Every user-visible text the program quotes by number goes
// through LoadMessage, so that a translation catalog can replace it.
#include <functional>
#include <string>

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

// printf-style formatting of a message text with %ld / %d / %lu / %s arguments.
std::wstring FormatMessageText(const std::wstring& format, long a);
std::wstring FormatMessageText(const std::wstring& format, long a, long b);

// Fills the numbered places %1, %2, %3 of a message text with the given texts.
std::wstring FormatMessageArgs(const std::wstring& format, const std::wstring& a, const std::wstring& b = {},
                               const std::wstring& c = {});
