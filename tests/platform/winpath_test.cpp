/*
 * Tests how CPathNamespace maps Windows paths, given with drive letters or \\server\share
 * prefixes, onto host folders and back. Resolve and ResolveForCreate look up each component on
 * disk without regard to case, while Translate only spells out the host path. FromHost,
 * AcceptTyped and Canonicalize go the other way, from host paths to Windows paths. Host folder
 * listings are cached, so tests age folders or invalidate the cache to see when a change becomes
 * visible. The namespace is a singleton held by reference, so SetUp clears it and maps C: to a
 * temporary folder, and TearDown restores its defaults.
 */
#include "platform/winpath.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "platform/profile.h"
#include "support/testutil.h"

namespace {

class WinPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns.Clear();
        tmp.WriteFile("c/Links/A.lnk", "x");
        tmp.WriteFile("c/Links/Sub Dir/readme.TXT", "y");
        ns.MapDrive(L'C', tmp.HostPath("c"));
    }
    void TearDown() override { ns.ResetToDefaults(); }

    // Sets a folder's modification time an hour back, so its cached listing counts
    // as settled.
    void AgeFolder(const std::string& rel)
    {
        timespec times[2];
        // Sets the access time (index 0) and the modification time (index 1) to the same moment,
        // an hour before now.
        times[0].tv_sec = times[1].tv_sec = std::time(nullptr) - 3600;
        times[0].tv_nsec = times[1].tv_nsec = 0;
        ASSERT_EQ(0, utimensat(AT_FDCWD, tmp.HostPath(rel).c_str(), times, 0));
    }

    // This is a reference, not a copy, so every change here acts on the singleton that the code
    // under test uses.
    CPathNamespace& ns = CPathNamespace::Get();
    CTempDir tmp;
};

TEST_F(WinPathTest, ResolvesEachComponentWithoutRegardToCase)
{
    struct Case {
        const wchar_t* path;
        const char* expected;  // relative to the temp folder; null: not found
    } cases[] = {
        {L"C:\\LINKS\\a.LNK", "c/Links/A.lnk"},
        {L"c:/links/a.lnk", "c/Links/A.lnk"},
        {L"C:\\\\Links\\\\\\A.lnk", "c/Links/A.lnk"},
        {L"C:\\Links\\.\\nothere\\..\\A.lnk", "c/Links/A.lnk"},
        {L"C:\\..\\..\\Links\\A.lnk", "c/Links/A.lnk"},
        {L"C:\\Links\\A.lnk.", "c/Links/A.lnk"},
        {L"C:\\Links\\A.lnk  ", "c/Links/A.lnk"},
        {L"\\\\?\\C:\\links\\A.lnk", "c/Links/A.lnk"},
        {L"C:links\\sub dir\\README.txt", "c/Links/Sub Dir/readme.TXT"},
        {L"C:\\Links\\Sub Dir\\", "c/Links/Sub Dir"},
        {L"C:", "c"},
        {L"c:\\", "c"},
        {L"C:\\Links\\B.lnk", nullptr},
        {L"C:\\Links\\A.lnk\\more", nullptr},
        {L"D:\\Links\\A.lnk", nullptr},
        {L"\\\\server\\share\\Links", nullptr},
        {L"C:\\Links\\A*.lnk", nullptr},
    };
    // Separators may repeat or be slashes. "." and ".." are applied to the text before lookup, so
    // the missing "nothere" does not matter and ".." stops at the drive root. Trailing dots and
    // spaces are dropped, and "C:links" is taken from the drive root. Wildcards, unmapped drives
    // or shares, and a path through a file all fail.
    for (const auto& c : cases) {
        std::string host;
        bool ok = ns.Resolve(c.path, host);
        if (c.expected) {
            EXPECT_TRUE(ok) << testing::PrintToString(std::wstring(c.path));
            EXPECT_EQ(tmp.HostPath(c.expected), host) << testing::PrintToString(std::wstring(c.path));
        } else {
            // On failure the host string is printed too, to show what was wrongly found.
            EXPECT_FALSE(ok) << testing::PrintToString(std::wstring(c.path)) << " -> " << host;
        }
    }
}

TEST_F(WinPathTest, ExactSpellingWinsOverOtherCases)
{
    // The host allows two names that differ only in case in one folder.
    tmp.WriteFile("c/Case/AB", "upper");
    tmp.WriteFile("c/Case/ab", "lower");
    std::string host;
    ASSERT_TRUE(ns.Resolve(L"C:\\case\\AB", host));
    EXPECT_EQ(tmp.HostPath("c/Case/AB"), host);
    ASSERT_TRUE(ns.Resolve(L"C:\\case\\ab", host));
    EXPECT_EQ(tmp.HostPath("c/Case/ab"), host);
    // With no exact match, only success is checked, not which of the two names was picked.
    ASSERT_TRUE(ns.Resolve(L"C:\\case\\Ab", host));  // either one, as Windows would find one
}

TEST_F(WinPathTest, SharesResolveLikeDrivesAndListPerServer)
{
    tmp.WriteFile("nas/Public/Doc.txt", "z");
    ns.MapShare(L"\\\\Nas\\Public", tmp.HostPath("nas/Public"));
    // The second share is on another server, so SharesOfServer can be seen to filter by server.
    ns.MapShare(L"\\\\other\\x", tmp.HostPath("nas"));
    std::string host;
    EXPECT_TRUE(ns.Resolve(L"\\\\NAS\\public\\doc.TXT", host));
    EXPECT_EQ(tmp.HostPath("nas/Public/Doc.txt"), host);
    EXPECT_TRUE(ns.Resolve(L"\\\\?\\UNC\\nas\\PUBLIC\\Doc.txt", host));
    EXPECT_TRUE(ns.Resolve(L"//nas/public", host));
    EXPECT_EQ(tmp.HostPath("nas/Public"), host);
    EXPECT_FALSE(ns.Resolve(L"\\\\nas\\private\\Doc.txt", host));
    // A server name without a share is not a path.
    EXPECT_FALSE(ns.Resolve(L"\\\\nas", host));

    EXPECT_EQ(std::vector<std::wstring>{L"\\\\Nas\\Public"}, ns.SharesOfServer(L"NAS"));
    // The server may be given with leading backslashes and a trailing one; the result keeps the
    // share's spelling as mapped.
    EXPECT_EQ(std::vector<std::wstring>{L"\\\\Nas\\Public"}, ns.SharesOfServer(L"\\\\nas\\"));
    EXPECT_TRUE(ns.SharesOfServer(L"nobody").empty());

    // Unmapping matches the share without regard to case.
    ns.UnmapShare(L"\\\\NAS\\PUBLIC");
    EXPECT_FALSE(ns.Resolve(L"\\\\nas\\public\\Doc.txt", host));
}

TEST_F(WinPathTest, HostPathsConvertToWindowsPathsAndBack)
{
    ns.MapDrive(L'Z', "/");
    // T: is mapped with a trailing slash, yet FromHost below still yields a single backslash.
    ns.MapDrive(L't', tmp.Host() + "/");
    ns.MapShare(L"\\\\nas\\pub", tmp.HostPath("share"));
    EXPECT_EQ(L"Z:\\home\\ann\\Links", ns.AcceptTyped(L"/home/ann/Links"));
    // The doubled slash and the "." are dropped, and the trailing slash is kept as a backslash.
    EXPECT_EQ(L"Z:\\home\\ann\\Links\\", ns.AcceptTyped(L"/home/ann//./Links/"));
    EXPECT_EQ(L"Z:\\", ns.AcceptTyped(L"/"));
    EXPECT_EQ(L"C:\\Links", ns.AcceptTyped(L"C:\\Links"));
    // Windows paths, relative paths and slash-spelled share paths pass through unchanged.
    EXPECT_EQ(L"Links\\x", ns.AcceptTyped(L"Links\\x"));
    EXPECT_EQ(L"//nas/pub", ns.AcceptTyped(L"//nas/pub"));

    // The longest mapped folder names the path.
    EXPECT_EQ(L"C:\\Links\\A.lnk", ns.FromHost(tmp.HostPath("c/Links/A.lnk")));
    EXPECT_EQ(L"T:\\", ns.FromHost(tmp.Host()));
    EXPECT_EQ(L"T:\\other\\x.txt", ns.FromHost(tmp.HostPath("other/x.txt")));
    EXPECT_EQ(L"\\\\nas\\pub\\f.lnk", ns.FromHost(tmp.HostPath("share/f.lnk")));

    std::string host;
    ASSERT_TRUE(ns.Resolve(ns.FromHost(tmp.HostPath("c/Links/A.lnk")), host));
    EXPECT_EQ(tmp.HostPath("c/Links/A.lnk"), host);

    std::wstring canonical;
    // The drive letter comes back in upper case and each name as it is spelled on disk; a missing
    // name fails.
    ASSERT_TRUE(ns.Canonicalize(L"c:\\LINKS\\sub dir\\.\\readme.txt", canonical));
    EXPECT_EQ(L"C:\\Links\\Sub Dir\\readme.TXT", canonical);
    EXPECT_FALSE(ns.Canonicalize(L"c:\\LINKS\\missing", canonical));
}

TEST_F(WinPathTest, ResolveForCreateKeepsExistingSpellingOrTheNewName)
{
    std::string host;
    // Only the last component may be new, and its name is kept as typed.
    ASSERT_TRUE(ns.ResolveForCreate(L"C:\\LINKS\\New.lnk", host));
    EXPECT_EQ(tmp.HostPath("c/Links/New.lnk"), host);
    ASSERT_TRUE(ns.ResolveForCreate(L"C:\\links\\a.LNK", host));
    EXPECT_EQ(tmp.HostPath("c/Links/A.lnk"), host);  // no second file beside the first
    // Trailing dots and spaces are trimmed from the new name, so "trail. " gives "trail".
    ASSERT_TRUE(ns.ResolveForCreate(L"C:\\links\\trail. ", host));
    EXPECT_EQ(tmp.HostPath("c/Links/trail"), host);
    // A missing parent, a parent that is a file, and a drive root with no name to create all fail.
    EXPECT_FALSE(ns.ResolveForCreate(L"C:\\Missing\\New.lnk", host));
    EXPECT_FALSE(ns.ResolveForCreate(L"C:\\Links\\A.lnk\\New.lnk", host));
    EXPECT_FALSE(ns.ResolveForCreate(L"C:\\", host));
}

// Translate names the host path a Windows path spells, without looking: the plain
// form ("C:\name\name") takes a shortcut of its own, which must give what the general
// way gives.
TEST_F(WinPathTest, TranslateSpellsTheHostPathOfEveryForm)
{
    ns.MapDrive(L'Z', "/");
    const std::string c = tmp.HostPath("c");
    struct Case {
        const wchar_t* path;
        const char* expected;  // null: no host path
    } cases[] = {
        {L"C:\\Links\\A.lnk", "/Links/A.lnk"},
        {L"c:\\LINKS\\a.LNK", "/LINKS/a.LNK"},
        {L"C:\\Links\\x.\\...\\y ", "/Links/x./.../y "},
        {L"C:\\Links\\\\A.lnk", "/Links/A.lnk"},
        {L"C:\\Links\\.\\A.lnk", "/Links/A.lnk"},
        {L"C:\\Links\\..\\A.lnk", "/A.lnk"},
        {L"C:\\Links\\", "/Links"},
        {L"C:/Links/A.lnk", "/Links/A.lnk"},
        {L"C:\\\u00C4rger\\\u65E5.lnk", "/\xC3\x84rger/\xE6\x97\xA5.lnk"},
        {L"C:\\", ""},
        {L"C:", ""},
        {L"D:\\Links\\A.lnk", nullptr},
    };
    // No lookup is made: case is kept as typed ("LINKS"), trailing dots and spaces inside names
    // stay, and only ".", ".." and doubled separators are applied. The root of C: gives the mapped
    // folder itself.
    for (const auto& t : cases) {
        std::string host;
        const bool ok = ns.Translate(t.path, host);
        if (t.expected) {
            EXPECT_TRUE(ok) << testing::PrintToString(std::wstring(t.path));
            EXPECT_EQ(c + t.expected, host) << testing::PrintToString(std::wstring(t.path));
        } else {
            EXPECT_FALSE(ok) << testing::PrintToString(std::wstring(t.path));
        }
    }
    std::string host;
    // With Z: mapped to "/", no doubled slash appears: "Z:\tmp\x" gives "/tmp/x", and "Z:\" gives
    // "/".
    ASSERT_TRUE(ns.Translate(L"Z:\\tmp\\x", host));
    EXPECT_EQ("/tmp/x", host);
    ASSERT_TRUE(ns.Translate(L"Z:\\", host));
    EXPECT_EQ("/", host);
}

// A relative path is taken from the current folder.  When that folder's Windows name
// itself reads as no absolute path (a share named like the "\\?\" prefix), the lookup
// fails instead of taking the current folder again and again.
TEST_F(WinPathTest, ARelativePathUnderAPrefixLikeShareFails)
{
    ns.MapShare(L"\\\\?\\odd", tmp.HostPath("c/Links"));
    char before[4096];
    ASSERT_NE(nullptr, getcwd(before, sizeof before));
    // Made current, this folder's Windows name is the share's, which reads as no absolute path.
    ASSERT_EQ(0, chdir(tmp.HostPath("c/Links").c_str()));
    std::string host;
    const bool resolved = ns.Resolve(L"A.lnk", host);
    bool isDir = false;
    const int known = ns.LookUpKnown(L"A.lnk", isDir);
    // The old current folder is restored before checking, so a failed expectation cannot leave the
    // process elsewhere.
    ASSERT_EQ(0, chdir(before));
    EXPECT_FALSE(resolved);
    // LookUpKnown reports the same failure as -1.
    EXPECT_EQ(-1, known);
}

TEST_F(WinPathTest, CachedListingsNoticeChangedFolders)
{
    AgeFolder("c/Links");
    std::string host;
    EXPECT_FALSE(ns.Resolve(L"C:\\LINKS\\NEW.LNK", host));  // caches the settled listing
    // The write moves the folder's modification time away from the one the cached listing was read
    // at.
    tmp.WriteFile("c/Links/new.lnk", "n");                  // changes the folder's time
    EXPECT_TRUE(ns.Resolve(L"C:\\LINKS\\NEW.LNK", host));

    // A change that keeps the folder's time is seen once the cache is invalidated.
    AgeFolder("c/Links");
    EXPECT_FALSE(ns.Resolve(L"C:\\LINKS\\OTHER.LNK", host));
    tmp.WriteFile("c/Links/other.lnk", "o");
    // Aged again after the write, so the folder's time alone does not reveal the new file; the
    // explicit invalidation does.
    AgeFolder("c/Links");
    ns.InvalidateHostFolder(tmp.HostPath("c/Links"));
    EXPECT_TRUE(ns.Resolve(L"C:\\LINKS\\OTHER.LNK", host));

    // A folder renamed after its parent's listing was cached is not found under its old name.
    EXPECT_TRUE(ns.Resolve(L"C:\\LINKS\\A.LNK", host));
    // The lookup just made used the cached listing of C:'s folder, which still names Links.
    ASSERT_EQ(0, std::rename(tmp.HostPath("c/Links").c_str(), tmp.HostPath("c/Moved").c_str()));
    EXPECT_FALSE(ns.Resolve(L"C:\\LINKS\\A.LNK", host));
    EXPECT_TRUE(ns.Resolve(L"C:\\MOVED\\a.lnk", host));
    EXPECT_EQ(tmp.HostPath("c/Moved/A.lnk"), host);
}

TEST_F(WinPathTest, DriveTableRoundTripsThroughTheProfile)
{
    ns.MapDrive(L'x', tmp.HostPath("c/Links"));
    ns.MapShare(L"\\\\Srv\\Data", tmp.HostPath("c"));
    CMemoryProfile profile;
    ns.SaveTo(profile);
    // Copies are taken so the tables can be compared after the clear and the reload.
    auto drives = ns.Drives();
    auto shares = ns.Shares();

    ns.Clear();
    // This mapping exists before the load; the comparison below shows that loading replaces the
    // table rather than adding to it.
    ns.MapDrive(L'Q', "/");
    ns.LoadFrom(profile);
    EXPECT_EQ(drives, ns.Drives());
    EXPECT_EQ(shares, ns.Shares());
    EXPECT_EQ(std::vector<std::wstring>{L"\\\\Srv\\Data"}, ns.SharesOfServer(L"srv"));

    // An unmapped letter stays unmapped after a reload, and fewer shares leave no stale ones.
    ns.UnmapDrive(L'X');
    ns.UnmapShare(L"\\\\srv\\data");
    ns.SaveTo(profile);
    ns.MapDrive(L'X', "/");
    // X is mapped again before the reload and is gone after it, so the saved table records its
    // absence.
    ns.LoadFrom(profile);
    EXPECT_FALSE(ns.IsDriveMapped(L'X'));
    EXPECT_TRUE(ns.Shares().empty());

    // Nothing saved: the table is left as it is.
    CMemoryProfile empty;
    ns.LoadFrom(empty);
    EXPECT_TRUE(ns.IsDriveMapped(L'C'));
}

TEST_F(WinPathTest, FixedDrivesAreLocalFolders)
{
    // /proc is not counted as a fixed drive, and neither is the unmapped Y:.
    ns.MapDrive(L'P', "/proc");
    EXPECT_TRUE(ns.IsFixedDrive(L'C'));
    EXPECT_FALSE(ns.IsFixedDrive(L'P'));
    EXPECT_FALSE(ns.IsFixedDrive(L'Y'));
}

TEST_F(WinPathTest, TextHelpers)
{
    EXPECT_TRUE(winpath::IsUnc(L"\\\\srv\\share"));
    EXPECT_FALSE(winpath::IsUnc(L"C:\\x"));
    EXPECT_TRUE(winpath::HasDriveLetter(L"c:x"));
    // A digit before the colon is not a drive letter.
    EXPECT_FALSE(winpath::HasDriveLetter(L"1:\\"));
    // DirectoryOf keeps the trailing backslash, and AddBackslash adds one only when it is missing.
    EXPECT_EQ(L"C:\\a\\", winpath::DirectoryOf(L"C:\\a\\b.lnk"));
    EXPECT_EQ(L"b.lnk", winpath::FileNameOf(L"C:\\a\\b.lnk"));
    EXPECT_EQ(L"C:\\a\\", winpath::AddBackslash(L"C:\\a"));
    EXPECT_EQ(L"C:\\a\\", winpath::AddBackslash(L"C:\\a\\"));
    EXPECT_TRUE(ns.IsRootPath(L"C:"));
    // ".." is applied before the check, so the path is the root of C:.
    EXPECT_TRUE(ns.IsRootPath(L"C:\\Links\\.."));
    EXPECT_TRUE(ns.IsRootPath(L"\\\\srv\\share\\"));
    EXPECT_FALSE(ns.IsRootPath(L"C:\\Links"));
}

} // namespace
