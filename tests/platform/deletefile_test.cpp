// Deleting a file asks what the user may do, not what the file's owner may: a file this
// user cannot write is read-only for this user, and a folder that takes no removal is
// refused before anything is recorded.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/winfile.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "support/childproc.h"
#include "support/testutil.h"

namespace {

TEST(DeleteWinFileTest, TheUsersOwnRightsDecide)
{
    CTempDir tmp;
    const std::wstring root = tmp.MapAsDrive(L'T');
    tmp.MakeDir("open");    // anyone may add and remove names here
    tmp.MakeDir("closed");  // only its owner may
    struct Case {
        const char* what;
        const char* file;
        bool usersOwn;  // the file belongs to the user (else to root)
        mode_t mode;
        bool deleted;
    } cases[] = {
        {"the user's own file", "open/own.lnk", true, 0644, true},
        {"another owner's file the user may not write", "open/theirs.lnk", false, 0644, false},
        {"another owner's file open to all", "open/shared.lnk", false, 0666, true},
        {"the user's own read-only file", "open/ro.lnk", true, 0444, false},
        {"a file in a folder the user may not change", "closed/own.lnk", true, 0666, false},
    };
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(0, chmod(tmp.Host().c_str(), 0755));
        ASSERT_EQ(0, chmod(tmp.HostPath("open").c_str(), 0777));
        ASSERT_EQ(0, chmod(tmp.HostPath("closed").c_str(), 0755));
    }
    for (const Case& c : cases) {
        tmp.WriteFile(c.file, "L");
        const std::string host = tmp.HostPath(c.file);
        ASSERT_EQ(0, chmod(host.c_str(), c.mode));
        if (asRoot && c.usersOwn) {
            ASSERT_EQ(0, chown(host.c_str(), kUnprivilegedId, kUnprivilegedId));
        }
    }
    if (!asRoot)
        GTEST_SKIP() << "needs root to give files to two owners";
    const EAsUser result = RunAsUser([&] {
        for (const Case& c : cases) {
            std::wstring win = root + Utf8ToWide(c.file);
            for (auto& ch : win)
                if (ch == L'/')
                    ch = L'\\';
            CPathNamespace::Get().InvalidateCache();
            EXPECT_EQ(DeleteWinFile(win, false), c.deleted) << c.what;
            EXPECT_EQ(access(tmp.HostPath(c.file).c_str(), F_OK) != 0, c.deleted) << c.what;
        }
    });
    if (result == EAsUser::CannotDrop)
        GTEST_SKIP() << "unable to become user " << kUnprivilegedId;
    EXPECT_EQ(EAsUser::Passed, result);
    CPathNamespace::Get().UnmapDrive(L'T');
}

}  // namespace
