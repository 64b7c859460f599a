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

TEST(CommandLineTextTest, ProfileOptionIsTakenOutOfTheWords)
{
    std::vector<std::wstring> words{L"/c", L"--profile", L"/tmp/q.conf", L"/q"};
    EXPECT_EQ(TakeProfileOption(words), L"/tmp/q.conf");
    EXPECT_EQ(words, (std::vector<std::wstring>{L"/c", L"/q"}));
    words = {L"--profile=/x.conf", L"a.lnk"};
    EXPECT_EQ(TakeProfileOption(words), L"/x.conf");
    EXPECT_EQ(words, std::vector<std::wstring>{L"a.lnk"});
    words = {L"a.lnk", L"--profile"};  // no file after it: left alone
    EXPECT_EQ(TakeProfileOption(words), L"");
    EXPECT_EQ(words.size(), 2u);
}

} // namespace
