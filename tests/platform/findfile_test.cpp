/*
 * Tests folder listing through CFindFile over a temporary folder mapped as drive T:. First and
 * Next return entries in readdir order with Windows-style attributes, sizes and file times.
 * Patterns follow Windows wildcard rules and ignore case. CWalkGuard refuses a folder already
 * entered and pseudo file systems. The fixture builds plain, hidden, read-only and extension-less
 * files, a subfolder, a symbolic link to it, and a dangling link.
 */
#include "platform/findfile.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "support/testutil.h"

namespace {

class FindFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPathNamespace::Get().Clear();
        // Every file holds five bytes, the size the listing test expects for A.lnk.
        for (const char* f : {"d/A.lnk", "d/ab.lnk", "d/b.LNK.txt", "d/noext", "d/.hidden", "d/x.y.lnk"})
            tmp.WriteFile(f, "12345");
        tmp.MakeDir("d/Sub");
        tmp.WriteFile("d/ro.txt", "ro");
        chmod(tmp.HostPath("d/ro.txt").c_str(), 0444);
        // Both link targets are relative, so they resolve from inside d.
        symlink("Sub", tmp.HostPath("d/link").c_str());
        symlink("missing", tmp.HostPath("d/dangling").c_str());
        tmp.MapAsDrive(L'T');
    }
    void TearDown() override { CPathNamespace::Get().ResetToDefaults(); }

    // First fills d with the first match and Next with each later one until it returns false. A
    // pattern that matches nothing gives an empty vector.
    std::vector<CFindData> List(const std::wstring& pattern)
    {
        std::vector<CFindData> out;
        CFindFile ff;
        CFindData d;
        for (bool ok = ff.First(pattern, d); ok; ok = ff.Next(d))
            out.push_back(d);
        return out;
    }
    // A set drops the listing order, so wildcard cases compare only which names matched.
    std::set<std::wstring> Names(const std::wstring& pattern)
    {
        std::set<std::wstring> out;
        for (auto& d : List(pattern))
            out.insert(d.name);
        return out;
    }

    CTempDir tmp;
};

TEST_F(FindFileTest, ListsAFolderInReaddirOrderWithAttributes)
{
    // The expected order comes from reading the host folder directly, including "." and "..",
    // which a non-root listing also returns.
    std::vector<std::wstring> expected;
    DIR* dir = opendir(tmp.HostPath("d").c_str());
    ASSERT_NE(nullptr, dir);
    while (dirent* e = readdir(dir))
        expected.push_back(Utf8ToWide(e->d_name));
    closedir(dir);

    // A lower-case drive letter and "D" for folder d show that drive and folder names resolve
    // regardless of case.
    auto entries = List(L"t:\\D\\*");
    std::vector<std::wstring> names;
    for (auto& e : entries)
        names.push_back(e.name);
    EXPECT_EQ(expected, names);

    auto find = [&](const std::wstring& n) {
        return *std::find_if(entries.begin(), entries.end(), [&](const CFindData& d) { return d.name == n; });
    };
    EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY_, find(L".").attributes);
    EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY_, find(L"..").attributes);
    EXPECT_EQ(FILE_ATTRIBUTE_ARCHIVE_, find(L"A.lnk").attributes);
    EXPECT_EQ(5, find(L"A.lnk").size);
    EXPECT_EQ(FILE_ATTRIBUTE_ARCHIVE_ | FILE_ATTRIBUTE_HIDDEN_, find(L".hidden").attributes);
    EXPECT_EQ(FILE_ATTRIBUTE_ARCHIVE_ | FILE_ATTRIBUTE_READONLY_, find(L"ro.txt").attributes);
    EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY_, find(L"Sub").attributes);
    // A link to a folder is marked both directory and reparse point. A dangling link is still
    // listed, as a reparse point without the directory mark.
    EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY_ | FILE_ATTRIBUTE_REPARSE_POINT_, find(L"link").attributes);
    EXPECT_TRUE(find(L"dangling").attributes & FILE_ATTRIBUTE_REPARSE_POINT_);
    EXPECT_FALSE(find(L"dangling").attributes & FILE_ATTRIBUTE_DIRECTORY_);
}

TEST_F(FindFileTest, RootListingsHaveNoDotEntries)
{
    auto names = Names(L"T:\\*");
    EXPECT_TRUE(names.count(L"d"));
    EXPECT_FALSE(names.count(L"."));
    EXPECT_FALSE(names.count(L".."));
}

TEST_F(FindFileTest, WildcardsMatchAsTheSystemMatchesThem)
{
    using S = std::set<std::wstring>;
    const S all = {L".", L"..", L"A.lnk", L"ab.lnk", L"b.LNK.txt", L"noext", L".hidden", L"x.y.lnk",
                   L"Sub", L"ro.txt", L"link", L"dangling"};
    struct Case {
        const wchar_t* pattern;
        S expected;
    } cases[] = {
        {L"*", all},
        {L"*.*", all},
        {L"*.lnk", {L"A.lnk", L"ab.lnk", L"x.y.lnk"}},
        {L"*.LNK*", {L"A.lnk", L"ab.lnk", L"x.y.lnk", L"b.LNK.txt"}},
        {L"?.lnk", {L"A.lnk"}},
        {L"a?.lnk", {L"A.lnk", L"ab.lnk"}},  // "?" may match nothing before a dot
        {L"?b.lnk", {L"ab.lnk"}},
        {L"s??", {L"Sub"}},
        {L"*.", {L".", L"..", L"noext", L"Sub", L"link", L"dangling"}},
        {L"no*", {L"noext"}},
        {L"*x*", {L"noext", L"b.LNK.txt", L"x.y.lnk", L"ro.txt"}},
        {L"*.zip", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, Names(std::wstring(L"T:\\d\\") + c.pattern)) << testing::PrintToString(std::wstring(c.pattern));
    }
}

TEST_F(FindFileTest, NamedEntriesAndPatternsThatFindNothing)
{
    // A name without wildcards finds its one entry regardless of case and reports the spelling on
    // disk.
    auto one = List(L"T:\\D\\a.LNK");
    ASSERT_EQ(1u, one.size());
    EXPECT_EQ(L"A.lnk", one[0].name);
    ASSERT_EQ(1u, List(L"T:/d/sub").size());
    EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY_, List(L"T:/d/sub")[0].attributes);
    // A pattern ending in "." reports the folder's own name.
    EXPECT_EQ(L"d", List(L"T:\\d\\.")[0].name);

    // A trailing separator, a missing name or folder, a bare drive root, a file used as a folder,
    // an unmapped drive and an empty pattern each list nothing.
    for (const wchar_t* p : {L"T:\\d\\", L"T:\\d\\Sub\\", L"T:\\d\\missing", L"T:\\missing\\*", L"T:\\",
                             L"T:", L"T:\\d\\A.lnk\\*", L"U:\\*", L""})
        EXPECT_TRUE(List(p).empty()) << testing::PrintToString(std::wstring(p));
}

TEST_F(FindFileTest, TimesAreWindowsFileTimes)
{
    timespec times[2] = {{1577836800, 0}, {1577836800, 500}};  // 2020-01-01 00:00:00 UTC
    ASSERT_EQ(0, utimensat(AT_FDCWD, tmp.HostPath("d/A.lnk").c_str(), times, 0));
    auto one = List(L"T:\\d\\A.lnk");
    ASSERT_EQ(1u, one.size());
    // Windows file times count 100-ns ticks from 1601. 1577836800 s × 10^7 plus 116444736000000000
    // gives 132223104000000000, and the 500 ns set as modification time adds 5 ticks.
    EXPECT_EQ(132223104000000005LL, one[0].lastWrite);
    EXPECT_EQ(132223104000000000LL, one[0].lastAccess);
    EXPECT_GT(one[0].creation, 132223104000000000LL);
}

TEST_F(FindFileTest, WalkGuardRefusesLoopsAndPseudoFileSystems)
{
    tmp.MakeDir("w/a");
    ASSERT_EQ(0, symlink("..", tmp.HostPath("w/a/up").c_str()));
    CWalkGuard guard;
    // Enter succeeds only the first time it sees a folder; the second spelling differs only in
    // case. Missing paths and files are refused.
    EXPECT_TRUE(guard.Enter(L"T:\\w"));
    EXPECT_TRUE(guard.Enter(L"T:\\W\\a"));
    EXPECT_FALSE(guard.Enter(L"T:\\w\\a\\up"));  // the same folder as T:\w
    EXPECT_FALSE(guard.Enter(L"T:\\w"));
    EXPECT_FALSE(guard.Enter(L"T:\\missing"));
    EXPECT_FALSE(guard.Enter(L"T:\\d\\A.lnk"));
    guard.Reset();
    EXPECT_TRUE(guard.Enter(L"T:\\w\\a\\up"));

    // Mapping Z: to the host root makes /proc and /sys reachable, so the guard's refusal of pseudo
    // file systems can be checked.
    CPathNamespace::Get().MapDrive(L'Z', "/");
    EXPECT_FALSE(guard.Enter(L"Z:\\proc"));
    EXPECT_FALSE(guard.Enter(L"Z:\\proc\\self"));
    EXPECT_FALSE(guard.Enter(L"Z:\\sys"));
}

} // namespace
