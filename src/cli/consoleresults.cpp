#include "cli/consoleresults.h"

#include <climits>
#include <ostream>

#include "cli/progressline.h"
#include "platform/wstrings.h"
#include "results/plaintext.h"

CConsoleResults::CConsoleResults(std::ostream& out) : m_out(out) { m_bTree = 0; }

int CConsoleResults::AddString(const std::wstring& text)
{
    const int row = m_nWritten < INT_MAX ? static_cast<int>(m_nWritten) : INT_MAX;
    if (!m_bPrint || m_bFileMuted)
        return row;
    m_plain.assign(text);
    ::ToPlainText(m_plain);
    if (m_pProgress)
        m_pProgress->Hide();
    // No flush per line: a write per reported line costs more than the line itself.
    // The stream is flushed before every message and prompt, and at the end; on the
    // progress line's terminal a person reads along, and the line must come before
    // the progress is drawn again.
    m_out << WideToUtf8Text(m_plain) << '\n';
    if (m_pProgress)
        m_out.flush();
    ++m_nWritten;
    return row;
}

void CConsoleResults::ResetContent()
{
    CSearchListModel::ResetContent();
    m_nWritten = 0;
}
