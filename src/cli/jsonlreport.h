#pragma once
// The console runner's report as JSON lines (--format=jsonl): one object per line on
// standard output, for programs rather than people.  Per run a "run" object, then per
// processed file a "file" object and per folder that could not be searched a "folder"
// object; at the end of the invocation one "summary".  The schema is
// docs/quorvel-report.schema.json.
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "platform/hresult.h"
#include "shortcut/findingnotes.h"

struct CJsonlTotals {
    long runs = 0;
    long files = 0;             // found by the walks
    long folders = 0;           // folders walked
    long filesProcessed = 0;
    long foldersUnsearched = 0;
    long changesWritten = 0;
    long changesNotWritten = 0;
    bool stopped = false;
    std::map<std::string, long> findings;  // per kind
};

class CJsonlReport {
public:
    // `dryRun`: the runs write nothing (--dry-run), so no change counts as written.
    CJsonlReport(std::ostream& out, bool dryRun) : m_out(out), m_bDryRun(dryRun) {}

    void RunStarted(unsigned flags, const std::wstring& path);
    void Folder(const std::wstring& path, HRESULT reason, const std::wstring& reasonText, bool startPath);
    void File(const std::wstring& path, bool isUrl, const std::vector<CNotedLine>& lines);
    void RunFinished(long files, long folders, bool stopped);
    // The last line: the totals, the journal's run id (empty: none) and the exit status.
    void Summary(const std::string& journalRun, int exitStatus);

    const CJsonlTotals& Totals() const { return m_totals; }

private:
    std::ostream& m_out;
    CJsonlTotals m_totals;
    bool m_bDryRun = false;
    std::string m_line;  // one buffer for every object
};

// The host path of a Windows path as a JSON value: a string, with the bytes of a host
// name that are no UTF-8 escaped as --info --json escapes them, or null when the path
// names nothing on this host.
std::string JsonHostPath(const std::wstring& winPath);
