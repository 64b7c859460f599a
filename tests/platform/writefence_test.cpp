// The write fence: which folders it opens for a write, and a save whose folder was
// swapped for a link between the load and the write.
#include "platform/writefence.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/winfile.h"
#include "platform/winpath.h"
#include "support/testutil.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

class WriteFenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPathNamespace::Get().Clear();
        tmp.WriteFile("tree/a.lnk", "tree a");
        tmp.WriteFile("tree/sub/b.lnk", "tree b");
        tmp.WriteFile("outside/b.lnk", "outside b");
        tmp.WriteFile("outside/secret.txt", "secret");
        ASSERT_EQ(0, symlink("sub", tmp.HostPath("tree/inner").c_str()));
        ASSERT_EQ(0, symlink("../outside", tmp.HostPath("tree/out").c_str()));
        ASSERT_EQ(0, symlink("../outside/secret.txt", tmp.HostPath("tree/secret.lnk").c_str()));
        tmp.MapAsDrive(L'T');
    }
    void TearDown() override { CPathNamespace::Get().ResetToDefaults(); }

    HRESULT Open(const std::string& rel) const
    {
        CFencedFolder folder;
        struct stat st;
        bool exists = false;
        return CWriteFence::OpenFileFolder(tmp.HostPath(rel), folder, st, exists);
    }

    CTempDir tmp;
};

TEST_F(WriteFenceTest, FoldersOpenOnlyBeneathTheStartFolders)
{
    const struct {
        const char* rel;
        HRESULT run;    // in a run
        HRESULT exact;  // for an undo: no link at all
    } cases[] = {
        {"tree/a.lnk", S_OK, S_OK},
        {"tree/sub/b.lnk", S_OK, S_OK},
        {"tree/new.lnk", S_OK, S_OK},
        {"tree/inner/b.lnk", S_OK, HR_STOPPED_ON_SYMLINK},  // a link that stays inside
        {"tree/out/b.lnk", HR_STOPPED_ON_SYMLINK, HR_STOPPED_ON_SYMLINK},
        {"tree/secret.lnk", HR_STOPPED_ON_SYMLINK, HR_STOPPED_ON_SYMLINK},
        {"outside/b.lnk", HR_STOPPED_ON_SYMLINK, HR_STOPPED_ON_SYMLINK},
        {"tree/gone/x.lnk", HR_PATH_NOT_FOUND, HR_PATH_NOT_FOUND},
    };
    {
        const CWriteFence fence({tmp.HostPath("tree")});
        for (const auto& c : cases) {
            EXPECT_EQ(c.run, Open(c.rel)) << c.rel;
        }
    }
    {
        const CWriteFence fence({tmp.HostPath("tree")}, CWriteFence::EMode::Exact);
        for (const auto& c : cases) {
            EXPECT_EQ(c.exact, Open(c.rel)) << c.rel;
        }
    }
    // A start path that is one file: that file only.
    const CWriteFence fence({tmp.HostPath("tree/sub/b.lnk")});
    EXPECT_EQ(S_OK, Open("tree/sub/b.lnk"));
    EXPECT_EQ(HR_STOPPED_ON_SYMLINK, Open("tree/sub/c.lnk"));
    EXPECT_EQ(HR_STOPPED_ON_SYMLINK, Open("tree/a.lnk"));
}

// Loaded and locked in the tree, then the folder renamed away and a link to an
// outside folder put in its place: the save refuses, and nothing outside changes,
// nor is a temporary file left there.
TEST_F(WriteFenceTest, ASaveAfterItsFolderWasSwappedWritesNothing)
{
    const CWriteFence fence({tmp.HostPath("tree")});
    for (const bool held : {true, false}) {
        CWinFile file;
        ASSERT_EQ(S_OK, OpenForUpdate(file, L"T:\\tree\\sub\\b.lnk"));
        ASSERT_EQ(0, std::rename(tmp.HostPath("tree/sub").c_str(), tmp.HostPath("tree/away").c_str()));
        ASSERT_EQ(0, symlink("../outside", tmp.HostPath("tree/sub").c_str()));
        CPathNamespace::Get().InvalidateCache();
        const HRESULT hr = WriteFileAtomic(L"T:\\tree\\sub\\b.lnk", Bytes("changed"), held ? &file : nullptr);
        EXPECT_TRUE(hr == HR_STOPPED_ON_SYMLINK || hr == HR_FILE_REPLACED) << std::hex << hr;
        EXPECT_EQ(Bytes("outside b"), tmp.ReadFile("outside/b.lnk"));
        EXPECT_EQ(Bytes("tree b"), tmp.ReadFile("tree/away/b.lnk"));
        // In place, through the descriptor the load holds: refused as well.
        EXPECT_FALSE(file.Write("x", 1));
        EXPECT_EQ(Bytes("tree b"), tmp.ReadFile("tree/away/b.lnk"));
        file.Close();
        ASSERT_EQ(0, unlink(tmp.HostPath("tree/sub").c_str()));
        ASSERT_EQ(0, std::rename(tmp.HostPath("tree/away").c_str(), tmp.HostPath("tree/sub").c_str()));
        CPathNamespace::Get().InvalidateCache();
    }
    // Nothing new outside: no temporary file, no file of the tree's.
    std::size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(tmp.HostPath("outside")))
        entries += e.path().filename() == "b.lnk" || e.path().filename() == "secret.txt" ? 0 : 1;
    EXPECT_EQ(0u, entries);
    // With the folder back, the save goes through.
    EXPECT_EQ(S_OK, WriteFileAtomic(L"T:\\tree\\sub\\b.lnk", Bytes("changed")));
    EXPECT_EQ(Bytes("changed"), tmp.ReadFile("tree/sub/b.lnk"));
}

} // namespace
