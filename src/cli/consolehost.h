#pragma once
// The console as host of a processing run (its reported lines: CConsoleResults):
// messages to standard error, replace confirmations are asked on
// the terminal, and posted commands wait in a queue the runner works through.
#include <deque>
#include <iosfwd>
#include <string>

#include "run/runhost.h"
#include "results/resultslist.h"

class CProgressLine;

class CConsoleHost : public IRunHost {
public:
    CConsoleHost(CSearchListModel& results, std::ostream& out, std::ostream& err);

    // --yes: every confirmation is answered "replace this".
    bool m_bYes = false;
    // Whether questions can be asked (standard input is a terminal).
    bool m_bInteractive = false;
    // Set when a question could not be asked: the run was stopped before any change.
    bool m_bRefusedToAsk = false;
    // Who follows the run as data (progress, JSON lines); may be null.
    IRunObserver* m_pObserver = nullptr;
    // The progress line on standard error, taken away before a message or a question.
    CProgressLine* m_pProgress = nullptr;

    bool HasCommand() const { return !m_commands.empty(); }
    ERunCommand NextCommand();

    // IRunHost
    bool ReadControls(CProcessInfo& process) override;
    void WriteControls(const CProcessInfo& process) override {}
    void AddRecentPath(const std::wstring& path) override {}
    void SetPathText(const std::wstring& path) override {}
    void SetResultsLabel(const std::wstring& text) override {}
    void ShowMessage(const std::wstring& text) override;
    void PostCommand(ERunCommand command) override { m_commands.push_back(command); }
    EChangePathsResult ShowChangePaths(CChangePathsValues& values) override;
    EReplAnswer ConfirmReplace(const std::wstring& file, const std::wstring& current,
                               const std::wstring& prompt) override;
    IRunObserver* Observer() override { return m_pObserver; }

private:
    CSearchListModel& m_results;
    std::ostream& m_out;
    std::ostream& m_err;
    std::deque<ERunCommand> m_commands;
};

// Reads one answer key for the replace confirmation from `in`; the keys and what
// they mean are listed in `menu`.
EReplAnswer ParseReplAnswer(char key, bool& valid);
extern const char* const kReplAnswerMenu;
