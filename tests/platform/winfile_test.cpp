/*
 * Exercises the Windows-style file layer against a temporary folder mapped as drive T:. It covers
 * whole-file reads, atomic saves, CWinFile opens with share modes, deletion and temporary file
 * names. Paths are typed in any letter case and must reach the file as it is spelled on disk. Each
 * test starts from Links/A.lnk holding "old contents", and checks both the HRESULT and the host
 * file afterwards through CTempDir. The path namespace is a process-wide singleton, so SetUp
 * clears it and TearDown restores its defaults around every test.
 */
#include "platform/winfile.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "support/testutil.h"

namespace {

// Copies the characters byte for byte, so "new" gives {'n','e','w'} with no terminating zero, the
// form ReadWholeFile fills in.
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

class WinFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The namespace outlives each test; clearing it first keeps mappings made by other tests
        // from sending T: elsewhere.
        CPathNamespace::Get().Clear();
        tmp.WriteFile("Links/A.lnk", "old contents");
        tmp.MapAsDrive(L'T');
    }
    void TearDown() override { CPathNamespace::Get().ResetToDefaults(); }

    std::vector<std::string> Entries(const std::string& rel)
    {
        std::vector<std::string> out;
        DIR* d = opendir(tmp.HostPath(rel).c_str());
        // A failed opendir leaves d null, so a missing folder lists as empty. The filter skips "."
        // and ".." but keeps other dot names: ".x" passes because its second character is not the
        // terminator, so a hidden leftover temporary file would still show up.
        while (dirent* e = d ? readdir(d) : nullptr)
            if (e->d_name[0] != '.' || (e->d_name[1] != '\0' && std::string(e->d_name) != ".."))
                out.push_back(e->d_name);
        if (d)
            closedir(d);
        return out;
    }
    mode_t Mode(const std::string& rel)
    {
        struct stat st {};
        stat(tmp.HostPath(rel).c_str(), &st);
        // Keeps the permission, set-id and sticky bits and drops the file-type bits, so a file set
        // to 0640 compares as 0640u; a failed stat leaves st zeroed and gives 0.
        return st.st_mode & 07777;
    }

    CTempDir tmp;
};

TEST_F(WinFileTest, ReadWholeFileReportsWhatWindowsWould)
{
    std::vector<std::uint8_t> data;
    EXPECT_EQ(S_OK, ReadWholeFile(L"t:\\LINKS\\a.lnk", data));
    EXPECT_EQ(Bytes("old contents"), data);
    // The third argument caps the size: the file holds 12 bytes, more than 5, so the read fails
    // and leaves the output emptied rather than partly filled.
    EXPECT_EQ(HR_INVALID_DATA, ReadWholeFile(L"T:\\Links\\A.lnk", data, 5));
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(HR_FILE_NOT_FOUND, ReadWholeFile(L"T:\\Links\\B.lnk", data));
    EXPECT_EQ(HR_PATH_NOT_FOUND, ReadWholeFile(L"T:\\Nowhere\\B.lnk", data));
    // Reading a folder is refused as access denied, not reported as a missing file.
    EXPECT_EQ(E_ACCESSDENIED, ReadWholeFile(L"T:\\Links", data));
    tmp.WriteFile("empty", "");
    EXPECT_EQ(S_OK, ReadWholeFile(L"T:\\empty", data));
    EXPECT_TRUE(data.empty());
}

TEST_F(WinFileTest, AtomicWriteReplacesTheFileUnderItsOwnNameAndMode)
{
    chmod(tmp.HostPath("Links/A.lnk").c_str(), 0640);
    // The name is typed in another case; the listing below checks that no second spelling was
    // created beside the original.
    EXPECT_EQ(S_OK, WriteFileAtomic(L"T:\\links\\a.LNK", Bytes("new")));
    EXPECT_EQ(Bytes("new"), tmp.ReadFile("Links/A.lnk"));
    EXPECT_EQ(0640u, Mode("Links/A.lnk"));
    EXPECT_EQ(std::vector<std::string>{"A.lnk"}, Entries("Links"));  // no temp file, no second spelling

    EXPECT_EQ(S_OK, WriteFileAtomic(L"T:\\Links\\New.lnk", Bytes("fresh")));
    std::vector<std::uint8_t> data;
    // The new name resolves straight after the save, so the namespace's view of Links must already
    // include it.
    EXPECT_EQ(S_OK, ReadWholeFile(L"T:\\LINKS\\NEW.LNK", data));  // visible at once
    EXPECT_EQ(Bytes("fresh"), data);
    EXPECT_EQ(HR_PATH_NOT_FOUND, WriteFileAtomic(L"T:\\Nowhere\\x.lnk", Bytes("x")));
    EXPECT_EQ(E_ACCESSDENIED, WriteFileAtomic(L"T:\\Links", Bytes("x")));
}

TEST_F(WinFileTest, AtomicWriteThroughASymlinkKeepsTheLink)
{
    // The link target is relative, so it resolves beside the link to Links/A.lnk.
    ASSERT_EQ(0, symlink("A.lnk", tmp.HostPath("Links/alias.lnk").c_str()));
    EXPECT_EQ(S_OK, WriteFileAtomic(L"T:\\Links\\alias.lnk", Bytes("via link")));
    struct stat st;
    // lstat examines the link itself: the save must write through to A.lnk rather than replace
    // alias.lnk with a plain file.
    ASSERT_EQ(0, lstat(tmp.HostPath("Links/alias.lnk").c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Bytes("via link"), tmp.ReadFile("Links/A.lnk"));
}

TEST_F(WinFileTest, FailedWritesLeaveTheOldFileAndNoTempFile)
{
    chmod(tmp.HostPath("Links/A.lnk").c_str(), 0444);
    EXPECT_EQ(E_ACCESSDENIED, WriteFileAtomic(L"T:\\Links\\A.lnk", Bytes("new")));
    EXPECT_EQ(Bytes("old contents"), tmp.ReadFile("Links/A.lnk"));
    // Write permission is restored so that the next failure comes from the size limit alone.
    chmod(tmp.HostPath("Links/A.lnk").c_str(), 0644);

    // A write that fails half-way (the file-size limit stands in for a full disk).
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of killing the test
    // process.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // A 4-byte cap lets the 100-byte save begin and then fail part-way.
    small.rlim_cur = 4;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    HRESULT hr = WriteFileAtomic(L"T:\\Links\\A.lnk", Bytes(std::string(100, 'n')));
    // The limit and the handler are restored before any check, so a failed expectation cannot
    // leave the test runner constrained.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(Bytes("old contents"), tmp.ReadFile("Links/A.lnk"));
    EXPECT_EQ(std::vector<std::string>{"A.lnk"}, Entries("Links"));
}

TEST_F(WinFileTest, ExclusiveOpensShutOutOtherExclusiveOpens)
{
    CWinFile holder;
    ASSERT_EQ(S_OK, holder.Open(L"T:\\Links\\A.lnk", CWinFile::modeReadWrite | CWinFile::shareExclusive));

    CWinFile other;
    // The second caller asks only to read, yet the exclusive holder still refuses it, and the
    // object stays closed.
    EXPECT_EQ(HR_SHARING_VIOLATION, other.Open(L"T:\\Links\\A.lnk", CWinFile::modeRead | CWinFile::shareExclusive));
    EXPECT_FALSE(other.IsOpen());
    // Creating over a locked file fails without emptying it.
    EXPECT_EQ(HR_SHARING_VIOLATION,
              other.Open(L"T:\\Links\\A.lnk", CWinFile::modeCreate | CWinFile::modeWrite | CWinFile::shareExclusive));
    // The create mode would truncate, so the file must be checked for sharing before it is
    // emptied.
    EXPECT_EQ(Bytes("old contents"), tmp.ReadFile("Links/A.lnk"));

    holder.Close();
    EXPECT_EQ(S_OK, other.Open(L"T:\\Links\\A.lnk", CWinFile::modeRead | CWinFile::shareExclusive));
}

TEST_F(WinFileTest, OpenModesReadWriteSeekAndTruncate)
{
    CWinFile f;
    EXPECT_EQ(HR_FILE_NOT_FOUND, f.Open(L"T:\\Links\\none", CWinFile::modeRead));
    EXPECT_EQ(HR_FILE_NOT_FOUND, f.LastError());
    EXPECT_EQ(E_ACCESSDENIED, f.Open(L"T:\\Links", CWinFile::modeRead));

    ASSERT_EQ(S_OK, f.Open(L"t:\\links\\A.LNK", CWinFile::modeReadWrite | CWinFile::typeBinary));
    // Path reports the spelling passed to Open, not the one on disk.
    EXPECT_EQ(L"t:\\links\\A.LNK", f.Path());
    // Offset 4 is the 'c' of "contents"; writing one byte there gives "old Contents".
    ASSERT_TRUE(f.Seek(4));
    ASSERT_TRUE(f.Write("C", 1));
    char buf[32] = {};
    ASSERT_TRUE(f.Seek(0));
    // Read returns the count actually read, 12, not the 32-byte buffer size, and at the end of the
    // file it returns 0.
    EXPECT_EQ(12, f.Read(buf, sizeof buf));
    EXPECT_EQ(std::string("old Contents"), std::string(buf, 12));
    ASSERT_TRUE(f.SeekToEnd());
    EXPECT_EQ(0, f.Read(buf, sizeof buf));
    f.Close();

    // modeNoTruncate keeps the existing bytes; without it, as just below, modeCreate empties the
    // file.
    ASSERT_EQ(S_OK, f.Open(L"T:\\Links\\A.lnk", CWinFile::modeCreate | CWinFile::modeNoTruncate | CWinFile::modeWrite));
    f.Close();
    EXPECT_EQ(Bytes("old Contents"), tmp.ReadFile("Links/A.lnk"));
    ASSERT_EQ(S_OK, f.Open(L"T:\\Links\\A.lnk", CWinFile::modeCreate | CWinFile::modeWrite));
    f.Close();
    EXPECT_TRUE(tmp.ReadFile("Links/A.lnk").empty());

    ASSERT_EQ(S_OK, f.Open(L"T:\\Links\\Made.txt", CWinFile::modeCreate | CWinFile::modeWrite));
    f.Close();
    std::string host;
    // The created file is found in another case straight away.
    EXPECT_TRUE(CPathNamespace::Get().Resolve(L"T:\\LINKS\\MADE.TXT", host));
}

TEST_F(WinFileTest, DeleteRemovesFilesOnly)
{
    tmp.WriteFile("Links/ro.lnk", "r");
    chmod(tmp.HostPath("Links/ro.lnk").c_str(), 0444);
    // A folder, a file without write permission and a missing file are all refused; only the
    // writable file, named in another case, is deleted.
    EXPECT_FALSE(DeleteWinFile(L"T:\\Links"));
    EXPECT_FALSE(DeleteWinFile(L"T:\\Links\\ro.lnk"));
    EXPECT_FALSE(DeleteWinFile(L"T:\\Links\\none.lnk"));
    EXPECT_TRUE(DeleteWinFile(L"T:\\LINKS\\a.lnk"));
    EXPECT_FALSE(tmp.Exists("Links/A.lnk"));
    std::string host;
    // After the deletion the name no longer resolves, so no stale listing entry survives.
    EXPECT_FALSE(CPathNamespace::Get().Resolve(L"T:\\Links\\A.lnk", host));
}

TEST_F(WinFileTest, TempFilesCarryThePrefixAndAreWindowsPaths)
{
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    const char* oldTmp = std::getenv("TMPDIR");
    std::string saved = oldTmp ? oldTmp : "";
    setenv("TMPDIR", tmp.HostPath("Links").c_str(), 1);
    std::wstring name = CreateTempFileName(L"CLP");
    std::wstring second = CreateTempFileName(L"CLP");
    // TMPDIR is restored before the assertions, so a failing ASSERT cannot leave it changed for
    // later tests.
    if (oldTmp)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");

    ASSERT_EQ(0u, name.find(L"T:\\Links\\CLP")) << testing::PrintToString(name);
    std::string host;
    ASSERT_TRUE(CPathNamespace::Get().Resolve(name, host));
    // Strips the temporary root and its slash to get a path relative to CTempDir; the file must
    // already exist and be empty.
    EXPECT_TRUE(tmp.ReadFile(host.substr(tmp.Host().size() + 1)).empty());
    EXPECT_NE(name, second);
}

} // namespace

// What a save keeps of the file it replaces: its inode when nothing changes, its
// other names (hard links), its mode and its extended attributes.
TEST_F(WinFileTest, SavesKeepTheFilesIdentity)
{
    auto statOf = [&](const std::string& rel) {
        struct stat st {};
        EXPECT_EQ(0, stat(tmp.HostPath(rel).c_str(), &st)) << rel;
        return st;
    };
    // Unchanged bytes: nothing is written, not even the times.
    const struct stat before = statOf("Links/A.lnk");
    // 20 ms pass before the save, so any rewrite would show a later modification time.
    usleep(20000);
    ASSERT_EQ(S_OK, WriteFileAtomic(L"T:\\Links\\A.lnk", Bytes("old contents")));
    const struct stat same = statOf("Links/A.lnk");
    EXPECT_EQ(before.st_ino, same.st_ino);
    // Both fields are compared, because a rewrite within the same second differs only in
    // nanoseconds.
    EXPECT_EQ(before.st_mtim.tv_nsec, same.st_mtim.tv_nsec);
    EXPECT_EQ(before.st_mtim.tv_sec, same.st_mtim.tv_sec);

    // A second name: both see the change, still one inode; shorter and longer.
    ASSERT_EQ(0, link(tmp.HostPath("Links/A.lnk").c_str(), tmp.HostPath("Links/Twin.lnk").c_str()));
    // One text is shorter and one longer than the current contents, so a write in place must both
    // shrink and grow the file.
    for (const std::string text : {"new", "a good deal longer than before"}) {
        ASSERT_EQ(S_OK, WriteFileAtomic(L"T:\\Links\\A.lnk", Bytes(text)));
        EXPECT_EQ(Bytes(text), tmp.ReadFile("Links/Twin.lnk"));
        // One inode for both names means the save wrote into the file itself; a rename would have
        // split the two names.
        EXPECT_EQ(statOf("Links/A.lnk").st_ino, statOf("Links/Twin.lnk").st_ino);
    }

    // One name: replaced, keeping mode and attributes.
    tmp.WriteFile("Links/B.lnk", "b");
    const std::string b = tmp.HostPath("Links/B.lnk");
    ASSERT_EQ(0, chmod(b.c_str(), 0640));
    // The file system may not support extended attributes, so the attribute check runs only if
    // setting one worked.
    const bool xattrs = setxattr(b.c_str(), "user.origin", "mine", 4, 0) == 0;
    ASSERT_EQ(S_OK, WriteFileAtomic(L"T:\\Links\\B.lnk", Bytes("b2")));
    EXPECT_EQ(Bytes("b2"), tmp.ReadFile("Links/B.lnk"));
    EXPECT_EQ(0640u, Mode("Links/B.lnk"));
    if (xattrs) {
        char value[16] = {};
        EXPECT_EQ(4, getxattr(b.c_str(), "user.origin", value, sizeof value));
        EXPECT_STREQ("mine", value);
    }
    // No temporary file is left beside them.
    std::vector<std::string> names = Entries("Links");
    // readdir gives names in no set order, so they are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"A.lnk", "B.lnk", "Twin.lnk"}), names);
}

// The longest name the file system takes can still be saved: the temporary file's
// name does not grow with it.
TEST_F(WinFileTest, ANameAtTheFileSystemsLimitIsSaved)
{
    // 251 characters plus ".lnk" make 255 bytes, the usual single-name limit of Linux file
    // systems, which leaves no room for a longer temporary name.
    const std::string name = std::string(251, 'n') + ".lnk";
    tmp.WriteFile("Links/" + name, "old");
    ASSERT_EQ(S_OK, WriteFileAtomic(L"T:\\Links\\" + Utf8ToWide(name), Bytes("new")));
    EXPECT_EQ(Bytes("new"), tmp.ReadFile("Links/" + name));
}

// A save made under the lock of its own load goes through; any other writer waits for
// that lock and, past a few seconds, gives up with a sharing violation, leaving the
// file as it was.
TEST_F(WinFileTest, ALoadsLockStandsForTheSavesLock)
{
    CWinFile held;
    ASSERT_EQ(S_OK, OpenForUpdate(held, L"T:\\Links\\A.lnk"));
    EXPECT_EQ(HR_SHARING_VIOLATION, WriteFileAtomic(L"T:\\Links\\A.lnk", Bytes("other")));
    EXPECT_EQ(Bytes("old contents"), tmp.ReadFile("Links/A.lnk"));
    // Passing the held file lets the save use that lock instead of waiting for it.
    ASSERT_EQ(S_OK, WriteFileAtomic(L"T:\\Links\\A.lnk", Bytes("mine"), &held));
    EXPECT_EQ(Bytes("mine"), tmp.ReadFile("Links/A.lnk"));
    // The lock is of a file that is no longer there: the save is refused.
    EXPECT_EQ(HR_FILE_REPLACED, WriteFileAtomic(L"T:\\Links\\A.lnk", Bytes("late"), &held));
    held.Close();
    // A POSIX record lock (as Samba takes), of any process, is honoured as well.
    const int fd = open(tmp.HostPath("Links/A.lnk").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // lockf with length 0 locks from the current offset, here the start, to the end of the file.
    ASSERT_EQ(0, lockf(fd, F_LOCK, 0));
    CWinFile other;
    EXPECT_EQ(HR_SHARING_VIOLATION, other.Open(L"T:\\Links\\A.lnk", CWinFile::modeRead | CWinFile::shareExclusive));
    // Closing the descriptor drops the record lock, so the same open then succeeds.
    close(fd);
    EXPECT_EQ(S_OK, other.Open(L"T:\\Links\\A.lnk", CWinFile::modeRead | CWinFile::shareExclusive));
}
