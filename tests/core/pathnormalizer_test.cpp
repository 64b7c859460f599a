/*
 * Checks that NormalizePath and MakeFullPath rewrite absolute, drive-relative, rooted, relative
 * and host-form paths using a table of mapped drives and a current folder kept per drive. It also
 * checks that CCurrentDirectory refuses folders that do not exist. The fixture maps two temporary
 * directories as drives C and D and sets D's folder before C's, so C is the current drive while D
 * still remembers its own folder.
 */
#include "app/pathnormalizer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "support/testutil.h"

namespace {

class PathNormalizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clear empties the drive table, so only C and D below exist and "E:" and "Q:" stay
        // unmapped.
        CPathNamespace::Get().Clear();
        c.MakeDir("Work/Sub");
        c.MakeDir("Work/Links");
        d.MakeDir("Data");
        c.MapAsDrive(L'C');
        d.MapAsDrive(L'D');
        // D is set first and C second: C ends up current while D keeps "\Data", which the "D:" and
        // "D:run.srs" cases rely on.
        ASSERT_TRUE(cwd.Set(L"D:\\Data"));
        ASSERT_TRUE(cwd.Set(L"C:\\Work\\Sub"));
    }
    void TearDown() override
    {
        // The namespace and current directory are process-wide singletons, so they are put back
        // for the tests that follow.
        CPathNamespace::Get().ResetToDefaults();
        cwd.ResetFromHost();
    }
    // NormalizePath edits its argument in place; taking the path by value lets each case keep its
    // input for the failure message.
    static std::wstring Normalized(std::wstring p)
    {
        NormalizePath(p);
        return p;
    }
    CTempDir c;
    CTempDir d;
    CCurrentDirectory& cwd = CCurrentDirectory::Get();
};

TEST_F(PathNormalizerTest, RewritesEachFormOfPath)
{
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"C:\\Links", L"C:\\Links\\"},          // absolute: a backslash is appended
        {L"C:\\Links\\", L"C:\\Links\\"},
        {L"C:x", L"C:x\\"},                       // three characters with a colon: as typed
        {L"\\\\srv\\share", L"\\\\srv\\share\\"},
        {L"\\Links", L"C:\\Links\\"},            // rooted: the current drive
        {L"D:", L"D:\\Data"},                     // a drive alone: its current folder
        {L"c:", L"C:\\Work\\Sub"},
        {L"E:", L"E:\\"},                         // never visited: its root
        {L"..\\Links", L"C:\\Work\\Links\\"},    // relative: resolved when it exists
        {L"..\\LINKS\\.", L"C:\\Work\\Links\\"}, // ... and spelled as on disk
        {L"..", L"C:\\Work\\"},
        {L"", L"C:\\Work\\Sub\\"},
        {L"Nope\\..\\x", L"C:\\Work\\Sub\\Nope\\..\\x\\"},  // missing: the joined text stays
    };
    for (const auto& k : cases) {
        // Streaming the input names the failing case.
        EXPECT_EQ(Normalized(k.in), k.out) << k.in;
    }
    EXPECT_EQ(cwd.GetCurrent(), L"C:\\Work\\Sub");  // normalising never moves it
}

TEST_F(PathNormalizerTest, RootedPathFollowsTheCurrentDrive)
{
    ASSERT_TRUE(cwd.Set(L"D:\\"));
    EXPECT_EQ(Normalized(L"\\Links"), L"D:\\Links\\");
    // Moving the current drive to D leaves C's remembered folder untouched.
    EXPECT_EQ(Normalized(L"C:"), L"C:\\Work\\Sub");  // C: remembers its own folder
}

TEST_F(PathNormalizerTest, HostFormGoesThroughTheDriveTable)
{
    // A host path is a real path inside the temporary directory; normalising maps it back to the
    // drive letter that owns it, with or without a trailing separator.
    EXPECT_EQ(Normalized(Utf8ToWide(c.HostPath("Work/Links"))), L"C:\\Work\\Links\\");
    EXPECT_EQ(Normalized(Utf8ToWide(c.HostPath("Work/Links")) + L"\\"), L"C:\\Work\\Links\\");
    // MakeFullPath also collapses "Sub/.." but, unlike NormalizePath, appends no backslash.
    EXPECT_EQ(MakeFullPath(Utf8ToWide(c.HostPath("Work/Sub/../Links"))), L"C:\\Work\\Links");
}

TEST_F(PathNormalizerTest, CurrentDirectoryRefusesMissingFoldersAndFiles)
{
    c.WriteFile("Work/file.txt", "x");
    EXPECT_FALSE(cwd.Set(L"C:\\Work\\Missing"));
    EXPECT_FALSE(cwd.Set(L"C:\\Work\\file.txt"));
    EXPECT_FALSE(cwd.Set(L"Q:\\"));
    EXPECT_EQ(cwd.GetCurrent(), L"C:\\Work\\Sub");
    // The spelling on disk is kept and the trailing separator is dropped.
    EXPECT_TRUE(cwd.Set(L"c:\\WORK\\links\\"));
    EXPECT_EQ(cwd.GetCurrent(), L"C:\\Work\\Links");
    EXPECT_TRUE(cwd.Set(L".."));
    EXPECT_EQ(cwd.GetCurrent(), L"C:\\Work");
}

TEST_F(PathNormalizerTest, FullPathOfRelativeAndDriveRelativeNames)
{
    EXPECT_EQ(MakeFullPath(L"run.srs"), L"C:\\Work\\Sub\\run.srs");
    EXPECT_EQ(MakeFullPath(L"D:run.srs"), L"D:\\Data\\run.srs");
    EXPECT_EQ(MakeFullPath(L"\\x\\..\\y.srs"), L"C:\\y.srs");
    EXPECT_EQ(MakeFullPath(L"C:\\a\\.\\b"), L"C:\\a\\b");
    // Empty input gives empty output here, whereas NormalizePath turned it into the current
    // folder.
    EXPECT_EQ(MakeFullPath(L""), L"");
}

} // namespace
