// quorvel-cli --jobs: the report on standard output (text or JSON lines) and the
// output file are the same bytes whatever the number of workers; a count it cannot
// take is refused before anything runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clilinks.h"
#include "clirun.h"
#include "platform/winpath.h"
#include "testutil.h"

namespace {

class JobsCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drive T maps to the temporary folder, so the /p and /o paths below are on the test
        // folder.
        CPathNamespace::Get().MapDrive(L'T', m_dir.Host());
        m_dir.WriteFile("apps/app.exe", std::string("MZ"));
        m_dir.WriteFile("profile.conf", "[Flags]\nShow All=1\nSearch_subdir=1\n");
        // Corpus files are copied by their base name into links/corpus/<kind>/, whichever folder
        // they came from.
        for (const char* sub : {"lnk", "url", "bad"})
            for (const std::string& file : CorpusFiles(sub))
                m_dir.WriteFile(std::string("links/corpus/") + sub + "/" + file.substr(file.rfind('/') + 1),
                                ReadHostFile(file));
        for (int d = 0; d < 4; ++d)
            m_dir.MakeDir("links/own/" + std::to_string(d));
        for (int i = 0; i < 60; ++i) {
            const std::string n = std::to_string(i);
            // Links with i % 3 nonzero point at the existing app.exe. The other 20 (i = 0, 3, ...,
            // 57) point at files under gone/ that do not exist, spread across the four folders by
            // i % 4.
            const std::wstring target = i % 3 ? TestDrivePath("apps/app.exe") : TestDrivePath("gone/" + n + ".exe");
            ASSERT_TRUE(SaveTestLink(TestDrivePath("links/own/" + std::to_string(i % 4) + "/l" + n + ".lnk"), target,
                                     L""));
        }
        // 64 bytes of 0x02 give a file that cannot load as a shortcut.
        m_dir.WriteFile("links/damaged.lnk", std::string(64, '\x02'));
    }
    void TearDown() override { CPathNamespace::Get().UnmapDrive(L'T'); }

    CRun Cli(const std::vector<std::string>& args) { return RunCli(m_dir, args); }
    CTempDir m_dir;
};

TEST_F(JobsCli, ReportsAreTheSameBytesWithAnyNumberOfWorkers)
{
    struct CCase {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"check, text", {"/c", "/d", "/pT:\\links\\"}},
        {"check, JSON lines", {"--format=jsonl", "/c", "/d", "/pT:\\links\\"}},
        {"search, quiet", {"--quiet", "/d", "/sapp|gone", "/pT:\\links\\"}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> serialArgs = {"--jobs", "1"};
        serialArgs.insert(serialArgs.end(), c.args.begin(), c.args.end());
        serialArgs.push_back("/oT:\\report1.txt");
        // The single-worker run is the reference. Its status must be 1 and its output larger than
        // 1000 bytes, so the comparison below covers a real report.
        const CRun serial = Cli(serialArgs);
        ASSERT_EQ(serial.status, 1) << serial.err;
        ASSERT_GT(serial.out.size(), 1000u);
        for (const char* jobs : {"2", "5", "--jobs=3"}) {
            std::vector<std::string> args;
            // An argument starting with "--" is passed alone in the --jobs=3 form. The others
            // follow a separate --jobs.
            if (std::string(jobs).rfind("--", 0) == 0)
                args = {jobs};
            else
                args = {"--jobs", jobs};
            args.insert(args.end(), c.args.begin(), c.args.end());
            args.push_back("/oT:\\report2.txt");
            const CRun parallel = Cli(args);
            SCOPED_TRACE(jobs);
            EXPECT_EQ(parallel.status, serial.status);
            EXPECT_EQ(parallel.out, serial.out);
            // report2.txt is rewritten on each round and must match the reference file byte for
            // byte.
            EXPECT_EQ(m_dir.ReadFile("report2.txt"), m_dir.ReadFile("report1.txt"));
        }
    }
}

TEST_F(JobsCli, CountItCannotTakeIsRefused)
{
    // The refused counts are zero, 65, a negative value, a word, an empty string, trailing junk
    // and leading zeros. Each must end with status 2 and print nothing on standard output.
    for (const char* bad : {"0", "65", "-1", "two", "", "4x", "007"}) {
        SCOPED_TRACE(bad);
        const CRun run = Cli({"--jobs", bad, "/c", "/pT:\\links\\"});
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.out.empty());
        EXPECT_NE(run.err.find("--jobs"), std::string::npos) << run.err;
    }
    // --jobs given as the last argument has no value at all and gets its own message.
    const CRun missing = Cli({"/c", "/pT:\\links\\", "--jobs"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("--jobs needs a value"), std::string::npos) << missing.err;
}

} // namespace
