#pragma once
// The console runner's own options, and the program's command line rebuilt from the
// remaining arguments.
#include <string>
#include <utility>
#include <vector>

struct CCliArgs {
    bool help = false;
    bool info = false;
    bool json = false;
    bool yes = false;
    bool dryRun = false;
    std::string profile;                                   // --profile FILE
    std::vector<std::pair<std::wstring, std::string>> maps;  // --map X:=DIR / --map \\s\sh=DIR
    std::vector<std::wstring> files;                       // --info FILE...
    std::wstring commandLine;                              // the program's command line
    std::string error;                                     // non-empty: bad invocation
};

CCliArgs ParseCliArgs(int argc, char** argv);

// Joins arguments into one command-line text as the program receives it: a slash
// option whose value holds a space gets its value quoted ('" for a quote inside);
// another argument holding a space is quoted with \" for a quote inside.
std::wstring JoinCommandLine(const std::vector<std::wstring>& args);

extern const char* const kCliHelp;
