#pragma once
// Writes a realistic tree of shortcut files with the program's own link writer, for
// benchmarks: valid links, missing targets, missing working folders, network
// targets and Internet shortcuts, over several folder levels.
#include <string>

struct CTreeShape {
    int nLinks = 20000;
    int nPerFolder = 100;
    unsigned seed = 1;
};

struct CTreeStats {
    int nValid = 0, nMissingTarget = 0, nMissingWorkDir = 0, nNetwork = 0, nUrl = 0;
    long long nBytes = 0;
};

// `hostRoot` receives links/ (the tree to check), targets/ (what valid links point
// at) and share/ (a folder mapped as \\BENCHSRV\share).  The links name their
// targets through drive `drive`, which the caller maps to hostRoot (and the share).
CTreeStats GenerateTree(const std::string& hostRoot, wchar_t drive, const CTreeShape& shape);
// Maps `drive` and \\BENCHSRV\share for a tree written by GenerateTree.
void MapTree(const std::string& hostRoot, wchar_t drive);

// Copies the real-world shortcuts of `corpusDir` (its lnk/ and url/ folders) round-robin
// into hostRoot/links, nPerFolder a folder over the same three levels, so a Check meets
// what real systems wrote: targets on unmapped drives and in user-profile folders,
// %SystemRoot% icons, servers nobody knows.  Returns the number of files written, 0
// when the corpus is missing.
int CopyCorpusTree(const std::string& hostRoot, const std::string& corpusDir, const CTreeShape& shape);
