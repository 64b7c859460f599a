#pragma once
// How many threads work a run's files.  A run that only reads (a Check, a Search) may
// have several; a run that writes or asks the user works file after file.
//
// The number comes from the console runner's --jobs, else from the profile's
// "Settings" / "Jobs"; 0 (the default) adapts: about the processor count to begin
// with, or more where the files lie on a network or a mounted share (every open
// waits there), and more while they wait on the file system.  1 works file after
// file on the run's own thread.
#include <string>
#include <vector>

#include "run/readahead.h"

// The most workers a run starts, whatever it is told.
constexpr int kMaxJobs = 64;

struct CJobChoice {
    bool m_bParallel = false;
    CReadAhead::CPlan m_plan;
};

// `requested`: the runner's --jobs (-1: none given); `roots`: the start paths of the
// walk, as Windows paths; `processors`: the processors this process may use.
CJobChoice ChooseJobs(int requested, const std::vector<std::wstring>& roots, int processors);

// The processors this process may use (its affinity), at least 1.
int UsableProcessors();
