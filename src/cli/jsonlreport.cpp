/*
 * Writes the console runner's JSON-lines report: each method writes one whole object ending in a
 * newline and adds to m_totals, which only Summary prints. The calls come as RunStarted, then
 * Folder and File for what the run met, then RunFinished, and once at the end Summary. Every text
 * value goes through JsonText, which replaces unpaired surrogates before JsonString escapes it;
 * the fixed kind names go through JsonName unescaped.
 */
#include "cli/jsonlreport.h"

#include <algorithm>
#include <ostream>

#include "cli/infocommand.h"
#include "cli/jsonlkinds.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "results/plaintext.h"
#include "shortcut/processflags.h"

namespace {

// The first flag set wins: PF_REPLACE | PF_FIND gives "replace", and no flag gives "check".
const char* ActionName(unsigned flags)
{
    if (flags & PF_REPLACE)
        return "replace";
    if (flags & PF_MAKE_TRACKING)
        return "make_tracking";
    if (flags & PF_MAKE_NONTRACKING)
        return "make_non_tracking";
    if (flags & PF_FIND)
        return "search";
    return "check";
}

bool IsSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// A JSON string for the report.  A UTF-16 surrogate without its partner (a damaged
// name inside a link) is valid JSON as an escape, but jq and others refuse the whole
// line for it: it is written U+FFFD, as the text report shows it.
std::string JsonText(const std::wstring& text)
{
    // Most texts hold no surrogate and are escaped without being copied.
    if (std::none_of(text.begin(), text.end(), IsSurrogate))
        return JsonString(text);
    std::wstring whole = text;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (!IsSurrogate(whole[i]))
            continue;
        // A high surrogate followed by a low one is kept as one character; a lone low surrogate,
        // or a high one at the end or before anything else, becomes U+FFFD.
        if (whole[i] <= 0xDBFF && i + 1 < whole.size() && whole[i + 1] >= 0xDC00 && whole[i + 1] <= 0xDFFF)
            ++i;  // a pair: one character
        else
            whole[i] = 0xFFFD;
    }
    return JsonString(whole);
}

// A null pointer becomes the JSON null literal, as for a line about the whole file.
std::string JsonName(const char* name)
{
    return name ? "\"" + std::string(name) + "\"" : std::string("null");
}

} // namespace

std::string JsonHostPath(const std::wstring& winPath)
{
    std::string host;
    // A path that resolves to nothing gives an unquoted null, not an empty string.
    if (!CPathNamespace::Get().Resolve(winPath, host))
        return "null";
    return JsonString(Utf8ToWide(host));
}

void CJsonlReport::RunStarted(unsigned flags, const std::wstring& path)
{
    ++m_totals.runs;
    m_out << "{\"type\":\"run\",\"action\":\"" << ActionName(flags) << "\",\"path\":" << JsonText(path)
          << ",\"dry_run\":" << (m_bDryRun ? "true" : "false") << "}\n";
}

void CJsonlReport::Folder(const std::wstring& path, HRESULT reason, const std::wstring& reasonText, bool startPath)
{
    // The start path counts here too when it cannot be searched.
    ++m_totals.foldersUnsearched;
    m_out << "{\"type\":\"folder\",\"path\":" << JsonText(path) << ",\"host_path\":" << JsonHostPath(path)
          << ",\"start_path\":" << (startPath ? "true" : "false") << ",\"error\":\"" << UnsearchedReasonName(reason)
          << "\",\"message\":" << JsonText(reasonText) << "}\n";
}

void CJsonlReport::File(const std::wstring& path, bool isUrl, const std::vector<CNotedLine>& lines)
{
    ++m_totals.filesProcessed;
    // Assignment empties m_line for the new object but keeps its storage for the next file.
    m_line = "{\"type\":\"file\",\"path\":";
    m_line += JsonText(path);
    m_line += ",\"host_path\":";
    m_line += JsonHostPath(path);
    m_line += isUrl ? ",\"kind\":\".url\",\"findings\":[" : ",\"kind\":\".lnk\",\"findings\":[";
    std::wstring text;
    bool first = true;
    for (const CNotedLine& line : lines) {
        const CFindingNote* note = line.m_pNote;
        const CFindingKind kind = FindingKindOf(note, isUrl);
        // The map is keyed by kind name, so Summary lists the kinds in alphabetical order.
        ++m_totals.findings[kind.m_pszName];
        const bool change = note && note->m_bChange;
        // In a dry run no change counts as written, while the note's unwritten count is added
        // either way.
        if (change && !m_bDryRun)
            ++m_totals.changesWritten;
        if (note)
            m_totals.changesNotWritten += note->m_nUnwritten;
        // A value is shown when the line names one (or a change starts from an empty one).
        const bool hasBefore = note && (change || !note->m_strBefore.empty());
        // The message is made plain text on a copy, so the caller's lines stay as they are.
        text = line.m_strText;
        ToPlainText(text);
        // Only the first finding goes without a leading comma; a file with no lines gives
        // "findings":[].
        m_line += first ? "{\"kind\":" : ",{\"kind\":";
        first = false;
        m_line += JsonName(kind.m_pszName);
        m_line += ",\"field\":";
        m_line += JsonName(kind.m_pszField);
        m_line += ",\"before\":";
        // A change from an empty value gives "before":"" rather than null.
        m_line += hasBefore ? JsonText(note->m_strBefore) : std::string("null");
        m_line += ",\"after\":";
        m_line += change ? JsonText(note->m_strAfter) : std::string("null");
        m_line += ",\"message\":";
        m_line += JsonText(text);
        m_line += "}";
    }
    m_line += "]}\n";
    // The whole object goes to the stream in one insertion, so no half-built line is written.
    m_out << m_line;
}

void CJsonlReport::RunFinished(long files, long folders, bool stopped)
{
    // Totals add up over all runs of the invocation; stopped stays true once any run was stopped.
    m_totals.files += files;
    m_totals.folders += folders;
    m_totals.stopped = m_totals.stopped || stopped;
}

void CJsonlReport::Summary(const std::string& journalRun, int exitStatus)
{
    m_out << "{\"type\":\"summary\",\"runs\":" << m_totals.runs << ",\"files\":" << m_totals.files
          << ",\"folders\":" << m_totals.folders << ",\"files_processed\":" << m_totals.filesProcessed
          << ",\"folders_unsearched\":" << m_totals.foldersUnsearched << ",\"findings\":{";
    bool first = true;
    for (const auto& [kind, count] : m_totals.findings) {
        m_out << (first ? "" : ",") << '"' << kind << "\":" << count;
        first = false;
    }
    m_out << "},\"changes_written\":" << m_totals.changesWritten
          << ",\"changes_not_written\":" << m_totals.changesNotWritten
          << ",\"stopped\":" << (m_totals.stopped ? "true" : "false")
          << ",\"dry_run\":" << (m_bDryRun ? "true" : "false")
          << ",\"journal_run\":" << (journalRun.empty() ? std::string("null") : JsonString(Utf8ToWide(journalRun)))
          << ",\"exit_status\":" << exitStatus << "}\n";
    // Flushed so that a reading program gets the summary even before the process ends.
    m_out.flush();
}
