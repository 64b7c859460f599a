/*
 * Checks how CFileList walks a small temporary tree mapped as drive W:, covering masks, directory
 * rules, depth limits, start-path forms, shares, cancelling, symlinks, sorting and buffer limits.
 * The fixture points the global profile at an in-memory one, so tests can set "Directory Depth"
 * before Build. Each test calls Build, then reads names back with NextName exactly m_nFiles times.
 * Build is given a start path, a mask and a subdirectory flag. Global state (profile, message
 * pump, path namespace, current directory) is reset in TearDown so one test's mappings cannot leak
 * into the next.
 */
#include "enum/filelist.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/messagepump.h"
#include "app/pathnormalizer.h"
#include "platform/profile.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "support/testutil.h"

namespace {

class FileListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared first so drive and share mappings left by an earlier test cannot shadow the W:
        // mapping made below.
        CPathNamespace::Get().Clear();
        SetProfile(&profile);
        SetMessagePump(nullptr);
        // The tree covers the cases: two root .lnk files differing in case, a .txt and an
        // extensionless name for masks, A/AA/AAA for depth, and three Temp folders at different
        // levels for directory rules.
        for (const char* f : {"a.lnk", "b.LNK", "notes.txt", "readme", "A/x.lnk", "A/AA/y.lnk",
                              "A/AA/AAA/deep.lnk", "B/z.url", "B/Temp/t.lnk", "Temp/top.lnk",
                              "Temp/Sub/s.lnk", "Other/Temp/o.lnk"})
            tmp.WriteFile(f, "x");
        root = tmp.MapAsDrive(L'W');
    }
    void TearDown() override
    {
        // The pump and profile are unhooked so the globals never point at this fixture's members
        // once it is destroyed; ResetFromHost undoes the current directory set in StartPathForms.
        SetMessagePump(nullptr);
        SetProfile(nullptr);
        CPathNamespace::Get().ResetToDefaults();
        CCurrentDirectory::Get().ResetFromHost();
    }

    // Builds and reads every name back, relative to the drive root when inside it.
    std::vector<std::wstring> Walk(const std::wstring& path, const std::wstring& mask, int subdirs)
    {
        list.Build(path, mask, subdirs);
        std::vector<std::wstring> names;
        for (int i = 0; i < list.m_nFiles; ++i) {
            std::wstring s;
            list.NextName(s);
            // The prefix test is case-sensitive, so a walk started as "w:\a\aa" keeps its full
            // name, as StartPathForms expects.
            names.push_back(s.compare(0, 3, L"W:\\") == 0 ? s.substr(3) : s);
        }
        return names;
    }
    static std::vector<std::wstring> Sorted(std::vector<std::wstring> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    }

    CMemoryProfile profile;
    CTempDir tmp;
    std::wstring root;
    CFileList list;
};

// The directory of a relative name ("A\AA\y.lnk" -> "A\AA\", "a.lnk" -> "").
std::wstring DirOf(const std::wstring& p) { return p.substr(0, p.rfind(L'\\') + 1); }

// A directory's files come before any file of its subdirectories, and the files under
// any directory are contiguous (a subtree ends before the next sibling starts).
void ExpectWalkOrder(const std::vector<std::wstring>& names)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            const std::wstring di = DirOf(names[i]);
            const std::wstring dj = DirOf(names[j]);
            // Fails when a later file sits in an ancestor of an earlier file's directory, e.g.
            // "A\AA\y.lnk" before "A\x.lnk"; since every directory starts with "", root files must
            // come first.
            EXPECT_FALSE(di.size() > dj.size() && di.compare(0, dj.size(), dj) == 0)
                << "file of " << dj << " after a file of its subdirectory " << di;
        }
    // Every directory prefix of every name, e.g. "A\AA\y.lnk" adds "A\" and "A\AA\".
    std::set<std::wstring> dirs;
    for (const auto& n : names)
        for (std::size_t p = n.find(L'\\'); p != std::wstring::npos; p = n.find(L'\\', p + 1))
            dirs.insert(n.substr(0, p + 1));
    for (const auto& d : dirs) {
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i].compare(0, d.size(), d) == 0)
                at.push_back(i);
        // Indices are contiguous only when last minus first plus one equals their count; {2, 3, 5}
        // gives 4 against 3.
        EXPECT_EQ(at.back() - at.front() + 1, at.size()) << "files under " << d << " are split";
    }
}

TEST_F(FileListTest, WalksFilesBeforeSubdirectoriesAndSubtreesWhole)
{
    const auto names = Walk(L"W:\\", L"*.lnk;*.url", 1);
    EXPECT_EQ(Sorted(names), Sorted({L"a.lnk", L"b.LNK", L"A\\x.lnk", L"A\\AA\\y.lnk",
                                     L"A\\AA\\AAA\\deep.lnk", L"B\\z.url", L"B\\Temp\\t.lnk",
                                     L"Temp\\top.lnk", L"Temp\\Sub\\s.lnk", L"Other\\Temp\\o.lnk"}));
    ExpectWalkOrder(names);
    // Root, A, AA, AAA, B, B\Temp, Temp, Temp\Sub, Other and Other\Temp make ten.
    EXPECT_EQ(list.m_nDirs, 10);  // the start directory and nine below it
}

TEST_F(FileListTest, MasksNamesAndDirectoryRules)
{
    // A leading backslash anchors a rule to the start path, "*" as a directory part also matches
    // no level, "~" excludes, a trailing backslash names a directory, and "*." matches names
    // without an extension.
    struct Case {
        const wchar_t* mask;
        std::vector<std::wstring> expected;
    } cases[] = {
        {L"*.lnk", {L"a.lnk", L"b.LNK", L"A\\x.lnk", L"A\\AA\\y.lnk", L"A\\AA\\AAA\\deep.lnk",
                    L"B\\Temp\\t.lnk", L"Temp\\top.lnk", L"Temp\\Sub\\s.lnk", L"Other\\Temp\\o.lnk"}},
        {L"readme", {L"readme"}},
        {L"*.", {L"readme"}},
        {L"\\*.lnk", {L"a.lnk", L"b.LNK"}},
        {L"\\Temp\\*.lnk", {L"Temp\\top.lnk"}},
        {L"\\Temp\\*\\*.lnk", {L"Temp\\top.lnk", L"Temp\\Sub\\s.lnk"}},
        {L"\\*\\Temp\\*.lnk", {L"B\\Temp\\t.lnk", L"Temp\\top.lnk", L"Other\\Temp\\o.lnk"}},
        {L"*.lnk;~\\*\\Temp\\*\\;~\\A\\*\\",
         {L"a.lnk", L"b.LNK"}},
        {L"~*.lnk", {}},
        {L"\\A\\AA\\", {L"A\\AA\\y.lnk"}},  // a directory alone: all its own files
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sorted(Walk(L"W:\\", c.mask, 1)), Sorted(c.expected)) << c.mask;
    }
}

TEST_F(FileListTest, SubdirectoryFlagAndDepthLimit)
{
    // With the subdirectory flag off the depth setting plays no part; depth 1 reaches AA, 2
    // reaches AAA, and 0 sets no limit.
    EXPECT_EQ(Sorted(Walk(L"W:\\A", L"*.lnk", 0)), Sorted({L"A\\x.lnk"}));
    profile.WriteInt(L"Settings", L"Directory Depth", 1);
    EXPECT_EQ(Sorted(Walk(L"W:\\A", L"*.lnk", 1)), Sorted({L"A\\x.lnk", L"A\\AA\\y.lnk"}));
    EXPECT_EQ(list.m_nDirs, 2);
    profile.WriteInt(L"Settings", L"Directory Depth", 2);
    EXPECT_EQ(Walk(L"W:\\A", L"*.lnk", 1).size(), 3u);
    profile.WriteInt(L"Settings", L"Directory Depth", 0);
    EXPECT_EQ(Walk(L"W:\\A", L"*.lnk", 1).size(), 3u);
    profile.WriteInt(L"Settings", L"Directory Depth", 5);
    EXPECT_EQ(Sorted(Walk(L"W:\\A", L"*.lnk", 0)), Sorted({L"A\\x.lnk"}));
}

TEST_F(FileListTest, SemicolonListWalksEachInOrder)
{
    // Spaces around entries and empty entries between semicolons are dropped; the paths are walked
    // in the order given, so B's two files come first.
    const auto names = Walk(L" W:\\B ;; W:\\A;", L"*.lnk;*.url", 1);
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(Sorted({names[0], names[1]}), Sorted({L"B\\z.url", L"B\\Temp\\t.lnk"}));
    EXPECT_EQ(list.m_nFiles, 5);
    EXPECT_EQ(list.m_nDirs, 3);  // of the last start path: A, AA, AAA
    // A rule's directory part is relative to each start path in turn.
    EXPECT_EQ(Sorted(Walk(L"W:\\B;W:\\", L"\\Temp\\*.lnk", 1)),
              Sorted({L"B\\Temp\\t.lnk", L"Temp\\top.lnk"}));
}

TEST_F(FileListTest, StartPathForms)
{
    EXPECT_EQ(Walk(L"W:\\A\\AA\\", L"*.lnk", 0), std::vector<std::wstring>{L"A\\AA\\y.lnk"});
    EXPECT_EQ(Walk(L"W:/A/AA", L"*.lnk", 0), std::vector<std::wstring>{L"A\\AA\\y.lnk"});
    // The typed case is kept in the names returned, even though the folders are found.
    EXPECT_EQ(Walk(L"w:\\a\\aa", L"*.lnk", 0), std::vector<std::wstring>{L"w:\\a\\aa\\y.lnk"});
    EXPECT_EQ(Sorted(Walk(L"W:", L"\\*.lnk", 0)), Sorted({L"a.lnk", L"b.LNK"}));
    ASSERT_TRUE(CCurrentDirectory::Get().Set(L"W:\\A"));
    EXPECT_EQ(Walk(L"AA", L"*.lnk", 0), std::vector<std::wstring>{L"A\\AA\\y.lnk"});
    // A host path inside the mapped folder comes back in its W: form.
    EXPECT_EQ(Walk(Utf8ToWide(tmp.HostPath("A/AA")), L"\\*.lnk", 0),
              std::vector<std::wstring>{L"A\\AA\\y.lnk"});
    EXPECT_EQ(Sorted(Walk(L"W:\\B;" + Utf8ToWide(tmp.HostPath("A/AA")), L"\\*.lnk;\\*.url", 0)),
              Sorted({L"A\\AA\\y.lnk", L"B\\z.url"}));
    EXPECT_TRUE(Walk(L"W:\\Missing", L"*.*", 1).empty());
    // A missing start folder still counts as one directory but lists no files; an unmapped drive
    // lists nothing.
    EXPECT_EQ(list.m_nDirs, 1);
    EXPECT_TRUE(Walk(L"Q:\\", L"*.*", 1).empty());
}

TEST_F(FileListTest, LocalHardDrivesAndServerShares)
{
    CTempDir second;
    second.WriteFile("v.lnk", "x");
    second.MapAsDrive(L'V');
    // Skipped because "local hard drives" walks only fixed drives, which the temporary folder may
    // not be on.
    if (!CPathNamespace::Get().IsFixedDrive(L'V'))
        GTEST_SKIP() << "the temporary folder is not on a local disk here";
    // The keyword is matched case-insensitively and walks V: and W:; W:'s names lose their prefix
    // in Walk.
    EXPECT_EQ(Sorted(Walk(L"local HARD drives", L"\\*.lnk", 1)),
              Sorted({L"V:\\v.lnk", L"a.lnk", L"b.LNK"}));

    CPathNamespace::Get().MapShare(L"\\\\srv\\one", tmp.HostPath("A"));
    // A server with a single share is walked through that share.
    EXPECT_EQ(Walk(L"\\\\SRV\\", L"\\*.lnk", 1), std::vector<std::wstring>{L"\\\\srv\\one\\x.lnk"});
    CPathNamespace::Get().MapShare(L"\\\\srv\\two", tmp.HostPath("B"));
    EXPECT_EQ(Walk(L"\\\\srv", L"\\*.lnk;\\*.url", 1).size(), 2u);
    // A share is walked as itself, not as its server.
    EXPECT_EQ(Walk(L"\\\\srv\\two", L"*.url", 1), std::vector<std::wstring>{L"\\\\srv\\two\\z.url"});
    EXPECT_TRUE(Walk(L"\\\\nobody", L"*.*", 1).empty());
}

TEST_F(FileListTest, StopFlagEndsTheWalkPromptly)
{
    for (int i = 0; i < 50; ++i)
        tmp.WriteFile("many/f" + std::to_string(i) + ".lnk", "x");
    int cancel = 0;
    int pumps = 0;
    // The flag is raised during the tenth pump; a pump count of exactly 10 shows Build stopped at
    // its next check.
    SetMessagePump([&] {
        if (++pumps == 10)
            cancel = 1;  // as the progress window's Cancel does
    });
    list.m_pbCancel = &cancel;
    const int found = list.Build(L"W:\\", L"*.*", 1);
    EXPECT_EQ(pumps, 10);  // nothing was listed after the flag was seen
    EXPECT_LT(found, 9);
    EXPECT_EQ(found, list.m_nFiles);
    std::wstring s;
    for (int i = 0; i < found; ++i) {
        list.NextName(s);
        EXPECT_FALSE(s.empty());
    }
    // Reading past the last name yields an empty string.
    list.NextName(s);
    EXPECT_EQ(s, L"");
}

TEST_F(FileListTest, DirectorySymlinkLoopEnds)
{
    // "up" points back to A and "self" to A itself; each file must still come once and the walk
    // must end.
    ASSERT_EQ(0, symlink("..", tmp.HostPath("A/AA/up").c_str()));
    ASSERT_EQ(0, symlink(tmp.HostPath("A").c_str(), tmp.HostPath("A/self").c_str()));
    const auto names = Walk(L"W:\\A", L"*.lnk", 1);
    EXPECT_EQ(Sorted(names), Sorted({L"A\\x.lnk", L"A\\AA\\y.lnk", L"A\\AA\\AAA\\deep.lnk"}));
}

TEST_F(FileListTest, RunningCountGoesToTheTextWindow)
{
    std::vector<std::wstring> texts;
    // Without an interval the callback gets one text per file found.
    list.Build(L"W:\\A", L"*.lnk", 1, [&](const std::wstring& t) { texts.push_back(t); });
    EXPECT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts.back(), L"Found 3 files in 3 directories");

    // With an interval the count is formatted only when it is due: the first file's.
    texts.clear();
    list.m_textInterval = std::chrono::hours(1);
    list.Build(L"W:\\A", L"*.lnk", 1, [&](const std::wstring& t) { texts.push_back(t); });
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"Found 1 files in 1 directories"}));
}

// What the run is told of each path: whether the listing showed a regular file there.
TEST_F(FileListTest, ListedKindGoesWithEachPath)
{
    // A symlink and a FIFO both match *.lnk and are listed, but reported as not regular; both the
    // unsorted and the sorted record paths are checked.
    ASSERT_EQ(0, symlink(tmp.HostPath("A/x.lnk").c_str(), tmp.HostPath("A/link.lnk").c_str()));
    ASSERT_EQ(0, mkfifo(tmp.HostPath("A/pipe.lnk").c_str(), 0600));
    for (int sortKey : {SORT_NONE, SORT_NAME}) {
        list.m_nSortKey = sortKey;
        ASSERT_EQ(list.Build(L"W:\\A", L"*.lnk", 0), 3) << sortKey;
        std::map<std::wstring, bool> kinds;
        for (int i = 0; i < 3; ++i) {
            std::wstring name;
            bool regular = true;
            list.NextName(name, regular);
            kinds[name] = regular;
        }
        EXPECT_EQ(kinds, (std::map<std::wstring, bool>{
                             {L"W:\\A\\x.lnk", true}, {L"W:\\A\\link.lnk", false}, {L"W:\\A\\pipe.lnk", false}}))
            << sortKey;
        std::wstring end;
        bool regular = true;
        list.NextName(end, regular);
        EXPECT_TRUE(end.empty());
        // Past the end the kind is reported as not regular as well.
        EXPECT_FALSE(regular);
    }
}

TEST_F(FileListTest, BuildAgainStartsOver)
{
    EXPECT_EQ(list.Build(L"W:\\A", L"*.lnk", 1), 3);
    // The second Build replaces the first list rather than adding to it.
    EXPECT_EQ(list.Build(L"W:\\B", L"*.url", 1), 1);
    std::wstring s;
    list.NextName(s);
    EXPECT_EQ(s, L"W:\\B\\z.url");
}

TEST_F(FileListTest, NameBufferLimitKeepsWhatWasFound)
{
    for (int i = 0; i < 200; ++i)
        tmp.WriteFile("bulk/" + std::string(150, 'n') + std::to_string(i) + ".lnk", "x");
    // Each path is about 165 characters, so one grow step holds fewer than the 200 files; those
    // listed before the limit must stay readable.
    list.m_names.m_nMaxCapacity = CNameBuffer::kGrowStep;  // 32000 characters, ~190 paths
    const int found = list.Build(L"W:\\bulk", L"*.lnk", 0);
    EXPECT_TRUE(list.m_bOutOfMemory);
    EXPECT_GT(found, 100);
    EXPECT_LT(found, 200);
    std::wstring s;
    for (int i = 0; i < found; ++i) {
        list.NextName(s);
        EXPECT_EQ(s.compare(0, 8 + 150, L"W:\\bulk\\" + std::wstring(150, L'n')), 0);
    }
}

TEST_F(FileListTest, OptionalSortedOrder)
{
    tmp.WriteFile("s/c.lnk", "333");
    tmp.WriteFile("s/a.lnk", "1");
    tmp.WriteFile("s/B.lnk", "22");
    // Name order ignores case (a, B, c); descending size order follows the written contents, 3, 2
    // and 1 bytes.
    list.m_nSortKey = SORT_NAME;
    EXPECT_EQ(Walk(L"W:\\s", L"*.lnk", 0), (std::vector<std::wstring>{L"s\\a.lnk", L"s\\B.lnk", L"s\\c.lnk"}));
    list.m_bAscending = 0;
    list.m_nSortKey = SORT_SIZE;
    EXPECT_EQ(Walk(L"W:\\s", L"*.lnk", 0), (std::vector<std::wstring>{L"s\\c.lnk", L"s\\B.lnk", L"s\\a.lnk"}));
    ASSERT_EQ(list.m_records.size(), 3u);
    // Sorted records hold an offset into the name buffer, resolved through PathAt.
    EXPECT_EQ(std::wstring(list.m_records[0].m_pNames->PathAt(list.m_records[0].m_nOffset)), L"W:\\s\\c.lnk");
    list.m_bAscending = 1;
    list.m_nSortKey = SORT_PATH;
    // Directory parts in order, a backslash before any other character; within one
    // directory the names.
    EXPECT_EQ(Walk(L"W:\\", L"*.lnk", 1),
              (std::vector<std::wstring>{L"a.lnk", L"b.LNK", L"A\\x.lnk", L"A\\AA\\y.lnk",
                                         L"A\\AA\\AAA\\deep.lnk", L"B\\Temp\\t.lnk",
                                         L"Other\\Temp\\o.lnk", L"s\\a.lnk", L"s\\B.lnk", L"s\\c.lnk",
                                         L"Temp\\top.lnk", L"Temp\\Sub\\s.lnk"}));
}

TEST_F(FileListTest, NameWithBackslashIsSkipped)
{
    // The host name holds a backslash, which cannot be told apart from a separator in a W: path,
    // so it is left out.
    tmp.WriteFile("odd/a\\b.lnk", "x");
    tmp.WriteFile("odd/ok.lnk", "x");
    EXPECT_EQ(Walk(L"W:\\odd", L"*.lnk", 0), std::vector<std::wstring>{L"odd\\ok.lnk"});
}

} // namespace
