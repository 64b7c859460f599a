// Pipes and devices named where a file is expected: every reader and writer refuses
// them at once with a status of its own, instead of waiting for a writer that never
// comes.  Each case runs in a child under a time limit, so a regression fails rather
// than hangs the suite.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "childproc.h"
#include "platform/shelllink/shelllink.h"
#include "platform/urlfile.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "support/testutil.h"

namespace {

// Pairs a label for failure messages with one opening call and the name of the pipe it is pointed
// at under the mapped drive; a case that names no pipe uses the one ending in .lnk.
struct CSpecialCase {
    const char* what;
    std::function<HRESULT(const std::wstring&)> open;
    const wchar_t* file = L"pipe.lnk";
};

TEST(SpecialFiles, EveryOpenRefusesAPipeWithinASecond)
{
    CTempDir dir;
    // Both names are FIFOs, and an ordinary open of a FIFO for reading blocks until a writer
    // appears, so a refusal has to come before any such open.
    ASSERT_EQ(0, mkfifo(dir.HostPath("pipe.lnk").c_str(), 0666));
    ASSERT_EQ(0, mkfifo(dir.HostPath("pipe.url").c_str(), 0666));
    const std::wstring root = dir.MapAsDrive(L'P');
    // Builds a CWinFile opener for one set of mode and share flags, so the four raw-file cases
    // differ only in those flags.
    auto open = [](unsigned flags) {
        return [flags](const std::wstring& path) {
            CWinFile file;
            return file.Open(path, flags);
        };
    };
    const std::vector<CSpecialCase> cases = {
        {"whole-file read", [](const std::wstring& p) { std::vector<std::uint8_t> d; return ReadWholeFile(p, d); }},
        {"raw read", open(CWinFile::modeRead)},
        {"raw read, locked", open(CWinFile::modeRead | CWinFile::shareExclusive)},
        {"raw read-write", open(CWinFile::modeReadWrite | CWinFile::shareExclusive)},
        {"link load", [](const std::wstring& p) { return CShellLink().Load(p, STGM_READ_); }},
        {"link load for a change", [](const std::wstring& p) { return CShellLink().Load(p, STGM_READWRITE_EXCLUSIVE_); }},
        {"link save", [](const std::wstring& p) { return CShellLink().Save(p, false); }},
        {"url load", [](const std::wstring& p) { return CUrlFile().Load(p, 0); }, L"pipe.url"},
        {"url load, locked", [](const std::wstring& p) { return CUrlFile().Load(p, STGM_PRIORITY_ | STGM_READWRITE_EXCLUSIVE_); }, L"pipe.url"},
        {"atomic write", [](const std::wstring& p) { return WriteFileAtomic(p, {'x'}); }},
    };
    // Each case runs in a child under a one-second limit. The child exits 0 only when the call
    // returns HR_CANT_ACCESS_FILE, so success or any other status fails the case, and a call that
    // blocks shows up as a child that never finished.
    for (const CSpecialCase& c : cases) {
        const CChildResult r = RunChild(
            [&] { return c.open(root + c.file) == HR_CANT_ACCESS_FILE ? 0 : 1; }, false,
            std::chrono::seconds(1));
        EXPECT_TRUE(r.finished) << c.what << ": still waiting after a second";
        EXPECT_EQ(r.status, 0) << c.what << ": not refused as a special file";
    }
    // lstat checks the directory entry itself, so a save or atomic write that had renamed a
    // regular file over the pipe would show here as a non-FIFO.
    struct stat st;
    ASSERT_EQ(0, lstat(dir.HostPath("pipe.lnk").c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";
    CPathNamespace::Get().UnmapDrive(L'P');
}

TEST(SpecialFiles, ADeviceIsNeitherReadNorReplaced)
{
    // With /dev mapped as D, D:\zero would give a reader bytes without end and D:\null would
    // swallow any write; both calls must refuse instead.
    CPathNamespace::Get().MapDrive(L'D', "/dev");
    std::vector<std::uint8_t> data;
    EXPECT_EQ(ReadWholeFile(L"D:\\zero", data), HR_CANT_ACCESS_FILE);
    EXPECT_EQ(WriteFileAtomic(L"D:\\null", {'x'}), HR_CANT_ACCESS_FILE);
    struct stat st;
    // /dev/null must still be a character device afterwards, so the atomic write did not put a
    // regular file in its place.
    ASSERT_EQ(0, stat("/dev/null", &st));
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    CPathNamespace::Get().UnmapDrive(L'D');
}

} // namespace
