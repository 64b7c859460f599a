// Loading and saving Internet shortcuts through the shortcut object.
#include <gtest/gtest.h>

#include "linkfixture.h"
#include "shortcut/shortcut.h"

namespace {

std::string Text(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

// A .url file with a second section ahead of InternetShortcut and an IconFile naming a path the
// tests never create.
const std::string kFile =
    "[{000214A0-0000-0000-C000-000000000046}]\r\n"
    "Prop3=19,2\r\n"
    "[InternetShortcut]\r\n"
    "IDList=\r\n"
    "URL=http://old.example/\r\n"
    "IconIndex=0\r\n"
    "IconFile=T:\\missing.ico\r\n";

using InternetShortcutTest = CLinkTree;

} // namespace

// Constructed with true, the object already holds the file's values before Load is called. A file
// that does not exist fails to load, and one without a URL key loads with an empty target.
TEST_F(InternetShortcutTest, LoadTakesTheUrlAsTarget)
{
    MakeFile("a.url", kFile);
    CInternetShortcut s(Win("a.url"), true);
    EXPECT_EQ(s.m_strTarget, L"http://old.example/");
    EXPECT_EQ(s.m_strIconLocation, L"T:\\missing.ico");
    EXPECT_EQ(s.m_nIconIndex, 0);
    EXPECT_FALSE(s.m_hSmallIcon);
    EXPECT_TRUE(s.m_strWorkDir.empty());
    EXPECT_EQ(s.m_nShowCmd, 1);
    EXPECT_TRUE(s.Load());

    CInternetShortcut missing(Win("none.url"), false);
    EXPECT_FALSE(missing.Load());
    EXPECT_TRUE(missing.m_strTarget.empty());

    MakeFile("nourl.url", "[Other]\r\nx=1\r\n");
    CInternetShortcut empty(Win("nourl.url"), false);
    EXPECT_TRUE(empty.Load()) << "a file without a URL still loads";
    EXPECT_TRUE(empty.m_strTarget.empty());
}

// Skipped when no sample .url files are found. Each sample is copied over the same c.url, and
// rfind at position 0 tests that its target starts with http.
TEST_F(InternetShortcutTest, EveryCorpusFileLoads)
{
    std::vector<std::string> files = CorpusFiles("url");
    if (files.empty())
        GTEST_SKIP() << "sample corpus not present";
    for (const std::string& host : files) {
        SCOPED_TRACE(host);
        m_dir.WriteFile("c.url", ReadHostFile(host));
        CInternetShortcut s(Win("c.url"), false);
        EXPECT_TRUE(s.Load());
        EXPECT_EQ(s.m_strTarget.rfind(L"http", 0), 0u);
    }
}

TEST_F(InternetShortcutTest, SaveWritesOnlyTheUrlWhenChanged)
{
    MakeFile("a.url", kFile);
    CInternetShortcut s(Win("a.url"), true);
    EXPECT_TRUE(s.Save());
    EXPECT_EQ(Text(m_dir.ReadFile("a.url")), kFile);

    s.m_strTarget = L"www.new.example";
    s.m_strDescription = L"never written";
    s.m_bDirty = 1;
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(s.m_bDirty, 0);
    std::string expected = kFile;
    expected.replace(expected.find("http://old.example/"), 19, "http://www.new.example");
    EXPECT_EQ(Text(m_dir.ReadFile("a.url")), expected);
}

TEST_F(InternetShortcutTest, SaveCreatesANewFile)
{
    CInternetShortcut s(Win("new.url"), true);
    s.m_strTarget = L"https://example.org/";
    s.m_bDirty = 1;
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(Text(m_dir.ReadFile("new.url")), "[InternetShortcut]\r\nURL=https://example.org/\r\n");

    // A target holding a line break and a section header is refused, and the file keeps its
    // earlier content.
    s.m_strTarget = L"http://a/\r\n[Injected]";
    s.m_bDirty = 1;
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(Text(m_dir.ReadFile("new.url")), "[InternetShortcut]\r\nURL=https://example.org/\r\n");
}
