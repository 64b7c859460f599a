#pragma once
// A run's host for benchmarks: no window, no messages, no questions.  A confirmation
// asked for all the same stops the run, so that nothing is measured as saved that
// was not.
#include "run/runhost.h"

class CBenchHost : public IRunHost {
public:
    bool ReadControls(CProcessInfo&) override { return true; }
    void WriteControls(const CProcessInfo&) override {}
    void AddRecentPath(const std::wstring&) override {}
    void SetPathText(const std::wstring&) override {}
    void SetResultsLabel(const std::wstring&) override {}
    void ShowMessage(const std::wstring&) override {}
    void PostCommand(ERunCommand) override {}
    EChangePathsResult ShowChangePaths(CChangePathsValues&) override { return EChangePathsResult::Cancel; }
    EReplAnswer ConfirmReplace(const std::wstring&, const std::wstring&, const std::wstring&) override
    {
        return EReplAnswer::CancelRemaining;
    }
};
