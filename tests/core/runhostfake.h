/*
 * A scripted IRunHost for tests: window calls are stored in public fields instead of shown,
 * ReadControls and ShowChangePaths return values the test placed beforehand, and ConfirmReplace
 * answers from a queue in order. Tests fill answers, changePaths and the result fields before a
 * run and read the recorded fields afterwards; nothing is reset between runs unless the test
 * clears it.
 */
#pragma once
// A run host for tests: records what the run tells its window and answers
// confirmations from a script of answers.
#include <deque>
#include <string>
#include <vector>

#include "app/processinfo.h"
#include "run/runhost.h"

class CFakeRunHost : public IRunHost {
public:
    bool ReadControls(CProcessInfo&) override { return readControlsResult; }
    void WriteControls(const CProcessInfo& p) override { controlsPaths.push_back(p.m_strPath); }
    void AddRecentPath(const std::wstring& path) override { recentPaths.push_back(path); }
    void SetPathText(const std::wstring& path) override { pathText = path; }
    void SetResultsLabel(const std::wstring& text) override
    {
        label = text;
        labels.push_back(text);
        ++labelUpdates;
    }
    void ShowMessage(const std::wstring& text) override { messages.push_back(text); }
    void PostCommand(ERunCommand command) override { posted.push_back(command); }
    EChangePathsResult ShowChangePaths(CChangePathsValues& values) override
    {
        values = changePaths;
        return changePathsResult;
    }
    // Each question is logged as "file | prompt", which tests split on " | " to learn which file
    // was asked first; once the queue is empty every further question is answered SkipThis.
    EReplAnswer ConfirmReplace(const std::wstring& file, const std::wstring&, const std::wstring& prompt) override
    {
        asked.push_back(file + L" | " + prompt);
        if (answers.empty())
            return EReplAnswer::SkipThis;
        EReplAnswer a = answers.front();
        answers.pop_front();
        return a;
    }

    bool readControlsResult = true;
    CChangePathsValues changePaths;
    EChangePathsResult changePathsResult = EChangePathsResult::Cancel;
    std::deque<EReplAnswer> answers;

    std::vector<std::wstring> controlsPaths, recentPaths, messages, asked;
    std::vector<ERunCommand> posted;
    std::wstring pathText, label;
    std::vector<std::wstring> labels;  // every text the label was given, in order
    int labelUpdates = 0;
};
