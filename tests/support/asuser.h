#pragma once
// Runs part of a test as an ordinary user.  CI runs as root, for whom file
// permissions do not apply, so a case about them would prove nothing there.
#include <sys/types.h>

#include <functional>

enum class EAsUser {
    Passed,      // the body ran as the user and recorded no failure
    Failed,      // it ran and failed (its failures are printed by the child)
    CannotDrop,  // the process could not become the user (no such right here)
};

// The id tests take when they have to give up root: "nobody" on Debian.
constexpr uid_t kUnprivilegedId = 65534;

// Forks; the child drops its groups and takes `gid` and `uid` for good (real,
// effective and saved ids), runs `body` with the usual EXPECT/ASSERT macros and ends
// without running destructors or exit handlers of the parent's objects.  Called as
// root only; as anyone else the body simply runs in this process.
EAsUser RunAsUser(const std::function<void()>& body, uid_t uid = kUnprivilegedId, gid_t gid = kUnprivilegedId);
