#include "platform/filesystemkinds.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/userentry.h"
#include "platform/winpath.h"
#include "support/scopedenv.h"

namespace {

// One table answers the walk (never enter a pseudo file system) and the Drives page
// (a fixed drive lies on a local disk): a kind known to one question is known to the
// other, and a file system missing from the table is a local disk.
TEST(FileSystemKinds, PseudoAndNetworkKindsAreNoLocalDiskAndOthersAre)
{
    struct CCase {
        unsigned long magic;
        const char* what;
        bool pseudo;
        bool localDisk;
    };
    const CCase cases[] = {
        {0xEF53, "ext4", false, true},
        {0x01021994, "tmpfs", false, true},
        {0x6969, "nfs", false, false},
        {0xFF534D42, "cifs", false, false},
        {0x9660, "iso9660", false, false},
        {0x9fa0, "proc", true, false},
        {0x62656572, "sysfs", true, false},
        {0xcafe4a11, "bpf", true, false},
        {0, "no magic", false, true},
    };
    for (const CCase& c : cases) {
        EXPECT_EQ(c.pseudo, IsPseudoFsMagic(c.magic)) << c.what;
        EXPECT_EQ(c.localDisk, IsLocalDiskFsMagic(c.magic)) << c.what;
    }
    // devtmpfs reports tmpfs's magic number: only its mount entry's name tells it.
    EXPECT_TRUE(IsPseudoFsName("devtmpfs"));
    EXPECT_TRUE(IsPseudoFsName("proc"));
    EXPECT_FALSE(IsPseudoFsName("tmpfs"));
    EXPECT_FALSE(IsPseudoFsName("nfs"));
}

// The home folder has one rule for every part of the program: a relative $HOME names
// no folder, so "~" typed into a path box means the password database's home then.
TEST(HostHome, ARelativeHomeIsPassedOverEverywhere)
{
    {
        const CScopedEnv home("HOME", "/srv/ann");
        EXPECT_EQ("/srv/ann", HostHomeDir());
        EXPECT_EQ(CPathNamespace::Get().FromHost("/srv/ann/Links"), CPathNamespace::Get().AcceptTyped(L"~/Links"));
    }
    const CScopedEnv home("HOME", "relative/home");
    const std::string used = HostHomeDir();
    ASSERT_FALSE(used.empty());
    EXPECT_EQ('/', used[0]);
    EXPECT_EQ(CPathNamespace::Get().FromHost(used + "/Links"), CPathNamespace::Get().AcceptTyped(L"~/Links"));
}

} // namespace
