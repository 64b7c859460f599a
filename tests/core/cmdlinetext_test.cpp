// The command line rebuilt from the shell's words: both of the program's readers (the
// start-up tokenizer and the slash-option parser) must get back what the user typed.
#include <gtest/gtest.h>

#include "app/cmdlineoptions.h"
#include "app/cmdlinetext.h"
#include "app/tokenizer.h"

namespace {

TEST(CommandLineTextTest, SlashOptionsWithSpacesAndQuotesReachTheOptionParser)
{
    const std::wstring line =
        JoinCommandLine({L"/c", L"/d", L"/p/home/ann/My Links", L"/o/tmp/out.txt", L"/sa \"b\"|c", L"/q"});
    EXPECT_EQ(line, L"/c /d /p\"/home/ann/My Links\" /o/tmp/out.txt /s\"a '\"b'\"|c\" /q");
    const CCmdLineOptions options(line);
    EXPECT_EQ(options.m_strPath, L"/home/ann/My Links");
    EXPECT_EQ(options.m_strOutputFile, L"/tmp/out.txt");
    EXPECT_EQ(options.m_strSearch, L"a \"b\"|c");
    EXPECT_TRUE(options.m_bCheck && options.m_bSubdirs && options.m_bQuit && options.m_bSearch);
}

TEST(CommandLineTextTest, ShortcutModeWordsReachTheTokenizer)
{
    std::wstring line = JoinCommandLine({L"C:\\Links\\Editor.lnk", L"C:\\Program Files\\ed.exe", L"-a \"x\"", L""});
    std::wstring link, target, args, empty = L"unchanged";
    ASSERT_TRUE(NextToken(line, link));
    ASSERT_TRUE(NextToken(line, target));
    ASSERT_TRUE(NextToken(line, args));
    EXPECT_EQ(link, L"C:\\Links\\Editor.lnk");
    EXPECT_EQ(target, L"C:\\Program Files\\ed.exe");
    EXPECT_EQ(args, L"-a \"x\"");
    // An empty word stays a word.
    NextToken(line, empty);
    EXPECT_EQ(empty, L"");
}

TEST(CommandLineTextTest, RunnerOptionsAreTakenOutWhereverTheyStandBeforeADoubleDash)
{
    struct Case {
        std::vector<std::wstring> words;
        bool ok;
        const wchar_t* profile;
        const wchar_t* unknown;
        std::vector<std::wstring> rest;
    };
    const Case cases[] = {
        {{L"/c", L"--profile", L"/tmp/q.conf", L"/q"}, true, L"/tmp/q.conf", L"", {L"/c", L"/q"}},
        {{L"--profile=/x.conf", L"a.lnk"}, true, L"/x.conf", L"", {L"a.lnk"}},
        // After "--" every word is the command line's, double dashes included.
        {{L"a.lnk", L"b.exe", L"--", L"--flag", L"--profile"}, true, L"", L"", {L"a.lnk", L"b.exe", L"--flag", L"--profile"}},
        // Anything else with a double dash is refused, wherever it stands.
        {{L"/c", L"/p/tmp", L"--dry-run"}, false, L"", L"--dry-run", {L"/c", L"/p/tmp"}},
        {{L"a.lnk", L"--profile"}, false, L"", L"--profile", {L"a.lnk"}},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> words = c.words;
        std::wstring profile, unknown;
        EXPECT_EQ(TakeRunnerOptions(words, profile, unknown), c.ok);
        EXPECT_EQ(profile, c.profile);
        EXPECT_EQ(unknown, c.unknown);
        EXPECT_EQ(words, c.rest);
    }
}

} // namespace
