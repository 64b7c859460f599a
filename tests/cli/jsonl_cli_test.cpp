// quorvel-cli --format=jsonl over copies of real shortcuts, damaged files, a folder it
// may not read and a link it may not write: every object passes the schema, the
// findings are the lines of the text report the same run wrote, and jq answers the
// question docs/cli.md shows it answering.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "childproc.h"
#include "platform/wstrings.h"
#include "testutil.h"

namespace {

namespace fs = std::filesystem;

class JsonlCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir.WriteFile("profile.conf", std::string("[Flags]\nShow All=1\nPrompt on replace=0\nSearch_subdir=1\n"
                                                    "[Options]\nCheck before replace=0\n"));
        m_dir.MakeDir("links/bad");
        m_dir.MakeDir("links/locked");
    }

    // Copies every corpus file into links/ (the damaged ones into links/bad/), one
    // into a folder nobody but its owner may enter, one read-only, and one under a
    // name that is no UTF-8; false without the corpus.
    bool CopyCorpus()
    {
        for (const char* sub : {"lnk", "url", "bad"}) {
            if (CorpusDir(sub).empty())
                return false;
            for (const std::string& file : CorpusFiles(sub))
                m_dir.WriteFile(std::string("links/") + (sub == std::string("bad") ? "bad/" : "") +
                                    file.substr(file.rfind('/') + 1),
                                ReadHostFile(file));
        }
        // A link whose target the Replace below changes.
        const std::vector<std::uint8_t> sample = ReadHostFile(CorpusDir("lnk") + "/ezlnk__Win10__Hello.xls.lnk");
        if (sample.empty())
            return false;
        m_dir.WriteFile("links/locked/hidden.lnk", sample);
        m_dir.WriteFile("links/readonly.lnk", sample);
        m_dir.WriteFile("links/caf\xe9.lnk", sample);
        // Run as root (as CI runs), the runner drops to an unprivileged user, who must
        // reach everything but the locked folder and the read-only link.
        for (const auto& entry : fs::recursive_directory_iterator(m_dir.Host()))
            fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all
                                                               : fs::perms::owner_read | fs::perms::owner_write |
                                                                     fs::perms::group_read | fs::perms::group_write |
                                                                     fs::perms::others_read | fs::perms::others_write);
        fs::permissions(m_dir.Host(), fs::perms::all);
        fs::permissions(m_data.Host(), fs::perms::all);
        chmod(m_dir.HostPath("links/readonly.lnk").c_str(), 0444);
        chmod(m_dir.HostPath("links/locked").c_str(), 0);
        return true;
    }

    CChildRun Cli(const std::vector<std::string>& args) const
    {
        std::vector<std::string> all = {"--profile", m_dir.HostPath("profile.conf"), "--map", "T:=" + m_dir.Host()};
        all.insert(all.end(), args.begin(), args.end());
        CChildOptions options;
        options.unprivileged = CanDropPrivileges();
        options.env = {"XDG_DATA_HOME=" + m_data.Host()};
        options.timeoutSeconds = 120;
        return RunChild(QV_CLI_PATH, all, options);
    }

    // Runs the checker over a stream (and the report of its run); its complaints.
    std::string Check(const std::string& stream, const std::string& report = "") const
    {
        m_dir.WriteFile("check.jsonl", stream);
        std::vector<std::string> args = {std::string(QV_CLI_TOOLS_DIR) + "/jsonl_check.py",
                                         std::string(QV_DOCS_DIR) + "/quorvel-report.schema.json",
                                         m_dir.HostPath("check.jsonl")};
        if (!report.empty())
            args.push_back(report);
        const CChildRun r = RunChild("/usr/bin/python3", args);
        return r.status == 0 ? std::string() : "status " + std::to_string(r.status) + ": " + r.out + r.err;
    }

    // The jq program of the example in docs/cli.md.
    static std::string DocumentedQuery()
    {
        std::ifstream in(std::string(QV_DOCS_DIR) + "/cli.md");
        std::string line;
        while (std::getline(in, line)) {
            const std::size_t jq = line.find("| jq -r '");
            if (line.find("OLDSRV") != std::string::npos && jq != std::string::npos)
                return line.substr(jq + 9, line.rfind('\'') - jq - 9);
        }
        return {};
    }

    static std::vector<std::string> SortedLines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    CTempDir m_dir;
    CTempDir m_data;
};

TEST_F(JsonlCli, AReplaceOverRealShortcutsIsReportedAsValidDataThatAgreesWithItsTextReport)
{
    if (!CopyCorpus())
        GTEST_SKIP() << "the sample corpus (../shared/corpus) is not there";

    // Local targets move to the old server: every link into C:\ now points into
    // \\OLDSRV, and so does every Internet shortcut's http address.
    const CChildRun replace = Cli({"--format=jsonl", "/sC:\\|http://", "/r\\\\OLDSRV\\C\\|http://OLDSRV/",
                                   "/d", "/pT:\\links", "/oT:\\report.txt"});
    EXPECT_EQ(replace.status, 2) << "the read-only link could not be written\n" << replace.err;
    EXPECT_EQ(Check(replace.out, m_dir.HostPath("report.txt")), "");
    EXPECT_NE(replace.out.find(R"({"type":"folder","path":"T:\\links\\locked\\","host_path":")"),
              std::string::npos);
    EXPECT_NE(replace.out.find(R"("start_path":false,"error":"access_denied","message":"Access is denied."})"),
              std::string::npos);
    // A damaged file and a file that is no shell link at all are findings, not crashes.
    EXPECT_NE(replace.out.find(R"("kind":".lnk","findings":[{"kind":"load_failed")"), std::string::npos)
        << replace.out;
    EXPECT_NE(replace.out.find(R"({"kind":"not_saved","field":null,"before":null,"after":null,)"
                               R"("message":"Shortcut could not be saved: Access is denied."})"),
              std::string::npos);
    // A change carries its field's value before and after.
    EXPECT_NE(replace.out.find(R"({"kind":"target_changed","field":"target","before":"C:\\)"), std::string::npos);
    EXPECT_NE(replace.out.find(R"({"kind":"target_changed","field":"url","before":"http://)"), std::string::npos);
    // The name that is no UTF-8 is escaped as --info --json escapes it.
    const std::string odd = m_dir.HostPath("links/caf\xe9.lnk");
    const CChildRun info = Cli({"--info", "--json", odd});
    ASSERT_EQ(info.out.rfind("{\"file\":\"", 0), 0u) << info.out;
    const std::string escaped = info.out.substr(9, info.out.find("\",\"status\"") - 9);
    ASSERT_NE(escaped.find("caf\\uefe9.lnk"), std::string::npos) << info.out;
    EXPECT_NE(replace.out.find("\"host_path\":\"" + escaped + "\""), std::string::npos) << escaped;
    EXPECT_NE(replace.out.find(R"("path":"T:\\links\\caf\uefe9.lnk")"), std::string::npos);

    // The summary: the journal's run is the one --list-runs names, and the counts are
    // those of the objects (the checker compared the findings).
    const std::string summary = replace.out.substr(replace.out.rfind("{\"type\":\"summary\""));
    const CChildRun runs = Cli({"--list-runs"});
    ASSERT_EQ(runs.status, 0) << runs.err;
    EXPECT_NE(summary.find("\"journal_run\":\"" + runs.out.substr(0, runs.out.find('\t')) + "\""), std::string::npos)
        << summary << runs.out;
    // The locked folder, and the old server the new targets were looked for on, which
    // does not answer: one place each.
    EXPECT_NE(summary.find(R"("folders_unsearched":2,)"), std::string::npos) << summary;
    EXPECT_NE(replace.out.find(R"({"type":"folder","path":"\\\\OLDSRV",)"), std::string::npos);
    EXPECT_NE(summary.find(R"("changes_not_written":1,"stopped":false,"dry_run":false,)"), std::string::npos)
        << summary;
    EXPECT_NE(summary.find(R"("exit_status":2})"), std::string::npos) << summary;

    // Which links point into \\OLDSRV now?  The documented query over a Search,
    // against what each file holds.
    const std::string query = DocumentedQuery();
    ASSERT_FALSE(query.empty()) << "no jq example in docs/cli.md";
    const CChildRun search = Cli({"--format=jsonl", "/s\\\\OLDSRV\\", "/d", "/pT:\\links"});
    EXPECT_EQ(search.status, 1) << search.err;
    EXPECT_EQ(Check(search.out), "");
    m_dir.WriteFile("search.jsonl", search.out);
    const CChildRun jq = RunChild("/usr/bin/jq", {"-r", query, m_dir.HostPath("search.jsonl")});
    ASSERT_EQ(jq.status, 0) << jq.err;
    std::vector<std::string> files;
    for (const char* folder : {"links", "links/bad"})
        for (const auto& entry : fs::directory_iterator(m_dir.HostPath(folder)))
            if (entry.is_regular_file())
                files.push_back(entry.path().string());
    std::vector<std::string> infoArgs = {"--info", "--json"};
    infoArgs.insert(infoArgs.end(), files.begin(), files.end());
    m_dir.WriteFile("info.jsonl", Cli(infoArgs).out);
    // --info --json keeps a lone surrogate as its escape, which jq refuses: Python reads it.
    const CChildRun truth = RunChild(
        "/usr/bin/python3",
        {"-c", "import json,sys\nfor l in open(sys.argv[1]):\n o=json.loads(l)\n "
               "print(o['file']) if o['target'].upper().startswith('\\\\\\\\OLDSRV\\\\') else None",
         m_dir.HostPath("info.jsonl")});
    ASSERT_EQ(truth.status, 0) << truth.err;
    std::string expected;
    for (const std::string& host : SortedLines(truth.out))
        expected += "T:\\" + host.substr(m_dir.Host().size() + 1) + "\n";
    for (char& c : expected)
        if (c == '/')
            c = '\\';
    const std::vector<std::string> answered = SortedLines(jq.out);
    EXPECT_GT(answered.size(), 20u);
    EXPECT_EQ(answered, SortedLines(expected));
}

TEST_F(JsonlCli, ADryRunWritesNoChangeAndKeepsNoJournal)
{
    if (!CopyCorpus())
        GTEST_SKIP() << "the sample corpus (../shared/corpus) is not there";
    const CChildRun dry = Cli({"--format=jsonl", "--dry-run", "/sC:\\", "/r\\\\OLDSRV\\C\\", "/d", "/pT:\\links"});
    // A dry run says what the real run would do: the read-only link would not be written.
    EXPECT_EQ(dry.status, 2) << dry.err;
    EXPECT_EQ(Check(dry.out), "");
    EXPECT_NE(dry.out.find(R"("kind":"target_changed")"), std::string::npos);
    EXPECT_NE(dry.out.find(R"("changes_written":0,"changes_not_written":1,"stopped":false,"dry_run":true,)"
                           R"("journal_run":null,"exit_status":2})"),
              std::string::npos) << dry.out.substr(dry.out.rfind('{'));
    // A command line that cannot start writes no object.
    const CChildRun bad = Cli({"--format=jsonl", "/x"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
}

} // namespace
