#pragma once
// The console's results: every reported line goes to standard output in its plain
// form as it is reported, and is not kept.  Nobody scrolls back through a console
// runner's list, and a run over a million shortcuts reports millions of lines.
#include <iosfwd>
#include <string>

#include "results/resultslist.h"

class CProgressLine;

class CConsoleResults : public CSearchListModel {
public:
    explicit CConsoleResults(std::ostream& out);

    // Writes the line; returns its number in the run's output.
    int AddString(const std::wstring& text) override;
    // Lines written since the list was last emptied.
    long Written() const { return m_nWritten; }
    void ResetContent() override;

    // Whether lines are written at all (not while standard output carries JSON lines).
    void SetPrinting(bool print) { m_bPrint = print; }
    // Leaves out the lines of the current file (--quiet: a file without findings).
    void SetFileMuted(bool muted) { m_bFileMuted = muted; }
    // Standard output is the terminal `progress` draws on: the progress line is taken
    // away before a line is written, and each line is shown at once.
    void SetProgressLine(CProgressLine* progress) { m_pProgress = progress; }

private:
    std::ostream& m_out;
    std::wstring m_plain;  // one buffer for every line
    long m_nWritten = 0;
    bool m_bPrint = true;
    bool m_bFileMuted = false;
    CProgressLine* m_pProgress = nullptr;
};
