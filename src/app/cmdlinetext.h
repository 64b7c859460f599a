#pragma once
// The command line as one text, the way the program reads it (the text after its own
// name): on Linux the shell has already split it into words and taken their quotes
// away, so the words are joined again with the quotes the program's two readers
// expect.
#include <string>
#include <vector>

// Joins the words with single spaces.  A word that is empty or holds a space or a
// double quote is quoted: a slash option with a value ("/p/home/ann/My Links") as
// /p"value" with '" for a quote inside (the option reader's rule), any other word as
// "word" with \" for a quote inside (the start-up tokenizer's rule).
std::wstring JoinCommandLine(const std::vector<std::wstring>& words);

// Takes the program's own double-dash options out of the words: "--profile FILE" (or
// "--profile=FILE", the last one wins) wherever it stands before a "--", which is
// dropped too; every word after it is the command line's.  Any other word that
// begins with "--" there is refused: the result is false and `unknown` holds it.
// The program's options begin with a slash, so a double dash cannot collide with them.
bool TakeRunnerOptions(std::vector<std::wstring>& words, std::wstring& profile, std::wstring& unknown);
