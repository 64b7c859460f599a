// A Check over SMB with several workers, each asking on a connection of its own:
// what it reports is, byte for byte, what one worker reports (the servers' notices
// included), a server that is down is tried once for all of them and said once, and
// the connections the workers opened end with the run.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "linkfixture.h"
#include "platform/netfiles.h"
#include "platform/shelllink/shelllink.h"
#include "platform/smb/smbsession.h"
#include "platform/smb/smbsettings.h"
#include "results/resultslist.h"
#include "run/processrun.h"
#include "runhostfake.h"
#include "sambafixture.h"

namespace fs = std::filesystem;

namespace {

// A port on a loopback address that takes connections and never says a word, and
// counts them.
class CSilentPort {
public:
    CSilentPort(const char* address, int port)
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, address, &addr.sin_addr);
        socklen_t len = sizeof addr;
        m_ok = bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(m_fd, 64) == 0 &&
               getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
        m_port = ntohs(addr.sin_port);
    }
    ~CSilentPort() { close(m_fd); }
    bool Ok() const { return m_ok; }
    int Port() const { return m_port; }
    // The connections made since the last call.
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
    bool m_ok = false;
};

void UseSmb(int port)
{
    CSmbSettings settings;
    settings.port = port;
    settings.timeoutMs = 500;
    SetSmbSettings(settings);
    CSmbSession::Get().Reset();
    CSmbSession::Get().SetDefaultCredentials({});
}

void SaveLink(const std::string& hostPath, const std::wstring& target)
{
    // Written through a drive mapped for the moment: the codec saves Windows paths.
    const fs::path file(hostPath);
    fs::create_directories(file.parent_path());
    CPathNamespace::Get().MapDrive(L'S', file.parent_path().string());
    CShellLink link;
    link.SetPath(target);
    const HRESULT hr = link.Save(L"S:\\" + Utf8ToWide(file.filename().string()), true);
    CPathNamespace::Get().UnmapDrive(L'S');
    ASSERT_GE(hr, 0) << hostPath;
}

struct CReport {
    std::vector<std::wstring> lines;
    std::vector<std::uint8_t> output;
    bool operator==(const CReport&) const = default;
};

// A Check of `path` with `jobs` workers, its report and output file.
CReport Check(const std::wstring& path, int jobs, const CTempDir& out)
{
    CFakeRunHost host;
    CSearchListModel list;
    CProcessRun run(host, list);
    run.m_nJobs = jobs;
    run.m_process.m_strPath = path;
    run.m_process.m_bSubdirs = 1;
    run.m_process.m_bShowAll = 1;
    run.m_process.m_strOutputFile = L"O:\\report.txt";
    CPathNamespace::Get().MapDrive(L'O', out.Host());
    fs::remove(out.HostPath("report.txt"));
    run.OnCheck();
    CReport report;
    for (int i = 0; i < list.GetCount(); ++i)
        report.lines.push_back(list.GetText(i));
    report.output = out.ReadFile("report.txt");
    CPathNamespace::Get().UnmapDrive(L'O');
    return report;
}

// The lines that say a server could not be searched.
std::size_t Unsearched(const std::vector<std::wstring>& lines, const std::wstring& server)
{
    std::size_t n = 0;
    for (const std::wstring& line : lines)
        n += line.rfind(L"Could not search", 0) == 0 && line.size() >= server.size() &&
                     line.compare(line.size() - server.size(), server.size(), server) == 0
                 ? 1
                 : 0;
    return n;
}

class SmbParallelRun : public CSambaSuite {
protected:
    void SetUp() override
    {
        CSambaSuite::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CPathNamespace::Get().Clear();
        UseSmb(Server().Port());
    }
    void TearDown() override
    {
        CSmbSession::Get().Reset();
        CPathNamespace::Get().Clear();
    }
    CTempDir m_out;
};

// Real-world links and links of our own whose targets lie on the share (there and
// missing), on a share that does not exist, on a server that refuses connections and
// on one that takes them but never answers: every server gets the same one line
// whatever the number of workers, and the files the same lines in the same order.
TEST_F(SmbParallelRun, CheckWithFourWorkersReportsWhatOneReports)
{
    CSilentPort silent("127.0.0.3", Server().Port());
    ASSERT_TRUE(silent.Ok());
    const std::string dir = Server().ShareDir("guest") + "/par";
    for (const std::string sub : {"lnk", "url"}) {
        fs::create_directories(dir + "/" + sub);
        for (const std::string& file : CorpusFiles(sub))
            fs::copy_file(file, dir + "/" + sub + "/" + file.substr(file.rfind('/') + 1),
                          fs::copy_options::overwrite_existing);
    }
    fs::create_directories(dir + "/own");
    std::ofstream(dir + "/own/app.exe") << "MZ";
    const std::wstring share = Server().Unc("guest") + L"\\par\\own\\";
    for (int i = 0; i < 40; ++i) {
        const std::wstring n = std::to_wstring(i);
        const std::wstring targets[] = {share + L"app.exe", share + L"gone" + n + L".exe",
                                        Server().Unc("nosuch") + L"\\x" + n + L".exe",
                                        L"\\\\127.0.0.2\\apps\\tool" + n + L".exe",
                                        L"\\\\127.0.0.3\\apps\\tool" + n + L".exe"};
        SaveLink(dir + "/own/l" + WideToUtf8(n) + ".lnk", targets[i % 5]);
    }
    const std::wstring path = Server().Unc("guest") + L"\\par\\";
    const CReport serial = Check(path, 1, m_out);
    ASSERT_GT(serial.lines.size(), 40u);
    for (const wchar_t* server : {L"\\\\127.0.0.1", L"\\\\127.0.0.2", L"\\\\127.0.0.3"})
        EXPECT_EQ(Unsearched(serial.lines, server), 1u) << WideToUtf8(server);
    const CReport parallel = Check(path, 4, m_out);
    EXPECT_EQ(parallel.lines, serial.lines);
    EXPECT_EQ(parallel.output, serial.output);
    // The workers' connections are gone with the run; one stays for what comes next.
    EXPECT_LE(CSmbSession::Get().Contexts(), 1);
}

// Links on a local folder whose targets all lie on a server that takes connections
// and never answers: the look at its port and the library's one connection, made once
// while the other workers wait for them, and one line.
TEST(SmbParallelUnreachable, ServerThatNeverAnswersIsTriedOnceBySeveralWorkers)
{
    CPathNamespace::Get().Clear();
    CSilentPort silent("127.0.0.1", 0);
    ASSERT_TRUE(silent.Ok());
    UseSmb(silent.Port());
    CTempDir links, out;
    for (int i = 0; i < 64; ++i)
        SaveLink(links.HostPath("l" + std::to_string(i) + ".lnk"),
                 L"\\\\127.0.0.1\\apps\\tool" + std::to_wstring(i) + L".exe");
    CPathNamespace::Get().MapDrive(L'L', links.Host());
    int attempts[2] = {0, 0};
    CReport reports[2];
    const int jobs[2] = {1, 8};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE("jobs " + std::to_string(jobs[k]));
        silent.Accepted();
        reports[k] = Check(L"L:\\", jobs[k], out);
        attempts[k] = silent.Accepted();
        EXPECT_EQ(Unsearched(reports[k].lines, L"\\\\127.0.0.1"), 1u);
        EXPECT_GE(attempts[k], 1);
        EXPECT_LE(attempts[k], 2);
    }
    EXPECT_EQ(attempts[1], attempts[0]);
    EXPECT_EQ(reports[1], reports[0]);
    CPathNamespace::Get().UnmapDrive(L'L');
    CSmbSession::Get().Reset();
}

} // namespace

namespace {

// Two threads asking at once each hold a context of their own; the run's end leaves
// one for what comes next, and new settings none.
TEST(SmbContextPool, EachLeaseHasAContextOfItsOwnAndTheRunsEndKeepsOne)
{
    if (!CSmbContextPool::Parallel())
        GTEST_SKIP() << "this build of the SMB library takes requests one at a time";
    CSmbSession& session = CSmbSession::Get();
    session.Reset();
    {
        CSmbSession::CLease first = session.Lend();
        CSmbSession::CLease second = session.Lend();
        ASSERT_TRUE(first && second);
        EXPECT_NE(first.get(), second.get());
        EXPECT_EQ(session.Contexts(), 2);
    }
    {
        // A free one is lent again rather than a new one made.
        CSmbSession::CLease again = session.Lend();
        EXPECT_EQ(session.Contexts(), 2);
    }
    session.EndRun();
    EXPECT_EQ(session.Contexts(), 1);
    session.Reset();
    EXPECT_EQ(session.Contexts(), 0);
}

} // namespace
