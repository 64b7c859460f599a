/*
 * The console's side of a run: messages go to standard error, replace confirmations are settled by
 * --yes, refused when there is no terminal, or asked on standard error and read from standard
 * input, and commands the run posts wait in a queue the runner empties with HasCommand and
 * NextCommand. Before anything is written to standard error, the buffered report on the output
 * stream is flushed and the progress line is hidden, so the two streams appear in the order things
 * happened.
 */
#include "cli/consolehost.h"

#include <cstdio>
#include <iostream>

#include "app/langmodule_text.h"
#include "app/messageids.h"
#include "app/messages.h"
#include "cli/progressline.h"
#include "platform/wstrings.h"
#include "results/markup.h"

// TRANSLATORS: the letters in brackets are the keys the prompt understands; keep them.
const char* const kReplAnswerMenu = N_(
    "  [r] replace this   [f] replace rest in file   [d] replace rest in folder   [a] replace all remaining\n"
    "  [s] skip this      [k] skip rest of file      [x] skip rest in folder      [c] cancel remaining\n");

// Upper and lower case give the same answer, e.g. 'K' and 'k' both give SkipRestOfFile; any other
// key sets `valid` to false, and the SkipThis returned then carries no meaning.
EReplAnswer ParseReplAnswer(char key, bool& valid)
{
    valid = true;
    switch (key) {
    case 'r': case 'R': return EReplAnswer::ReplaceThis;
    case 'f': case 'F': return EReplAnswer::ReplRestOfFile;
    case 'd': case 'D': return EReplAnswer::ReplRestInDir;
    case 'a': case 'A': return EReplAnswer::ReplAll;
    case 's': case 'S': return EReplAnswer::SkipThis;
    case 'k': case 'K': return EReplAnswer::SkipRestOfFile;
    case 'x': case 'X': return EReplAnswer::SkipRestInDir;
    case 'c': case 'C': return EReplAnswer::CancelRemaining;
    default: valid = false; return EReplAnswer::SkipThis;
    }
}

CConsoleHost::CConsoleHost(CSearchListModel& results, std::ostream& out, std::ostream& err)
    : m_results(results), m_out(out), m_err(err)
{
}

// Callers check HasCommand first: the queue must not be empty here.
ERunCommand CConsoleHost::NextCommand()
{
    ERunCommand c = m_commands.front();
    m_commands.pop_front();
    return c;
}

bool CConsoleHost::ReadControls(CProcessInfo&)
{
    // The console has no controls: runs always come from the command line.
    return true;
}

void CConsoleHost::ShowMessage(const std::wstring& text)
{
    // Report lines are buffered: what was reported before the message comes first.
    m_out.flush();
    if (m_pProgress)
        m_pProgress->Hide();
    m_err << WideToUtf8Text(text) << std::endl;
}

// The console shows no dialog, so a change of paths is always cancelled.
EChangePathsResult CConsoleHost::ShowChangePaths(CChangePathsValues&)
{
    return EChangePathsResult::Cancel;
}

EReplAnswer CConsoleHost::ConfirmReplace(const std::wstring& file, const std::wstring& current,
                                         const std::wstring& prompt)
{
    m_out.flush();
    if (m_pProgress)
        m_pProgress->Hide();
    // Checked before the terminal test, so --yes also works when standard input is no terminal.
    if (m_bYes)
        return EReplAnswer::ReplaceThis;
    if (!m_bInteractive) {
        // Nobody can answer: stop before anything is changed rather than guess.
        if (!m_bRefusedToAsk)
            m_err << "quorvel-cli: "
                  << TrText("a Replace with \"Prompt on replace\" on needs a terminal to ask; run it in a "
                            "terminal, answer every question with --yes, or turn prompting off.")
                  << std::endl;
        m_bRefusedToAsk = true;
        return EReplAnswer::CancelRemaining;
    }
    // The file line is the processing message, the file mark and the file name, made plain like
    // the other two lines before printing.
    std::wstring fileLine = LoadMessage(msg::kProcessingFile) + MARK_FILE + file;
    std::wstring currentLine = current;
    std::wstring promptLine = prompt;
    m_results.ToPlainText(fileLine);
    m_results.ToPlainText(currentLine);
    m_results.ToPlainText(promptLine);
    m_err << TrText("Replace Confirmation") << "\n" << WideToUtf8Text(fileLine) << "\n";
    if (!currentLine.empty())
        m_err << WideToUtf8Text(currentLine) << "\n";
    m_err << WideToUtf8Text(promptLine) << "\n" << TrText(kReplAnswerMenu);
    // Only the first non-blank character counts: "  a please" gives ReplAll, a blank line or an
    // unknown key asks again, and the end of input cancels the remaining replacements.
    for (;;) {
        m_err << TrText("answer> ") << std::flush;
        std::string line;
        if (!std::getline(std::cin, line))
            return EReplAnswer::CancelRemaining;
        std::size_t k = line.find_first_not_of(" \t");
        if (k == std::string::npos)
            continue;
        bool valid = false;
        EReplAnswer answer = ParseReplAnswer(line[k], valid);
        if (valid)
            return answer;
    }
}
