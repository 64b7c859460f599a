#include "cli/consoleresults.h"

#include <climits>
#include <ostream>

#include "platform/wstrings.h"
#include "results/plaintext.h"

CConsoleResults::CConsoleResults(std::ostream& out) : m_out(out) { m_bTree = 0; }

int CConsoleResults::AddString(const std::wstring& text)
{
    m_plain.assign(text);
    ::ToPlainText(m_plain);
    // No flush per line: a write per reported line costs more than the line itself.
    // The stream is flushed before every message and prompt, and at the end.
    m_out << WideToUtf8Text(m_plain) << '\n';
    const int row = m_nWritten < INT_MAX ? static_cast<int>(m_nWritten) : INT_MAX;
    ++m_nWritten;
    return row;
}

void CConsoleResults::ResetContent()
{
    CSearchListModel::ResetContent();
    m_nWritten = 0;
}
