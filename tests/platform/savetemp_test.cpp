// The temporary files of saves: how they are told apart, and which of them a later run
// may clear away (those of dead processes only).
#include "platform/savetemp.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/testutil.h"

namespace {

TEST(SaveTemp, NamesAreToldApartExactly)
{
    const struct {
        const char* name;
        ESaveTemp kind;
    } cases[] = {
        {".qv-a1b2c3.tmp", ESaveTemp::Current},
        {".qv-a1b2c.tmp", ESaveTemp::None},      // one short
        {".qv-A1B2C3.tmp", ESaveTemp::None},     // never upper case
        {"x.qv-a1b2c3.tmp", ESaveTemp::None},
        {".qv-a1b2c3.tmp.lnk", ESaveTemp::None},
        {".Mail.lnk.qv-0a1b2c3d", ESaveTemp::Legacy},
        {".qv-0a1b2c3d", ESaveTemp::None},       // no name before it
        {".Mail.lnk.qv-0a1b2c3", ESaveTemp::None},
        {"Mail.lnk.qv-0a1b2c3d", ESaveTemp::None},
        {".Mail.lnk.qv-0a1b2c3_", ESaveTemp::None},
        {"Mail.lnk", ESaveTemp::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.kind, SaveTempKind(std::string_view(c.name))) << c.name;
        const std::string n = c.name;
        EXPECT_EQ(c.kind, SaveTempKind(std::wstring(n.begin(), n.end()))) << c.name;
    }
}

// A child makes a temporary file as a save does and reports its path, then either
// dies at once (SIGKILL) or lives until told to end.
struct CSaverChild {
    pid_t pid = -1;
    std::string path;
    int release = -1;  // closing it lets a living child end

    explicit CSaverChild(const std::string& dir)
    {
        int report[2], hold[2];
        if (pipe(report) != 0 || pipe(hold) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            close(report[0]);
            close(hold[1]);
            HRESULT hr = S_OK;
            std::string temp;
            if (CreateSaveTemp(dir, temp, hr) < 0)
                _exit(1);
            temp += '\n';
            (void)!write(report[1], temp.data(), temp.size());
            char c;
            (void)!read(hold[0], &c, 1);
            _exit(0);
        }
        close(report[1]);
        close(hold[0]);
        release = hold[1];
        char c;
        while (read(report[0], &c, 1) == 1 && c != '\n')
            path += c;
        close(report[0]);
    }
    void Kill()
    {
        kill(pid, SIGKILL);
        End();
    }
    void End()
    {
        close(release);
        waitpid(pid, nullptr, 0);
    }
};

TEST(SaveTemp, OnlyThoseOfDeadProcessesAreRemoved)
{
    CTempDir dir;
    CSaverChild dead(dir.Host()), alive(dir.Host());
    ASSERT_FALSE(dead.path.empty());
    ASSERT_FALSE(alive.path.empty());
    dead.Kill();
    EXPECT_TRUE(RemoveStaleSaveTemp(dead.path));
    EXPECT_NE(0, access(dead.path.c_str(), F_OK));
    EXPECT_FALSE(RemoveStaleSaveTemp(alive.path)) << "its saver still holds it";
    EXPECT_EQ(0, access(alive.path.c_str(), F_OK));
    alive.End();
    EXPECT_TRUE(RemoveStaleSaveTemp(alive.path)) << "its saver ended without renaming it";

    // Older versions locked nothing: theirs go once they are no longer brand new.
    dir.WriteFile(".Mail.lnk.qv-0a1b2c3d", "half");
    const std::string legacy = dir.HostPath(".Mail.lnk.qv-0a1b2c3d");
    EXPECT_FALSE(RemoveStaleSaveTemp(legacy));
    const struct timeval old[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
    ASSERT_EQ(0, utimes(legacy.c_str(), old));
    EXPECT_TRUE(RemoveStaleSaveTemp(legacy));

    // Never a symbolic link, a folder or a file named otherwise.
    dir.WriteFile("kept.lnk", "x");
    ASSERT_EQ(0, symlink("kept.lnk", dir.HostPath(".qv-aaaaaa.tmp").c_str()));
    dir.MakeDir(".qv-bbbbbb.tmp");
    for (const char* name : {".qv-aaaaaa.tmp", ".qv-bbbbbb.tmp", "kept.lnk"}) {
        EXPECT_FALSE(RemoveStaleSaveTemp(dir.HostPath(name))) << name;
        EXPECT_TRUE(dir.Exists(name)) << name;
    }
    EXPECT_EQ(0, access(dir.HostPath("kept.lnk").c_str(), F_OK));
}

} // namespace
