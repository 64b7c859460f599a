// The SMB provider against a private Samba server: shares listed as Windows lists
// them, folders walked and files read and saved through the file layer, a file held
// open by another client left alone, refused and vanished servers answered at once.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "platform/findfile.h"
#include "platform/netfiles.h"
#include "platform/pathexists.h"
#include "platform/smb/smbsession.h"
#include "platform/smb/smbsettings.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "platform/writejournal.h"
#include "support/sambafixture.h"
#include "support/sambaserver.h"
#include "support/testutil.h"

namespace fs = std::filesystem;

namespace {

// Points the provider at a port with a time limit, with no credentials, afresh.
void UseServer(int port, int timeoutMs = 4000, const CSmbCredentials& creds = {})
{
    // Replaces all the settings, drops the session's connections and cached logins, and starts a
    // new run. Nothing from an earlier test or server remains.
    CSmbSettings settings;
    settings.port = port;
    settings.timeoutMs = timeoutMs;
    SetSmbSettings(settings);
    CSmbSession::Get().Reset();
    CSmbSession::Get().SetDefaultCredentials(creds);
    NetFiles()->NewRun();
}

// Collects the names First and Next return into a set, so order does not matter and duplicates
// merge. The set is empty when First fails.
std::set<std::wstring> Listed(const std::wstring& pattern)
{
    std::set<std::wstring> names;
    CFindFile finder;
    CFindData data;
    for (bool more = finder.First(pattern, data); more; more = finder.Next(data))
        names.insert(data.name);
    return names;
}

class SmbProvider : public CSambaSuite {
protected:
    void SetUp() override
    {
        CSambaSuite::SetUp();
        // Returns at once when the base fixture skipped or failed, so UseServer never asks a
        // server that is not running for its port.
        if (IsSkipped() || HasFatalFailure())
            return;
        CPathNamespace::Get().Clear();
        UseServer(s_server->Port());
    }
    // Resets after each test so no connection carries over to the next.
    void TearDown() override { CSmbSession::Get().Reset(); }

    // Joins the share's UNC name with a forward-slash relative path, turning every '/' into '\'.
    // An empty rel leaves a trailing backslash.
    static std::wstring Path(const std::string& share, const std::string& rel)
    {
        std::wstring p = s_server->Unc(share) + L"\\" + Utf8ToWide(rel);
        std::replace(p.begin(), p.end(), L'/', L'\\');
        return p;
    }
};

TEST_F(SmbProvider, ServerListsItsDiskSharesOnlyAndEachIsWalked)
{
    // The wildcard at the server level yields bare share names, while NetServerShares returns the
    // full UNC form of each.
    EXPECT_EQ(Listed(L"\\\\127.0.0.1\\*"), (std::set<std::wstring>{L"guest", L"ro", L"user"}));
    const std::vector<std::wstring> shares = NetServerShares(L"\\\\127.0.0.1");
    EXPECT_EQ(std::set<std::wstring>(shares.begin(), shares.end()),
              (std::set<std::wstring>{L"\\\\127.0.0.1\\guest", L"\\\\127.0.0.1\\ro", L"\\\\127.0.0.1\\user"}));

    // A share's folder lists what its folder on disk holds, "." and ".." aside.
    std::set<std::wstring> onDisk;
    // The expected listing comes straight from the share's folder on the host.
    for (const auto& e : fs::directory_iterator(Server().ShareDir("guest") + "/lnk"))
        if (e.path().extension() == ".lnk")
            onDisk.insert(Utf8ToWide(e.path().filename().string()));
    EXPECT_EQ(Listed(Path("guest", "lnk/*.lnk")), onDisk);
    // The share root lists no "." or "..", while a folder inside it does, as the next line checks.
    EXPECT_EQ(Listed(Path("guest", "*")), (std::set<std::wstring>{L"lnk", L"url"}));
    EXPECT_TRUE(Listed(Path("guest", "lnk/*")).count(L".."));
    EXPECT_EQ(FolderListingStatus(Path("guest", "")), S_OK);
    // An unknown share yields a status of its own rather than an empty listing.
    EXPECT_EQ(FolderListingStatus(Path("nosuch", "")), HR_BAD_NET_NAME);
}

TEST_F(SmbProvider, ExistenceAndContentAsOnDisk)
{
    // Takes the first entry of the read-only share's lnk folder as the file under test.
    const std::string name = fs::directory_iterator(Server().ShareDir("ro") + "/lnk")->path().filename().string();
    struct {
        std::wstring path;
        bool fileOrDir, exists;
    } cases[] = {
        {Path("ro", "lnk/" + name), false, true},
        {Path("ro", "LNK/" + name), false, true},  // names compare without regard to case
        {Path("ro", "lnk/missing.exe"), false, false},
        {Path("ro", "lnk"), false, false},  // a folder is no file
        {Path("ro", "lnk"), true, true},
        {Path("ro", ""), true, true},
        {Path("nosuch", "x.lnk"), true, false},
    };
    // The second argument of PathExists says whether a folder also counts. With false, only a file
    // does.
    for (const auto& c : cases)
        EXPECT_EQ(PathExists(c.path, c.fileOrDir), c.exists) << WideToUtf8(c.path);

    std::vector<std::uint8_t> data;
    ASSERT_EQ(ReadWholeFile(Path("ro", "lnk/" + name), data), S_OK);
    EXPECT_EQ(data, ReadHostFile(Server().ShareDir("ro") + "/lnk/" + name));
    // A missing file yields the not-found status, not a generic failure.
    EXPECT_EQ(ReadWholeFile(Path("ro", "lnk/missing.lnk"), data), HR_FILE_NOT_FOUND);
}

// A journal that keeps the original bytes in memory.
class CMemoryJournal : public IWriteJournal {
public:
    HRESULT Record(const std::wstring&, const std::string& hostPath, const std::vector<std::uint8_t>* before,
                   const std::vector<std::uint8_t>*) override
    {
        names.push_back(hostPath);
        originals.push_back(before ? *before : std::vector<std::uint8_t>());
        return S_OK;
    }
    void Done(const std::wstring&, const std::string&) override { ++done; }
    std::vector<std::string> names;
    std::vector<std::vector<std::uint8_t>> originals;
    int done = 0;
};

TEST_F(SmbProvider, SaveIsJournalledAndKeepsTheFilesOwnerModeAndInode)
{
    const std::string host = Server().ShareDir("guest") + "/lnk/owned.lnk";
    const std::vector<std::uint8_t> original = {'L', 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    {
        // Written directly on the host, bypassing the provider, to give the file known bytes.
        std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(original.data()),
                                                    static_cast<std::streamsize>(original.size()));
    }
    // Owner, group and mode are set here and checked after both saves to show the saves keep them.
    ASSERT_EQ(chown(host.c_str(), 4321, 4322), 0);
    ASSERT_EQ(chmod(host.c_str(), 0664), 0);
    struct stat before;
    ASSERT_EQ(stat(host.c_str(), &before), 0);

    CMemoryJournal journal;
    // The journal is in use for as long as scope lives.
    const CWriteJournalScope scope(&journal);
    // Shorter and longer than the original: both leave exactly the new bytes.
    for (const std::vector<std::uint8_t>& next :
         {std::vector<std::uint8_t>{'L', 9, 9}, std::vector<std::uint8_t>(3000, 7)}) {
        ASSERT_EQ(WriteFileAtomic(Path("guest", "lnk/owned.lnk"), next), S_OK);
        EXPECT_EQ(ReadHostFile(host), next);
    }
    struct stat after;
    ASSERT_EQ(stat(host.c_str(), &after), 0);
    // The same inode shows the bytes were rewritten within the existing file rather than put in a
    // new one.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, 4321u);
    EXPECT_EQ(after.st_gid, 4322u);
    EXPECT_EQ(after.st_mode & 07777, 0664u);
    // Two saves give two records, and the first record holds the bytes written before either save.
    ASSERT_EQ(journal.originals.size(), 2u);
    EXPECT_EQ(journal.originals[0], original);
    EXPECT_EQ(journal.done, 2);
    EXPECT_EQ(journal.names[0], "smb://127.0.0.1/guest/lnk/owned.lnk");
    EXPECT_EQ(NetPathFromJournalName(journal.names[0]), Path("guest", "lnk/owned.lnk"));
}

TEST_F(SmbProvider, FileChangedSinceLoadedOrOnReadOnlyShareIsNotWritten)
{
    const std::string host = Server().ShareDir("guest") + "/lnk/loaded.lnk";
    std::ofstream(host, std::ios::binary) << "first";
    CWinFile held;
    // The file is opened before another writer replaces it. Passing held to WriteFileAtomic lets
    // the save see that the file changed since it was loaded.
    ASSERT_EQ(OpenForUpdate(held, Path("guest", "lnk/loaded.lnk")), S_OK);
    std::ofstream(host, std::ios::binary) << "someone else's";
    const std::vector<std::uint8_t> mine = {'m', 'i', 'n', 'e'};
    EXPECT_EQ(WriteFileAtomic(Path("guest", "lnk/loaded.lnk"), mine, &held), HR_FILE_REPLACED);
    EXPECT_EQ(ReadHostFile(host), std::vector<std::uint8_t>({'s', 'o', 'm', 'e', 'o', 'n', 'e', ' ', 'e', 'l', 's',
                                                             'e', '\'', 's'}));
    // The copy a load holds cannot be written through.
    EXPECT_FALSE(held.Write("x", 1));

    const std::string name = fs::directory_iterator(Server().ShareDir("ro") + "/lnk")->path().filename().string();
    const auto bytes = ReadHostFile(Server().ShareDir("ro") + "/lnk/" + name);
    // The read-only share refuses both the write and the delete, and the host bytes stay as they
    // were.
    EXPECT_EQ(WriteFileAtomic(Path("ro", "lnk/" + name), mine), E_ACCESSDENIED);
    EXPECT_FALSE(DeleteWinFile(Path("ro", "lnk/" + name)));
    EXPECT_EQ(ReadHostFile(Server().ShareDir("ro") + "/lnk/" + name), bytes);
}

TEST_F(SmbProvider, FileHeldOpenByAnotherClientIsNotWrittenNorRemoved)
{
    const std::string host = Server().ShareDir("guest") + "/lnk/held.lnk";
    std::ofstream(host, std::ios::binary) << "held by another client";
    const auto bytes = ReadHostFile(host);
    // Even a client that would let others write: no one's open file changes under it.
    ASSERT_TRUE(Server().HoldOpen("guest", "lnk/held.lnk", true));
    CMemoryJournal journal;
    const CWriteJournalScope scope(&journal);
    // The save is refused while the other client holds the file, and before anything reaches the
    // journal, as the empty journal shows.
    EXPECT_EQ(WriteFileAtomic(Path("guest", "lnk/held.lnk"), std::vector<std::uint8_t>(10, 1)), HR_SHARING_VIOLATION);
    EXPECT_FALSE(DeleteWinFile(Path("guest", "lnk/held.lnk")));
    EXPECT_EQ(ReadHostFile(host), bytes);
    EXPECT_TRUE(journal.names.empty());
    // Once the other client lets go, the same save succeeds.
    Server().Release();
    EXPECT_EQ(WriteFileAtomic(Path("guest", "lnk/held.lnk"), std::vector<std::uint8_t>(10, 1)), S_OK);
}

TEST_F(SmbProvider, RemoveIsJournalledAndPermanent)
{
    const std::string host = Server().ShareDir("guest") + "/lnk/gone.lnk";
    std::ofstream(host, std::ios::binary) << "to be removed";
    CMemoryJournal journal;
    const CWriteJournalScope scope(&journal);
    // Removal goes through the journal too, which keeps the removed bytes.
    EXPECT_TRUE(DeleteWinFile(Path("guest", "lnk/gone.lnk")));
    EXPECT_FALSE(fs::exists(host));
    ASSERT_EQ(journal.originals.size(), 1u);
    EXPECT_EQ(std::string(journal.originals[0].begin(), journal.originals[0].end()), "to be removed");
}

TEST_F(SmbProvider, UserShareTakesThePasswordAndRefusesAWrongOneOncePerServer)
{
    CSmbCredentials wrong{Server().User(), "", "not the password"};
    UseServer(Server().Port(), 4000, wrong);
    // Twenty lookups with the wrong password all fail.
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(PathExists(Path("user", "lnk/file" + std::to_string(i) + ".lnk"), false));
    EXPECT_EQ(WriteFileAtomic(Path("user", "lnk/new.lnk"), std::vector<std::uint8_t>(4, 1)), HR_LOGON_FAILURE);
    // Notices are taken before the listing, so the single notice comes from the lookups and the
    // write, not one per path. The listing then reports its own failure.
    const auto notices = NetFiles()->TakeNotices();
    EXPECT_EQ(FolderListingStatus(Path("user", "lnk")), HR_LOGON_FAILURE);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].Line(), L"\\\\127.0.0.1: The user name or password is incorrect.");
    EXPECT_FALSE(fs::exists(Server().ShareDir("user") + "/lnk/new.lnk"));

    // No credentials at all: the share is simply not open to a guest.
    UseServer(Server().Port());
    // With no credentials, the share refuses access rather than reporting a failed logon.
    EXPECT_EQ(FolderListingStatus(Path("user", "lnk")), E_ACCESSDENIED);

    CSmbCredentials right{Server().User(), "", CSambaServer::kPassword};
    UseServer(Server().Port(), 4000, right);
    EXPECT_EQ(FolderListingStatus(Path("user", "lnk")), S_OK);
    EXPECT_FALSE(Listed(Path("user", "lnk/*.lnk")).empty());
}

// A port that takes connections and never says a word: each waits for the time limit.
class CSilentServer {
public:
    CSilentServer()
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // The zeroed address carries port 0, so the kernel picks one, and getsockname reads it
        // back. The tests assert that it is not 0.
        bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(m_fd, 64);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    ~CSilentServer() { close(m_fd); }
    int Port() const { return m_port; }
    // The connections made so far.
    int Accepted()
    {
        int n = 0;
        for (int fd; (fd = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; ++n)
            close(fd);
        return n;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

TEST(SmbUnreachable, ServerThatNeverAnswersIsTriedOncePerRun)
{
    CPathNamespace::Get().Clear();
    CSilentServer silent;
    ASSERT_NE(silent.Port(), 0);
    // Accepting before the run keeps the kernel's queue from filling up.
    silent.Accepted();
    // A 300 ms limit keeps the 60 failing calls below from taking long.
    UseServer(silent.Port(), 300);
    const std::wstring share = L"\\\\127.0.0.1\\apps";
    for (int i = 0; i < 30; ++i) {
        EXPECT_FALSE(PathExists(share + L"\\tool" + std::to_wstring(i) + L".exe", false));
        std::vector<std::uint8_t> data;
        EXPECT_EQ(ReadWholeFile(share + L"\\x" + std::to_wstring(i) + L".lnk", data), HR_BAD_NETPATH);
    }
    // All sixty failures produce exactly one notice for the server.
    EXPECT_EQ(NetFiles()->TakeNotices(), (std::vector<CNetNotice>{{L"\\\\127.0.0.1", HR_BAD_NETPATH}}));
    // A folder there the walk reports itself: no line of the server's own on top.
    EXPECT_FALSE(PathExists(share + L"\\again.exe", false));
    // The listing reports the failure itself and adds no further notice for the server.
    EXPECT_EQ(FolderListingStatus(share), HR_BAD_NETPATH);
    EXPECT_TRUE(NetFiles()->TakeNotices().empty());
    // The look at the port and the library's one connection: nothing per path.
    EXPECT_LE(silent.Accepted(), 2);

    // The next run tries again, once.
    NetFiles()->NewRun();
    EXPECT_FALSE(PathExists(share + L"\\tool.exe", false));
    EXPECT_GE(silent.Accepted(), 1);
    CSmbSession::Get().Reset();
}

// A test run (QV_TEST=1) takes no server but this machine's loopback to the network:
// a link to a made-up or real-world server fails at once with the report's line, and
// nothing is looked up or connected to.  "2130706433" is 127.0.0.1 written as one
// number: the name service would lead it to the listener, which must hear nothing.
TEST(SmbUnreachable, ATestRunReachesNoServerButTheLoopback)
{
    // A plain name that is not off limits means this is not a test run.
    if (!SmbServerOffLimits(L"SRV"))
        GTEST_SKIP() << "not a test run: QV_TEST=1 is not set";
    for (const wchar_t* name : {L"SRV", L"192.168.138.2", L"2130706433", L"files.example.org", L"128.0.0.1"})
        EXPECT_TRUE(SmbServerOffLimits(name)) << WideToUtf8(name);
    // Any 127.x.x.x address, localhost in any case, and the IPv6 loopback stay reachable.
    for (const wchar_t* name : {L"127.0.0.1", L"127.1.2.3", L"LOCALHOST", L"::1"})
        EXPECT_FALSE(SmbServerOffLimits(name)) << WideToUtf8(name);

    CPathNamespace::Get().Clear();
    CSilentServer listener;
    ASSERT_NE(listener.Port(), 0);
    listener.Accepted();
    UseServer(listener.Port(), 300);
    std::vector<std::uint8_t> data;
    EXPECT_FALSE(PathExists(L"\\\\2130706433\\apps\\tool.exe", false));
    EXPECT_EQ(ReadWholeFile(L"\\\\2130706433\\apps\\x.lnk", data), HR_BAD_NETPATH);
    EXPECT_EQ(NetFiles()->TakeNotices(), (std::vector<CNetNotice>{{L"\\\\2130706433", HR_BAD_NETPATH}}));
    EXPECT_EQ(FolderListingStatus(L"\\\\2130706433\\apps"), HR_BAD_NETPATH);
    // Zero connections shows the one-number name was refused without a connection attempt.
    EXPECT_EQ(listener.Accepted(), 0);
    // The loopback itself is reached as in any run.
    EXPECT_FALSE(PathExists(L"\\\\127.0.0.1\\apps\\tool.exe", false));
    EXPECT_GE(listener.Accepted(), 1);
    CSmbSession::Get().Reset();
}

TEST(SmbUnreachable, ServerStoppedMidRunFailsTheRestAndDamagesNothing)
{
    // Skipped when a server of its own cannot be started here.
    if (const std::string why = CSambaServer::Unavailable(); !why.empty())
        GTEST_SKIP() << why;
    if (CorpusDir("lnk").empty())
        GTEST_SKIP() << "the sample corpus (../shared/corpus) is absent";
    CPathNamespace::Get().Clear();
    CSambaServer server;
    std::string error;
    // Its own server rather than the suite's, since this test stops it.
    ASSERT_TRUE(server.Start(error)) << error;
    UseServer(server.Port(), 1000);
    std::vector<std::wstring> files;
    CFindFile finder;
    CFindData data;
    const std::wstring dir = server.Unc("guest") + L"\\lnk\\";
    for (bool more = finder.First(dir + L"*.lnk", data); more; more = finder.Next(data))
        files.push_back(dir + data.name);
    // More than 20 files: five are read while the server runs, and the rest after it stops.
    ASSERT_GT(files.size(), 20u);
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(ReadWholeFile(files[i], bytes), S_OK);

    // A snapshot of every file's bytes on the host, to show afterwards that no failed write
    // changed a file.
    std::map<std::wstring, std::vector<std::uint8_t>> onDisk;
    for (const auto& f : files)
        onDisk[f] = ReadHostFile(server.ShareDir("guest") + "/lnk/" + WideToUtf8(winpath::FileNameOf(f)));
    server.Stop();
    int failed = 0;
    for (std::size_t i = 5; i < files.size(); ++i) {
        failed += FAILED(ReadWholeFile(files[i], bytes)) ? 1 : 0;
        // No write may succeed once the server is gone.
        EXPECT_NE(WriteFileAtomic(files[i], std::vector<std::uint8_t>(8, 0)), S_OK);
    }
    EXPECT_EQ(failed, static_cast<int>(files.size() - 5));
    for (const auto& [f, content] : onDisk)
        EXPECT_EQ(ReadHostFile(server.ShareDir("guest") + "/lnk/" + WideToUtf8(winpath::FileNameOf(f))), content);
    const auto notices = NetFiles()->TakeNotices();
    // All the failures against the stopped server give a single notice.
    ASSERT_EQ(notices.size(), 1u);
    CSmbSession::Get().Reset();
}

} // namespace
