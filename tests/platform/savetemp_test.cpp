// The temporary files of saves: how they are told apart, and which of them a later run
// may clear away (those of dead processes only).
#include "platform/savetemp.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <fcntl.h>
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
        {".Mail.lnk.qv-0a1b2c3d", ESaveTemp::None},  // the form of older versions: no proof of anything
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

bool Remove(const std::string& dir, const std::string& name)
{
    const int fd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const bool removed = fd >= 0 && RemoveStaleSaveTemp(fd, name);
    if (fd >= 0)
        close(fd);
    return removed;
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

TEST(SaveTemp, OnlyThoseOfDeadProcessesAreRemoved)
{
    CTempDir dir;
    CSaverChild dead(dir.Host()), alive(dir.Host());
    ASSERT_FALSE(dead.path.empty());
    ASSERT_FALSE(alive.path.empty());
    char mark[32] = {};
    if (getxattr(dead.path.c_str(), kSaveTempMark, mark, sizeof mark) < 0)
        GTEST_SKIP() << "the temporary folder's file system keeps no user. attributes: nothing is ever removed";
    EXPECT_EQ(NameOf(dead.path), mark) << "the mark names the file it is on";
    dead.Kill();
    EXPECT_TRUE(Remove(dir.Host(), NameOf(dead.path)));
    EXPECT_NE(0, access(dead.path.c_str(), F_OK));
    EXPECT_FALSE(Remove(dir.Host(), NameOf(alive.path))) << "its saver still holds it";
    EXPECT_EQ(0, access(alive.path.c_str(), F_OK));
    alive.End();
    EXPECT_TRUE(Remove(dir.Host(), NameOf(alive.path))) << "its saver ended without renaming it";
}

// A name like ours proves nothing: without the mark naming it, with a second name,
// as a link or a folder, or under another name than the mark's, a file stays.
TEST(SaveTemp, WhatOnlyLooksLikeOursStays)
{
    CTempDir dir;
    dir.WriteFile(".qv-backup.tmp", "the user's backup");
    dir.WriteFile(".bashrc.qv-original", "alias ll='ls -l'");
    dir.WriteFile(".thesis.qv-20241231", "chapter one");
    dir.WriteFile(".qv-abc123.tmp", "unmarked");
    dir.WriteFile(".qv-copied.tmp", "marked for another name");
    dir.WriteFile(".qv-twonam.tmp", "marked, two names");
    dir.WriteFile("kept.lnk", "x");
    const bool marks = setxattr(dir.HostPath(".qv-copied.tmp").c_str(), kSaveTempMark, ".qv-other.tmp", 13, 0) == 0;
    if (marks) {
        ASSERT_EQ(0, setxattr(dir.HostPath(".qv-twonam.tmp").c_str(), kSaveTempMark, ".qv-twonam.tmp", 14, 0));
        ASSERT_EQ(0, link(dir.HostPath(".qv-twonam.tmp").c_str(), dir.HostPath("second").c_str()));
    }
    ASSERT_EQ(0, symlink("kept.lnk", dir.HostPath(".qv-aaaaaa.tmp").c_str()));
    dir.MakeDir(".qv-bbbbbb.tmp");
    for (const char* name : {".qv-backup.tmp", ".bashrc.qv-original", ".thesis.qv-20241231", ".qv-abc123.tmp",
                             ".qv-copied.tmp", ".qv-twonam.tmp", ".qv-aaaaaa.tmp", ".qv-bbbbbb.tmp", "kept.lnk"}) {
        EXPECT_FALSE(Remove(dir.Host(), name)) << name;
        EXPECT_TRUE(dir.Exists(name)) << name;
    }
}

} // namespace
