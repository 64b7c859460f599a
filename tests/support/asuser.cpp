#include "asuser.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

constexpr int kCannotDrop = 77;

bool DropTo(uid_t uid, gid_t gid)
{
    // Groups first: once the user id is gone, the right to change them is gone too.
    if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0)
        return false;
    // A way back to root would mean the drop did not hold.
    return geteuid() == uid && getuid() == uid && getegid() == gid && setresuid(0, 0, 0) != 0;
}

}  // namespace

EAsUser RunAsUser(const std::function<void()>& body, uid_t uid, gid_t gid)
{
    if (geteuid() != 0) {
        body();
        return ::testing::Test::HasFailure() ? EAsUser::Failed : EAsUser::Passed;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0)
        return EAsUser::CannotDrop;
    if (child == 0) {
        if (!DropTo(uid, gid))
            _exit(kCannotDrop);
        body();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return EAsUser::Failed;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDrop)
        return EAsUser::CannotDrop;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? EAsUser::Passed : EAsUser::Failed;
}
