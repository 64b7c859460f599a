#pragma once
// The text manifest of one journalled run.  One line per record, fields separated by
// tabs, each line appended and synced on its own:
//   run   <id> <time> <command>
//   file  <n> <time> <Windows path> <host path> <SHA-256 before|-> <SHA-256 after|->
//   root  <n> <start folder>
//   done  <n>
//   undoes <id>            (the run takes back run <id>)
// A tab, newline, carriage return or backslash inside a field is written as \t, \n,
// \r or \\.  "-" stands for no content (the change created or removed the file).  A
// line is whole only with its newline: a line torn by a kill is ignored when read.
#include <string>
#include <vector>

struct CJournalEntry {
    int index = 0;             // n: the original bytes are in "<n>.orig"
    std::string time;
    std::wstring winPath;
    std::string hostPath;
    std::string beforeHash;    // empty: the file did not exist
    std::string afterHash;     // empty: the change removes it
    bool done = false;         // the new state was in place
    // The start folder the file lay beneath when it was changed (its real path, as
    // `hostPath` is): an undo reaches the file from there and through no symbolic
    // link.  Empty: not known (a run of an older version).
    std::string root;
};

struct CJournalRun {
    std::string id;
    std::string time;
    std::string command;
    std::string folder;        // host folder of the run
    std::string undoes;        // the run this one took back; empty: not an undo
    std::vector<CJournalEntry> entries;
};

std::string EscapeJournalField(const std::string& text);
std::string UnescapeJournalField(const std::string& text);

std::string RunLine(const std::string& id, const std::string& time, const std::string& command);
std::string FileLine(const CJournalEntry& entry);
std::string DoneLine(int index);
std::string RootLine(int index, const std::string& root);
std::string UndoesLine(const std::string& id);

// A field as the console shows it: every control character (a newline, a carriage
// return, an escape sequence) and a byte that is no UTF-8 become visible escapes
// (\n, \r, \t, \xHH), so no field can pose as another line or another run.  A
// backslash is doubled too unless `keepBackslash` (a line naming a Windows path).
std::string DisplayJournalField(const std::string& text, bool keepBackslash = false);

// Reads a manifest; false when it has no run line.  Lines that are torn or not
// understood are passed over.
bool ParseJournalManifest(const std::string& text, CJournalRun& run);

// UTC time as "2026-12-13T17:45:00Z".
std::string JournalTimeText();
