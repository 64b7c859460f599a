// The look a run takes at a listed file before loading it: the name may hold
// something else by then.  Whatever it holds, the look never blocks, never opens a
// device through a symbolic link, tells the identity of what is there, and the load
// that follows reads that file or refuses it; a descriptor the look kept serves only
// a read of its own path and never outlives ForgetFileLook.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "childproc.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "support/testutil.h"

namespace {

int OpenDescriptors()
{
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    while (dirent* e = d ? readdir(d) : nullptr)
        n += e->d_name[0] != '.';
    if (d)
        closedir(d);
    return n;
}

class FileLookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPathNamespace::Get().Clear();
        tmp.WriteFile("a.lnk", "contents of a");
        tmp.WriteFile("b.lnk", "contents of b");
        root = tmp.MapAsDrive(L'L');
    }
    void TearDown() override
    {
        ForgetFileLook();
        CPathNamespace::Get().ResetToDefaults();
    }
    CTempDir tmp;
    std::wstring root;
};

// What stands under a name the listing showed as a regular file, when the run looks.
struct CSinceListing {
    const char* what;
    std::function<void(const std::string& host)> make;
    bool identity;       // the look tells an identity
    HRESULT load;        // what the load then gives
    const char* target;  // the file whose identity that is (relative), or null
};

TEST_F(FileLookTest, WhateverTheNameHoldsNowIsLookedAtWithoutBlocking)
{
    const std::vector<CSinceListing> cases = {
        {"the same file", [](const std::string&) {}, true, S_OK, "x.lnk"},
        {"a symbolic link to a file", [this](const std::string& h) { symlink(tmp.HostPath("a.lnk").c_str(), h.c_str()); },
         true, S_OK, "a.lnk"},
        {"a pipe", [](const std::string& h) { mkfifo(h.c_str(), 0666); }, true, HR_CANT_ACCESS_FILE, "x.lnk"},
        {"a symbolic link to a pipe",
         [this](const std::string& h) {
             mkfifo(tmp.HostPath("p").c_str(), 0666);
             symlink(tmp.HostPath("p").c_str(), h.c_str());
         },
         true, HR_CANT_ACCESS_FILE, "p"},
        {"a symbolic link to a device", [](const std::string& h) { symlink("/dev/zero", h.c_str()); }, true,
         HR_CANT_ACCESS_FILE, nullptr},
        {"nothing", [](const std::string&) {}, false, HR_FILE_NOT_FOUND, nullptr},
    };
    for (const CSinceListing& c : cases) {
        const std::string host = tmp.HostPath("x.lnk");
        unlink(host.c_str());
        unlink(tmp.HostPath("p").c_str());
        if (std::string(c.what) != "nothing")
            tmp.WriteFile("x.lnk", "listed file");
        if (std::string(c.what) != "the same file" && std::string(c.what) != "nothing") {
            unlink(host.c_str());
            c.make(host);
        }
        const CChildResult r = RunChild(
            [&] {
                CFileId id;
                const bool told = GetFileId(root + L"x.lnk", id, true);
                std::vector<std::uint8_t> data;
                const HRESULT hr = ReadWholeFile(root + L"x.lnk", data);
                struct stat st {};
                const bool same = !c.target || (stat(tmp.HostPath(c.target).c_str(), &st) == 0 &&
                                                id.dev == st.st_dev && id.ino == st.st_ino);
                return told == c.identity && hr == c.load && same ? 0 : 1;
            },
            false, std::chrono::seconds(2));
        EXPECT_TRUE(r.finished) << c.what << ": still waiting";
        EXPECT_EQ(r.status, 0) << c.what;
    }
}

// A device or pipe must not even be opened: opening has effects of its own (a pipe's
// writer is released, some devices act on an open).
TEST_F(FileLookTest, WhatASymbolicLinkPutThereLeadsToIsNeverOpened)
{
    ASSERT_EQ(0, mkfifo(tmp.HostPath("p").c_str(), 0666));
    ASSERT_EQ(0, symlink(tmp.HostPath("p").c_str(), tmp.HostPath("x.lnk").c_str()));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, tmp.HostPath("p").c_str(), IN_OPEN), 0);
    CFileId id;
    EXPECT_TRUE(GetFileId(root + L"x.lnk", id, true));
    std::vector<std::uint8_t> data;
    EXPECT_EQ(ReadWholeFile(root + L"x.lnk", data), HR_CANT_ACCESS_FILE);
    char events[4096];
    EXPECT_LT(read(watch, events, sizeof events), 0) << "the pipe was opened";
    close(watch);
}

TEST_F(FileLookTest, AKeptDescriptorServesOnlyAReadOfItsOwnPath)
{
    CFileId id;
    std::vector<std::uint8_t> data;
    // Another path: its own bytes.
    ASSERT_TRUE(GetFileId(root + L"a.lnk", id, true));
    ASSERT_EQ(ReadWholeFile(root + L"b.lnk", data), S_OK);
    EXPECT_EQ(std::string(data.begin(), data.end()), "contents of b");
    // A change after the look: the file opens for writing and takes the bytes.
    ASSERT_TRUE(GetFileId(root + L"a.lnk", id, true));
    {
        CWinFile file;
        ASSERT_EQ(file.Open(root + L"a.lnk", CWinFile::modeReadWrite | CWinFile::shareExclusive), S_OK);
        ASSERT_TRUE(file.Write("new", 3));
    }
    EXPECT_EQ(tmp.ReadFile("a.lnk"), (std::vector<std::uint8_t>{'n', 'e', 'w', 't', 'e', 'n', 't', 's', ' ', 'o', 'f',
                                                                 ' ', 'a'}));
    // Looks that no load takes leave no descriptor behind.
    const int before = OpenDescriptors();
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(GetFileId(root + (i % 2 ? L"a.lnk" : L"b.lnk"), id, true));
        if (i % 3 == 0)
            ForgetFileLook();
    }
    ForgetFileLook();
    EXPECT_EQ(OpenDescriptors(), before);
}

std::string ReadBack(const std::wstring& path)
{
    std::vector<std::uint8_t> data;
    if (ReadWholeFile(path, data) != S_OK)
        return "(unreadable)";
    return std::string(data.begin(), data.end());
}

// Within a run the files of a folder are opened relative to that folder, held open
// while the run stays in it.  A name the held folder has not (the folder was moved
// away and another put in its place) is found where its path leads now, and nothing
// is held once the run is over: a folder held open could not be unmounted.
TEST_F(FileLookTest, ARunOpensFilesThroughTheirFolderAndHoldsNothingAfterwards)
{
    tmp.MakeDir("one");
    tmp.MakeDir("two");
    tmp.WriteFile("one/a.lnk", "one a");
    tmp.WriteFile("two/a.lnk", "two a");
    const int before = OpenDescriptors();
    {
        const CFolderHoldScope run;
        CFileId id;
        for (const wchar_t* name : {L"one\\a.lnk", L"two\\a.lnk", L"one\\a.lnk", L"a.lnk"}) {
            ASSERT_TRUE(GetFileId(root + name, id, true)) << name;
            std::string expected = name[0] == L'o' ? "one a" : name[0] == L't' ? "two a" : "contents of a";
            EXPECT_EQ(ReadBack(root + name), expected) << name;
        }
        EXPECT_EQ(OpenDescriptors(), before + 1);  // the last folder, held
        ASSERT_TRUE(GetFileId(root + L"one\\a.lnk", id, true));
        ForgetFileLook();
        // "one" moves away; a new "one" holds a file the old one never had.
        ASSERT_EQ(0, rename(tmp.HostPath("one").c_str(), tmp.HostPath("old").c_str()));
        tmp.MakeDir("one");
        tmp.WriteFile("one/b.lnk", "new b");
        ASSERT_TRUE(GetFileId(root + L"one\\b.lnk", id, true));
        struct stat st {};
        ASSERT_EQ(0, stat(tmp.HostPath("one/b.lnk").c_str(), &st));
        EXPECT_EQ(id.ino, static_cast<std::uint64_t>(st.st_ino));
        EXPECT_EQ(ReadBack(root + L"one\\b.lnk"), "new b");
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

// The look's size is only where reading starts: a file that grew since is read whole.
TEST_F(FileLookTest, AFileThatGrewAfterTheLookIsReadWhole)
{
    const std::string tail(100000, 'x');
    CFileId id;
    ASSERT_TRUE(GetFileId(root + L"a.lnk", id, true));
    tmp.WriteFile("a.lnk", "contents of a" + tail);
    EXPECT_EQ(ReadBack(root + L"a.lnk"), "contents of a" + tail);
    ASSERT_TRUE(GetFileId(root + L"b.lnk", id, true));
    tmp.WriteFile("b.lnk", "");
    EXPECT_EQ(ReadBack(root + L"b.lnk"), "");
}

} // namespace
