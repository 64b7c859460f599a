// The pieces of the console runner's JSON lines and progress line: the objects as
// written, the kind names against the schema, the options, the line drawn over itself.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "cli/cliargs.h"
#include "cli/jsonlkinds.h"
#include "cli/jsonlreport.h"
#include "cli/progressline.h"
#include "shortcut/findingnotes.h"
#include "shortcut/processflags.h"

namespace {

// Forwards to notes.Lines(result), so each test can hand File the lines built from the accumulated
// text and its notes in one expression.
std::vector<CNotedLine> Lines(const std::wstring& result, const CFindingNotes& notes) { return notes.Lines(result); }

// Builds a run line, two file lines, a folder line and the summary, then compares each line byte
// for byte against the schema's shape.
TEST(JsonlReport, AFileAndTheSummaryAreWrittenAsTheSchemaHasThem)
{
    std::ostringstream out;
    // False here gives "dry_run":false in both the run line and the summary; the next test passes
    // true.
    CJsonlReport report(out, false);
    report.RunStarted(PF_CHECK, L"Q:\\Links");

    CFindingNotes notes;
    std::wstring result;
    // Each note is added before its text is appended to result. The \x0001\x0002 … \x0001\x0003
    // marks around the path do not reach the message, and the quotes and backslashes of the before
    // value come out JSON-escaped.
    notes.Add(result, 2219).m_strBefore = L"C:\\Old \"app\".exe";
    result += L"\nTarget not found: \x0001\x0002" L"C:\\Old \"app\".exe\x0001\x0003";
    CFindingNote& change = notes.Add(result, 2235);
    // An empty before is written as "" rather than null, and m_bChange makes this note count as
    // changes_written:1.
    change.m_strBefore = L"";
    change.m_strAfter = L"-x";
    change.m_bChange = true;
    result += L"\nChanged arguments: \x0001\x0002-x\x0001\x0003";
    // A line with no note behind it becomes kind "other", with field, before and after all null.
    result += L"\nA line of a kind this version does not know";
    report.File(L"Q:\\Links\\a.lnk", false, Lines(result, notes));

    CFindingNotes lost;
    std::wstring failed;
    CFindingNote& failure = lost.Add(failed, 2250);
    // These two unwritten changes add up to "changes_not_written":2 in the summary.
    failure.m_nUnwritten = 2;
    failed += L"\nShortcut could not be saved: Access is denied.";
    report.File(L"Q:\\Links\\b.url", true, Lines(failed, lost));
    // This gives "error":"access_denied" and "start_path":false, and the summary counts it as
    // "folders_unsearched":1.
    report.Folder(L"Q:\\Links\\private\\", static_cast<HRESULT>(0x80070005u), L"Access is denied.", false);
    // The 2 and 3 appear as "files" and "folders", and false as "stopped".
    report.RunFinished(2, 3, false);
    // The string is copied as "journal_run" and the 2 as "exit_status".
    report.Summary("20261213-174500.123456-4711-1", 2);

    std::istringstream lines(out.str());
    std::string run, a, b, folder, summary, rest;
    std::getline(lines, run);
    std::getline(lines, a);
    std::getline(lines, b);
    std::getline(lines, folder);
    std::getline(lines, summary);
    // Exactly five lines: the getline calls above each took one, and nothing may follow the
    // summary.
    EXPECT_FALSE(std::getline(lines, rest));
    // PF_CHECK is written as the action "check".
    EXPECT_EQ(run, R"({"type":"run","action":"check","path":"Q:\\Links","dry_run":false})");
    // Q: is mapped nowhere: no host path.
    EXPECT_EQ(a, R"({"type":"file","path":"Q:\\Links\\a.lnk","host_path":null,"kind":".lnk","findings":[)"
                 R"({"kind":"target_not_found","field":"target","before":"C:\\Old \"app\".exe","after":null,)"
                 R"("message":"Target not found: C:\\Old \"app\".exe"},)"
                 R"({"kind":"arguments_changed","field":"arguments","before":"","after":"-x",)"
                 R"("message":"Changed arguments: -x"},)"
                 R"({"kind":"other","field":null,"before":null,"after":null,)"
                 R"("message":"A line of a kind this version does not know"}]})");
    EXPECT_EQ(b, R"({"type":"file","path":"Q:\\Links\\b.url","host_path":null,"kind":".url","findings":[)"
                 R"({"kind":"not_saved","field":null,"before":null,"after":null,)"
                 R"("message":"Shortcut could not be saved: Access is denied."}]})");
    EXPECT_EQ(folder, R"({"type":"folder","path":"Q:\\Links\\private\\","host_path":null,"start_path":false,)"
                      R"("error":"access_denied","message":"Access is denied."})");
    // The findings object has each kind once with its count, ordered by name.
    EXPECT_EQ(summary, R"({"type":"summary","runs":1,"files":2,"folders":3,"files_processed":2,)"
                       R"("folders_unsearched":1,"findings":{"arguments_changed":1,"not_saved":1,"other":1,)"
                       R"("target_not_found":1},"changes_written":1,"changes_not_written":2,"stopped":false,)"
                       R"("dry_run":false,"journal_run":"20261213-174500.123456-4711-1","exit_status":2})");
}

TEST(JsonlReport, ADryRunWritesNoChangeAndAnUrlsTargetIsItsUrl)
{
    std::ostringstream out;
    // True marks the run as dry, so changes are reported but none counts as written.
    CJsonlReport report(out, true);
    report.RunStarted(PF_FIND | PF_REPLACE, L"Q:\\");
    CFindingNotes notes;
    std::wstring result;
    CFindingNote& change = notes.Add(result, 2215);
    change.m_strBefore = L"http://old/";
    change.m_strAfter = std::wstring(L"http://new/") + wchar_t(0xD800) + L"-" + wchar_t(0xD83D) + wchar_t(0xDE00);
    change.m_bChange = true;
    // For a .url file the changed target is reported with the field "url".
    result += L"\nChanged target: http://new/";
    report.File(L"Q:\\a.url", true, Lines(result, notes));
    report.RunFinished(1, 1, true);
    report.Summary("", 1);
    const std::string text = out.str();
    EXPECT_NE(text.find(R"("dry_run":true})"), std::string::npos) << text;
    // A surrogate without its partner would make jq refuse the line; a pair stays.
    EXPECT_NE(text.find(R"({"kind":"target_changed","field":"url","before":"http://old/",)"
                        "\"after\":\"http://new/\xEF\xBF\xBD-\\ud83d\\ude00\""),
              std::string::npos) << text;
    // The note is a change, yet changes_written stays 0 because the run is dry. RunFinished's true
    // shows as "stopped":true.
    EXPECT_NE(text.find(R"("changes_written":0,"changes_not_written":0,"stopped":true,"dry_run":true,)"
                        R"("journal_run":null,"exit_status":1})"),
              std::string::npos) << text;
}

TEST(JsonlReport, EveryKindNameIsInTheSchema)
{
    std::ifstream in(std::string(QV_DOCS_DIR) + "/quorvel-report.schema.json");
    ASSERT_TRUE(in) << "docs/quorvel-report.schema.json";
    const std::string schema((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Takes only the span from "findingKind" up to "finding":, so a kind name that appears
    // elsewhere in the schema does not count.
    const std::string kinds = schema.substr(schema.find("\"findingKind\""), schema.find("\"finding\":") -
                                                                                schema.find("\"findingKind\""));
    for (const std::string& name : AllFindingKindNames()) {
        EXPECT_NE(kinds.find("\"" + name + "\""), std::string::npos) << name;
    }
    // Unlike the kind names, each reason's name may appear quoted anywhere in the whole schema.
    for (HRESULT reason : {static_cast<HRESULT>(0x80070003u), static_cast<HRESULT>(0x80070005u),
                           static_cast<HRESULT>(0x8007000Fu), static_cast<HRESULT>(0x80070035u),
                           static_cast<HRESULT>(0x800700CEu), static_cast<HRESULT>(0x80004005u)})
        EXPECT_NE(schema.find(std::string("\"") + UnsearchedReasonName(reason) + "\""), std::string::npos);
}

TEST(CliArgs, FormatQuietAndVersion)
{
    struct Case {
        std::vector<const char*> args;
        bool jsonl, quiet, version, json;
        const char* error;  // a part of the error, or null
    };
    // "--" ends the options, so the "--quiet" after it is not taken as quiet. --format=jsonl is
    // refused together with --list-runs.
    const Case cases[] = {
        {{"--format=jsonl", "/c"}, true, false, false, false, nullptr},
        {{"/c", "--format", "jsonl", "--quiet"}, true, true, false, false, nullptr},
        {{"--format=text", "/c"}, false, false, false, false, nullptr},
        {{"--version"}, false, false, true, false, nullptr},
        {{"--info", "--format=jsonl", "a.lnk"}, true, false, false, true, nullptr},
        {{"--format=xml", "/c"}, false, false, false, false, "--format wants jsonl or text"},
        {{"--format"}, false, false, false, false, "--format needs a value"},
        {{"--format=jsonl", "--list-runs"}, true, false, false, false, "not with --undo or --list-runs"},
        {{"--", "--quiet"}, false, false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        // argv[0] is the program name, as main receives it; const_cast is needed because the
        // parser takes char**.
        std::vector<char*> argv{const_cast<char*>("quorvel-cli")};
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        const CCliArgs r = ParseCliArgs(static_cast<int>(argv.size()), argv.data());
        // Labels failures by the first argument only, so both cases that begin with
        // "--format=jsonl" share a label.
        SCOPED_TRACE(c.args.front());
        if (c.error) {
            // The error only has to contain the fragment; the flags are not checked when there is
            // an error.
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
            continue;
        }
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.jsonl, c.jsonl);
        EXPECT_EQ(r.quiet, c.quiet);
        EXPECT_EQ(r.version, c.version);
        EXPECT_EQ(r.json, c.json);
    }
    // The help text must mention each of these options.
    const std::string help = kCliHelp;
    for (const char* option : {"--format=jsonl", "--quiet", "--version"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

TEST(ProgressLine, Texts)
{
    EXPECT_EQ(CProgressLine::WalkingText(1, 1), "Searching: 1 file found in 1 folder");
    // Thousands are grouped with spaces, and "file"/"folder" are singular only at 1.
    EXPECT_EQ(CProgressLine::WalkingText(1234567, 890), "Searching: 1 234 567 files found in 890 folders");
    // With a rate of 0, neither the rate nor the time left is shown.
    EXPECT_EQ(CProgressLine::ProcessingText(0, 10, 0), "Processing: 0 of 10 files (0%)");
    // 250 000 of 1 000 000 is 25%, and 750 000 left at 2 500/s is 300 s, shown as 5:00.
    EXPECT_EQ(CProgressLine::ProcessingText(250000, 1000000, 2500),
              "Processing: 250 000 of 1 000 000 files (25%), 2 500 files/s, 5:00 left");
    // 7 200 left at 2/s is 3 600 s, shown with hours as 1:00:00. 1 of 7 201 shows as 0%.
    EXPECT_EQ(CProgressLine::ProcessingText(1, 7201, 2), "Processing: 1 of 7 201 files (0%), 2 files/s, 1:00:00 left");
}

// What the line writes, read back from a pipe.
std::string Drain(int fd)
{
    std::string text;
    char buf[4096];
    ssize_t n;
    // The pipe is non-blocking and its write end is closed, so read ends the loop with 0 or -1
    // once the pipe is empty.
    while ((n = read(fd, buf, sizeof buf)) > 0)
        text.append(buf, static_cast<std::size_t>(n));
    return text;
}

TEST(ProgressLine, DrawsAtOnceInEachPhaseThenAtMostEveryTenthOfASecondAndClearsOnce)
{
    int fds[2];
    // Non-blocking, so Drain never waits on an empty pipe.
    ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
    using ms = std::chrono::milliseconds;
    // Any time at all will do: the line must not care how long the machine has been up.
    const CProgressLine::Clock::time_point t0{};
    {
        CProgressLine line(fds[1]);
        EXPECT_FALSE(line.Shown());
        // The first call draws at once.
        line.Walking(1, 1, t0);
        // Only 50 ms after the last drawing, so nothing is written.
        line.Walking(5, 1, t0 + ms(50));
        // 150 ms since the drawing at 0, so this one is drawn.
        line.Walking(9, 2, t0 + ms(150));
        // A new phase draws at once, although only 10 ms have passed.
        line.Processing(0, 9, t0 + ms(160));
        // 40 ms after 160, so it is skipped.
        line.Processing(1, 9, t0 + ms(200));
        // 3 of 9 is 33%. 3 files in the 1 s since processing began gives 3 files/s, and 6 left at
        // that rate is 0:02.
        line.Processing(3, 9, t0 + ms(1160));
        EXPECT_TRUE(line.Shown());
        line.Hide();
        // The second Hide writes nothing; the expected text has a single clear after the drawing.
        line.Hide();
        EXPECT_FALSE(line.Shown());
        // After a Hide the line draws at once, although only 10 ms have passed since 1160.
        line.Walking(2, 1, t0 + ms(1170));
    }  // the end of the run takes the line away
    // The destructor at the closing brace already wrote the final clear. Closing the write end
    // lets Drain end.
    close(fds[1]);
    EXPECT_EQ(Drain(fds[0]), "\rSearching: 1 file found in 1 folder\x1b[K"
                             "\rSearching: 9 files found in 2 folders\x1b[K"
                             "\rProcessing: 0 of 9 files (0%)\x1b[K"
                             "\rProcessing: 3 of 9 files (33%), 3 files/s, 0:02 left\x1b[K"
                             "\r\x1b[K"
                             "\rSearching: 2 files found in 1 folder\x1b[K"
                             "\r\x1b[K");
    close(fds[0]);
}

} // namespace
