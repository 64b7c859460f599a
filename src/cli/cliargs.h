#pragma once
// The console runner's own options, and the program's command line rebuilt from the
// remaining arguments.
#include <string>
#include <utility>
#include <vector>

struct CCliArgs {
    bool help = false;
    bool version = false;                                  // --version
    bool jsonl = false;                                    // --format=jsonl
    bool quiet = false;                                    // --quiet
    bool info = false;
    bool json = false;
    bool yes = false;
    bool dryRun = false;
    bool undo = false;                                     // --undo [RUN]
    std::string undoRun;                                   // empty: the last run
    bool listRuns = false;                                 // --list-runs
    bool force = false;                                    // --force (with --undo)
    std::string profile;                                   // --profile FILE
    int jobs = -1;                                         // --jobs N (1..64); -1: not given
    std::vector<std::pair<std::wstring, std::string>> maps;  // --map X:=DIR / --map \\s\sh=DIR
    int smbPort = -1;                                      // --smb-port N (-1: the settings')
    int smbTimeoutMs = -1;                                 // --smb-timeout SECONDS
    std::string credentials;                               // --credentials FILE
    std::vector<std::wstring> files;                       // --info FILE...
    std::wstring commandLine;                              // the program's command line
    std::string error;                                     // non-empty: bad invocation
    std::string invocation;                                // the whole command, for the journal
};

// Runner options ("--" words) may stand anywhere before a "--"; the other words are the
// program's command line (or, with --info, the files to show).
CCliArgs ParseCliArgs(int argc, char** argv);

extern const char* const kCliHelp;
