#include "platform/pathexists.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/environment.h"
#include "platform/winpath.h"
#include "support/testutil.h"

namespace {

TEST(PathExistsTest, BothFormsOverAFolderTree)
{
    CTempDir tmp;
    tmp.WriteFile("Dir/File.txt", "x");
    tmp.MakeDir("Dir/Sub");
    tmp.MakeDir("share/Docs");
    CPathNamespace& ns = CPathNamespace::Get();
    ns.Clear();
    tmp.MapAsDrive(L'T');
    ns.MapShare(L"\\\\srv\\pub", tmp.HostPath("share"));
    SetEnvironmentOverride(L"QVROOT", L"T:");

    struct Case {
        const wchar_t* path;
        bool fileOrDir;
        bool fileOnly;
    } cases[] = {
        {L"", true, false},
        {L"Q:", true, false},  // shorter than four characters: taken as existing
        {L"Q:\\", true, false},
        {L"T:\\dir", true, false},
        {L"T:\\DIR\\", true, false},
        {L"T:\\dir\\\\", false, false},  // only one trailing backslash is dropped
        {L"T:/dir/file.TXT", true, true},
        {L"T:\\dir\\file.txt\\", true, false},
        {L"T:\\dir\\missing.txt", false, false},
        {L"U:\\dir\\file.txt", false, false},
        {L"T:\\dir\\*.txt", true, true},
        {L"T:\\dir\\f?le.*", true, true},
        {L"T:\\dir\\*.zip", false, false},
        {L"T:\\di?", true, false},
        {L"%QVROOT%\\Dir\\File.txt", true, true},
        {L"%QVROOT%\\Dir\\Sub", true, false},
        {L"\\\\srv\\pub", true, false},  // a share's root exists though no search finds it
        {L"\\\\SRV\\PUB\\", true, false},
        {L"\\\\srv\\pub\\docs", true, false},
        {L"\\\\srv\\other", false, false},
        {L"\\\\srv\\pub\\..\\other\\x", false, false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.fileOrDir, PathExists(c.path, true)) << testing::PrintToString(std::wstring(c.path));
        EXPECT_EQ(c.fileOnly, PathExists(c.path, false)) << testing::PrintToString(std::wstring(c.path));
    }
    ClearEnvironmentOverrides();
    ns.ResetToDefaults();
}

// A run asks about the same targets again and again: their folders are then listed
// and watched, and answers are remembered.  None of that may hide a change made by
// someone else, a folder that appears, or a drive mapped elsewhere.
TEST(PathExistsTest, AnswersFollowChangesOnceFoldersAreWatched)
{
    CTempDir tmp;
    tmp.WriteFile("apps/app.exe", "MZ");
    CPathNamespace& ns = CPathNamespace::Get();
    ns.Clear();
    tmp.MapAsDrive(L'T');
    const std::wstring app = L"T:\\apps\\app.exe", added = L"T:\\apps\\new.exe", deep = L"T:\\apps\\sub\\x.exe";
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(PathExists(app, false));
        ASSERT_FALSE(PathExists(added, false));
        ASSERT_FALSE(PathExists(deep, true));
    }

    tmp.WriteFile("apps/new.exe", "MZ");
    EXPECT_TRUE(PathExists(added, false));
    EXPECT_TRUE(PathExists(L"T:\\APPS\\NEW.EXE", false));
    ASSERT_EQ(0, std::remove(tmp.HostPath("apps/app.exe").c_str()));
    EXPECT_FALSE(PathExists(app, false));
    tmp.WriteFile("apps/sub/x.exe", "MZ");
    EXPECT_TRUE(PathExists(deep, true));
    EXPECT_TRUE(PathExists(L"T:\\apps\\sub", true));
    EXPECT_FALSE(PathExists(L"T:\\apps\\sub", false));

    // Within a run the listings are trusted for a few milliseconds; a change is seen
    // after that.
    ns.SetTrustWindow(std::chrono::milliseconds(5));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(PathExists(added, false));
    }
    ASSERT_EQ(0, std::remove(tmp.HostPath("apps/new.exe").c_str()));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(PathExists(added, false));
    ns.SetTrustWindow(std::chrono::microseconds(0));

    // The same drive letter over another folder: nothing is remembered from the old one.
    CTempDir other;
    other.WriteFile("apps/app.exe", "MZ");
    ns.MapDrive(L'T', other.Host());
    EXPECT_TRUE(PathExists(app, false));
    EXPECT_FALSE(PathExists(deep, true));
    ns.UnmapDrive(L'T');
    EXPECT_FALSE(PathExists(app, false));
    ns.ResetToDefaults();
}

} // namespace
