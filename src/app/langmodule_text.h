#pragma once
// Texts the core and the console runner show that are not numbered messages (undo
// lines, report causes, console messages, --help).  The call marks the text for
// extraction into the catalogs; the catalog the program loaded translates it: the window
// program's through wxWidgets, the console runner's through CMoCatalog.
#include <functional>
#include <string>

// The translation of `text` (UTF-8 or wide), or `text` itself.
std::string TrText(const char* text);
std::wstring TrText(const wchar_t* text);

// TrText(text) with its numbered places %1, %2, %3 filled (after translation, so a
// translator may put them in another order).
std::string TrFormat(const char* text, const std::string& a, const std::string& b = {},
                     const std::string& c = {});

// Marks a text for extraction where it cannot be translated yet (a table's initialiser);
// it goes through TrText where it is shown.  (wxWidgets defines the same marker.)
#ifndef N_
#define N_(text) text
#endif

// Installs (or, with an empty function, removes) the translator: it gets the English
// text as UTF-8 and returns the text to show, UTF-8.
void SetTextTranslator(std::function<std::string(const std::string&)> translator);
