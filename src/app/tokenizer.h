#pragma once
// The start-up tokenizer of the command-line shortcut mode (link file, target,
// arguments).  The slash options are parsed elsewhere.
#include <string>

// Takes the next token off the front of `text`.  A token is either a run of
// characters up to the first space, or the text between double quotes (a double
// quote preceded by a backslash does not end it; an unterminated quote runs to the
// end).  Inside the token a backslash followed by a double quote stands for a
// double quote.  The token and the one character after it are removed from `text`.
// When nothing but white space is left, `text` becomes empty, `token` is left as it
// was and the result is false.
bool NextToken(std::wstring& text, std::wstring& token);
