// Links on disk: load and save statuses, sharing, atomic saves, resolving a moved
// target, and where the icon comes from.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/findfile.h"
#include "platform/shelllink/idlist.h"
#include "platform/shelllink/linkfile.h"
#include "platform/shelllink/linkinfo.h"
#include "platform/shelllink/shelllink.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "support/childproc.h"
#include "support/testutil.h"

namespace {

// Each test gets a fresh temporary folder mapped as drive T:, holding an empty Links folder and a
// 300-byte Apps\tool.exe. The namespace is cleared before mapping and restored afterwards, so
// drive mappings never carry between tests.
class ShellLinkFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing first keeps drives mapped elsewhere out; the cases that expect Q: to be
        // unmapped depend on this.
        CPathNamespace::Get().Clear();
        tmp.MakeDir("Links");
        tmp.WriteFile("Apps/tool.exe", std::string(300, 'x'));
        tmp.MapAsDrive(L'T');
    }
    void TearDown() override { CPathNamespace::Get().ResetToDefaults(); }

    // Writes a link to `target` at T:\Links\<name> and returns its bytes.
    std::vector<std::uint8_t> MakeLink(const std::string& name, const std::wstring& target)
    {
        CShellLink link;
        EXPECT_EQ(S_OK, link.SetPath(target));
        link.SetDescription(L"made for " + target);
        // The bytes are read back through the host path, so callers see exactly what Save wrote.
        EXPECT_EQ(S_OK, link.Save(L"T:\\Links\\" + Utf8ToWide(name), true));
        return tmp.ReadFile("Links/" + name);
    }
    std::wstring TargetOf(const std::string& name)
    {
        CShellLink link;
        // The link is loaded read-only and its UNC-priority path returned.
        EXPECT_EQ(S_OK, link.Load(L"T:\\Links\\" + Utf8ToWide(name), STGM_READ_));
        std::wstring path;
        link.GetPath(path, SLGP_UNCPRIORITY_);
        return path;
    }

    // Root can read files whose mode bits deny it, so permission cases need another user.
    static bool IsRoot() { return geteuid() == 0; }

    CTempDir tmp;
};

// Each expected status must hold in both the read and the exclusive read/write mode.
TEST_F(ShellLinkFile, LoadStatuses)
{
    MakeLink("good.lnk", L"T:\\Apps\\tool.exe");
    tmp.WriteFile("Links/text.lnk", "this is not a shell link at all");
    tmp.WriteFile("Links/empty.lnk", "");
    tmp.MakeDir("Links/folder.lnk");
    struct {
        const wchar_t* path;
        HRESULT expected;
    } cases[] = {
        {L"T:\\Links\\good.lnk", S_OK},
        {L"t:\\LINKS\\GOOD.LNK", S_OK},
        {L"T:\\Links\\missing.lnk", HR_FILE_NOT_FOUND},
        {L"T:\\Links\\text.lnk", E_FAIL},
        {L"T:\\Links\\empty.lnk", E_FAIL},
    };
    for (std::uint32_t mode : {STGM_READ_, STGM_READWRITE_EXCLUSIVE_}) {
        for (const auto& c : cases) {
            CShellLink link;
            EXPECT_EQ(c.expected, link.Load(c.path, mode)) << WideToUtf8(c.path) << " mode " << mode;
        }
        CShellLink link;
        // A folder named like a link, or a path on an unmapped drive, must fail, though no
        // particular code is required.
        EXPECT_TRUE(FAILED(link.Load(L"T:\\Links\\folder.lnk", mode)));
        EXPECT_TRUE(FAILED(link.Load(L"Q:\\Links\\good.lnk", mode)));  // unmapped drive
    }
}

TEST_F(ShellLinkFile, NoPermissionIsAccessDenied)
{
    MakeLink("locked.lnk", L"T:\\Apps\\tool.exe");
    const std::string file = tmp.HostPath("Links/locked.lnk");
    if (IsRoot()) {
        // Root reads everything, so the case runs as a user who owns the file and may
        // enter its folders: a refusal then comes from the file's own bits alone.
        ASSERT_EQ(0, chown(file.c_str(), kUnprivilegedId, kUnprivilegedId));
        ASSERT_EQ(0, chmod(tmp.Host().c_str(), 0755));
        ASSERT_EQ(0, chmod(tmp.HostPath("Links").c_str(), 0755));
    }
    // RunAsUser runs the lambda as kUnprivilegedId. Its ASSERT/EXPECT outcome comes back as the
    // result, and CannotDrop means the switch itself was impossible.
    const EAsUser result = RunAsUser([&] {
        // The mode change happens inside the lambda so it is made as the file's owner.
        ASSERT_EQ(0, chmod(file.c_str(), 0));
        CShellLink link;
        EXPECT_EQ(E_ACCESSDENIED, link.Load(L"T:\\Links\\locked.lnk", STGM_READ_));
        // Read-only: readable, but not for read/write.
        ASSERT_EQ(0, chmod(file.c_str(), 0444));
        EXPECT_EQ(S_OK, link.Load(L"T:\\Links\\locked.lnk", STGM_READ_));
        EXPECT_EQ(E_ACCESSDENIED, link.Load(L"T:\\Links\\locked.lnk", STGM_READWRITE_EXCLUSIVE_));
    });
    if (result == EAsUser::CannotDrop)
        GTEST_SKIP() << "running as root and unable to become user " << kUnprivilegedId;
    EXPECT_EQ(EAsUser::Passed, result) << "the case failed as user " << kUnprivilegedId;
}

TEST_F(ShellLinkFile, ExclusiveLoadMeetsSomeoneElsesLock)
{
    MakeLink("shared.lnk", L"T:\\Apps\\tool.exe");
    {
        // Another handle holds the file exclusively, so an exclusive load must report a sharing
        // violation rather than success or a generic failure.
        CWinFile other;
        ASSERT_EQ(S_OK, other.Open(L"T:\\Links\\shared.lnk", CWinFile::modeReadWrite | CWinFile::shareExclusive));
        CShellLink link;
        EXPECT_EQ(HR_SHARING_VIOLATION, link.Load(L"T:\\Links\\shared.lnk", STGM_READWRITE_EXCLUSIVE_));
    }
    // Our own lock lasts from the load to the save (or the release), and a save
    // under it goes through.
    const unsigned exclusive = CWinFile::modeReadWrite | CWinFile::shareExclusive;
    CShellLink link;
    // An exclusive load keeps the file locked: the next exclusive open is refused until the save.
    ASSERT_EQ(S_OK, link.Load(L"T:\\Links\\shared.lnk", STGM_READWRITE_EXCLUSIVE_));
    CWinFile after;
    EXPECT_EQ(HR_SHARING_VIOLATION, after.Open(L"T:\\Links\\shared.lnk", exclusive));
    ASSERT_EQ(S_OK, link.SetArguments(L"--changed"));
    // An empty path saves back to the loaded file, and that save also drops the lock, as the
    // reopen below shows.
    ASSERT_EQ(S_OK, link.Save(L"", false));
    EXPECT_EQ(S_OK, after.Open(L"T:\\Links\\shared.lnk", exclusive));
    after.Close();
    // STGM_READ_EXCLUSIVE_ takes a lock too, which only ReleaseLock gives up here.
    ASSERT_EQ(S_OK, link.Load(L"T:\\Links\\shared.lnk", STGM_READ_EXCLUSIVE_));
    link.ReleaseLock();
    EXPECT_EQ(S_OK, after.Open(L"T:\\Links\\shared.lnk", exclusive));
}

TEST_F(ShellLinkFile, SaveWritesWhereItIsToldAndKeepsTheOldFileOnFailure)
{
    const std::vector<std::uint8_t> original = MakeLink("a.lnk", L"T:\\Apps\\tool.exe");
    CShellLink link;
    ASSERT_EQ(S_OK, link.Load(L"T:\\Links\\a.lnk", STGM_READWRITE_EXCLUSIVE_));
    // Saving an unchanged link reproduces the original bytes exactly.
    EXPECT_EQ(S_OK, link.Save(L"", true));
    EXPECT_EQ(original, tmp.ReadFile("Links/a.lnk"));

    link.SetArguments(L"--copy");
    ASSERT_EQ(S_OK, link.Save(L"T:\\Links\\b.lnk", false));
    EXPECT_EQ(original, tmp.ReadFile("Links/a.lnk"));
    EXPECT_NE(original, tmp.ReadFile("Links/b.lnk"));
    // Not remembered: the link still belongs to a.lnk.
    ASSERT_EQ(S_OK, link.Save(L"", true));
    EXPECT_EQ(tmp.ReadFile("Links/b.lnk"), tmp.ReadFile("Links/a.lnk"));

    // A refused value makes the save fail and leaves the file as it was.
    const std::vector<std::uint8_t> before = tmp.ReadFile("Links/a.lnk");
    // SetPath refuses a relative path. The following save returns that same error and writes
    // nothing.
    EXPECT_EQ(E_INVALIDARG, link.SetPath(L"relative\\tool.exe"));
    EXPECT_EQ(E_INVALIDARG, link.Save(L"", true));
    EXPECT_EQ(before, tmp.ReadFile("Links/a.lnk"));

    // A write that fails half-way (here: the file-size limit) leaves the old file.
    CShellLink writable;
    ASSERT_EQ(S_OK, writable.Load(L"T:\\Links\\a.lnk", STGM_READ_));
    writable.SetDescription(L"changed");
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    // SIGXFSZ is ignored so that exceeding the limit makes the write fail instead of killing the
    // test process.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // A 16-byte limit is far smaller than the link, so the write stops part-way.
    small.rlim_cur = 16;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    HRESULT hr = writable.Save(L"", true);
    // The limit and handler are restored before any file is read back.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(FAILED(hr));
    // The old file must be intact after the failed save.
    EXPECT_EQ(before, tmp.ReadFile("Links/a.lnk"));
}

TEST_F(ShellLinkFile, SaveWithoutAPathFails)
{
    CShellLink link;
    link.SetPath(L"T:\\Apps\\tool.exe");
    // A link that was never loaded has no file to save to when the path is empty.
    EXPECT_EQ(E_INVALIDARG, link.Save(L"", true));
}

TEST_F(ShellLinkFile, ResolveKeepsAnExistingTarget)
{
    const std::vector<std::uint8_t> bytes = MakeLink("ok.lnk", L"T:\\Apps\\tool.exe");
    CShellLink link;
    ASSERT_EQ(S_OK, link.Load(L"T:\\Links\\ok.lnk", STGM_READ_));
    EXPECT_EQ(S_OK, link.Resolve(SLR_ANY_MATCH_ | SLR_NO_UI_));
    // Resolving a target that still exists changes nothing: the saved bytes match the original.
    EXPECT_EQ(bytes, link.SaveToBytes());
}

TEST_F(ShellLinkFile, ResolveFindsAMovedTargetNearItsOldPlace)
{
    tmp.WriteFile("Projects/alpha/notes.txt", "first version of the notes");
    MakeLink("notes.lnk", L"T:\\Projects\\alpha\\notes.txt");
    // Moved into a sibling folder; a same-named file of another size lies elsewhere.
    tmp.MakeDir("Projects/archive/2024");
    // The file moves into a sibling subtree; beta's one-byte notes.txt is a same-named decoy of
    // another size.
    std::filesystem::rename(tmp.HostPath("Projects/alpha/notes.txt"), tmp.HostPath("Projects/archive/2024/notes.txt"));
    tmp.WriteFile("Projects/beta/notes.txt", "x");
    std::filesystem::remove_all(tmp.HostPath("Projects/alpha"));
    // The namespace is told the host files changed behind it.
    CPathNamespace::Get().InvalidateCache();

    CShellLink link;
    ASSERT_EQ(S_OK, link.Load(L"T:\\Links\\notes.lnk", STGM_READ_));
    ASSERT_EQ(S_OK, link.Resolve(SLR_ANY_MATCH_));
    std::wstring path;
    link.GetPath(path, SLGP_UNCPRIORITY_);
    EXPECT_EQ(L"T:\\Projects\\archive\\2024\\notes.txt", path);
    // As SetPath would have left it: every structure names the new place.
    CLinkDetails d = link.Details();
    EXPECT_EQ(path, d.localPath);
    EXPECT_EQ(path, d.idListPath);
}

TEST_F(ShellLinkFile, ResolveTriesTheLinksOtherRecordsFirst)
{
    // LinkInfo names a vanished place; the ID list still names where the file is.
    tmp.WriteFile("Moved/data.csv", "1,2,3");
    // The link is built by hand so LinkInfo and the ID list can disagree.
    CLinkFile f = CLinkFile::NewLink();
    ASSERT_TRUE(BuildIdList(L"T:\\Moved\\data.csv", nullptr, f.idList));
    CLinkInfoData info;
    info.flags = linkinfoflags::VolumeIDAndLocalBasePath;
    info.localBasePath = L"T:\\Gone\\data.csv";
    f.linkInfo = BuildLinkInfo(info);
    f.header.linkFlags |= linkflags::HasLinkTargetIDList | linkflags::HasLinkInfo;
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(S_OK, f.Serialize(bytes));

    CShellLink link;
    ASSERT_EQ(S_OK, link.LoadFromBytes(bytes.data(), bytes.size()));
    ASSERT_EQ(S_OK, link.Resolve(SLR_ANY_MATCH_));
    std::wstring path;
    link.GetPath(path, 0);
    EXPECT_EQ(L"T:\\Moved\\data.csv", path);
    // LinkInfo's local path is rewritten to the place the ID list led to.
    EXPECT_EQ(path, link.Details().localPath);
}

TEST_F(ShellLinkFile, ResolveFollowsTheRelativePathWhenLinkAndTargetMovedTogether)
{
    tmp.WriteFile("Kit/bin/run.exe", "MZ");
    // A link inside the kit, with a relative path to its program.
    CLinkFile f = CLinkFile::NewLink();
    // The relative path is taken from the link's own folder, T:\Kit, while LinkInfo still names
    // OldKit.
    f.SetString(LS_RELATIVE_PATH, L".\\bin\\run.exe");
    CLinkInfoData info;
    info.flags = linkinfoflags::VolumeIDAndLocalBasePath;
    info.localBasePath = L"T:\\OldKit\\bin\\run.exe";
    f.linkInfo = BuildLinkInfo(info);
    f.header.linkFlags |= linkflags::HasLinkInfo;
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(S_OK, f.Serialize(bytes));
    tmp.WriteFile("Kit/run.lnk", bytes);

    CShellLink link;
    ASSERT_EQ(S_OK, link.Load(L"T:\\Kit\\run.lnk", STGM_READ_));
    ASSERT_EQ(S_OK, link.Resolve(SLR_ANY_MATCH_));
    std::wstring path;
    link.GetPath(path, 0);
    EXPECT_EQ(L"T:\\Kit\\bin\\run.exe", path);
    // The relative path itself is kept unchanged after resolving.
    EXPECT_EQ(L".\\bin\\run.exe", link.Details().relativePath);
}

TEST_F(ShellLinkFile, ResolvePrefersTheRecordedSizeAndTime)
{
    tmp.WriteFile("Docs/plan.doc", std::string(4096, 'p'));
    MakeLink("plan.lnk", L"T:\\Docs\\plan.doc");
    // Two files of that name below the nearest existing folder; the deeper one is the moved file.
    tmp.WriteFile("Docs/a/plan.doc", "a different document");
    tmp.MakeDir("Docs/b/c");
    std::filesystem::rename(tmp.HostPath("Docs/plan.doc"), tmp.HostPath("Docs/b/c/plan.doc"));
    CPathNamespace::Get().InvalidateCache();

    CShellLink link;
    ASSERT_EQ(S_OK, link.Load(L"T:\\Links\\plan.lnk", STGM_READ_));
    ASSERT_EQ(S_OK, link.Resolve(SLR_ANY_MATCH_));
    std::wstring path;
    link.GetPath(path, 0);
    EXPECT_EQ(L"T:\\Docs\\b\\c\\plan.doc", path);
}

TEST_F(ShellLinkFile, ResolveGivesUpWhenNothingIsFound)
{
    tmp.WriteFile("Old/report.pdf", "pdf");
    const std::vector<std::uint8_t> bytes = MakeLink("report.lnk", L"T:\\Old\\report.pdf");
    // Gone, and a copy only deeper than the search goes.
    std::filesystem::remove(tmp.HostPath("Old/report.pdf"));
    // The copy lies four folders below Old, which the search does not reach.
    tmp.WriteFile("Old/1/2/3/4/report.pdf", "pdf");
    CPathNamespace::Get().InvalidateCache();

    CShellLink link;
    ASSERT_EQ(S_OK, link.Load(L"T:\\Links\\report.lnk", STGM_READ_));
    EXPECT_TRUE(FAILED(link.Resolve(SLR_ANY_MATCH_)));
    // A failed resolve leaves the link byte-identical.
    EXPECT_EQ(bytes, link.SaveToBytes());

    // A target on a drive that is not there at all.
    CShellLink lost;
    // SetPath accepts a drive that is not mapped; only Resolve fails on it.
    ASSERT_EQ(S_OK, lost.SetPath(L"Q:\\nowhere\\x.txt"));
    EXPECT_TRUE(FAILED(lost.Resolve(SLR_ANY_MATCH_)));
}

TEST_F(ShellLinkFile, IconLocationForExtraction)
{
    struct {
        const char* what;
        std::wstring target;
        std::wstring icon;
        int index;
        HRESULT expected;
        std::wstring location;
        int expectedIndex;
    } cases[] = {
        {"explicit icon", L"T:\\Apps\\tool.exe", L"T:\\Apps\\icons.dll", 4, S_OK, L"T:\\Apps\\icons.dll", 4},
        {"program target", L"T:\\Apps\\tool.exe", L"", 0, S_OK, L"T:\\Apps\\tool.exe", 0},
        {"upper-case extension", L"T:\\Apps\\SETUP.CPL", L"", 0, S_OK, L"T:\\Apps\\SETUP.CPL", 0},
        {"document target", L"T:\\Apps\\readme.txt", L"", 0, S_FALSE, L"", 0},
        {"folder target", L"T:\\Apps", L"", 0, S_FALSE, L"", 0},
    };
    // Programs, including a .CPL in upper case, serve as their own icon source. Documents and
    // folders return S_FALSE with an empty location and index 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CShellLink link;
        ASSERT_EQ(S_OK, link.SetPath(c.target));
        link.SetIconLocation(c.icon, c.index);
        // The outputs are preset so each case shows they are overwritten, even on S_FALSE.
        std::wstring location = L"stale";
        int index = -7;
        EXPECT_EQ(c.expected, link.GetIconLocationForExtract(GIL_OPENICON_, location, index));
        EXPECT_EQ(c.location, location);
        EXPECT_EQ(c.expectedIndex, index);
    }
    // A folder whose name looks like a program is still a folder.
    tmp.MakeDir("Apps/odd.exe");
    CShellLink folder;
    ASSERT_EQ(S_OK, folder.SetPath(L"T:\\Apps\\odd.exe"));
    std::wstring location;
    int index = 0;
    EXPECT_EQ(S_FALSE, folder.GetIconLocationForExtract(GIL_OPENICON_, location, index));
    // No target at all.
    CShellLink empty;
    EXPECT_EQ(S_FALSE, empty.GetIconLocationForExtract(GIL_OPENICON_, location, index));
}

}  // namespace
