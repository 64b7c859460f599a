// The run's memory of processed files: each identity is new exactly once, across the
// table's growth and the room made ahead, and device and inode both count.
#include <gtest/gtest.h>

#include "run/fileidset.h"

TEST(FileIdSetTest, EachIdentityIsNewOnceAcrossGrowth)
{
    CFileIdSet set;
    // Consecutive inodes on two devices, as the files of a folder have them; well past
    // the first table sizes.
    // Room made for more in between (as a run does once it knows its files' count)
    // keeps what is there.
    for (std::uint64_t dev : {1u, 2u}) {
        for (std::uint64_t ino = 1; ino <= 5000; ++ino) {
            ASSERT_TRUE(set.Insert(CFileId{dev, ino})) << dev << ":" << ino;
        }
        set.Reserve(40000);
        EXPECT_FALSE(set.Insert(CFileId{dev, 1}));
    }
    EXPECT_EQ(set.Size(), 10000u);
    for (std::uint64_t dev : {1u, 2u})
        for (std::uint64_t ino = 1; ino <= 5000; ino += 7) {
            EXPECT_FALSE(set.Insert(CFileId{dev, ino})) << dev << ":" << ino;
        }
    EXPECT_TRUE(set.Insert(CFileId{3, 1}));
    EXPECT_EQ(set.Size(), 10001u);
}

TEST(FileIdSetTest, EdgeIdentities)
{
    CFileIdSet set;
    const CFileId cases[] = {{0, 0}, {0, 1}, {1, 0}, {~0ull, ~0ull}};
    for (const CFileId& id : cases) {
        EXPECT_TRUE(set.Insert(id));
        EXPECT_FALSE(set.Insert(id));
    }
    EXPECT_EQ(set.Size(), 4u);
    set.Clear();
    EXPECT_EQ(set.Size(), 0u);
    EXPECT_TRUE(set.Insert(CFileId{0, 0}));
}
