/*
 * Runs a private Samba server for tests: smbd and samba-dcerpcd run as children of the test on one
 * free loopback port, with configuration, state, logs and share folders in a temporary folder that
 * the constructor makes and the destructor removes. Start checks the tools, picks the port, builds
 * the folders and smb.conf, adds the current user to a private password database, starts both
 * daemons and waits until shares can be listed; on any failure it leaves a reason in `error`.
 * HoldOpen keeps one file open through libsmbclient until Release. Stop, which the destructor and
 * a failed Start also run, releases that file and ends both daemons.
 */
#include "sambaserver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libsmbclient.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "testutil.h"

namespace fs = std::filesystem;

namespace {

// Unavailable refuses to start unless all three paths are executable.
constexpr const char* kSmbd = "/usr/sbin/smbd";
constexpr const char* kSmbPasswd = "/usr/bin/smbpasswd";
constexpr const char* kRpcd = "/usr/libexec/samba/samba-dcerpcd";

// A port nothing listens on now: the kernel picks one from its high range.
int FreePort()
{
    // Binding to port 0 on loopback lets the kernel assign a port, which getsockname reads back.
    // Any failure returns 0, and the port is free again once the socket closes.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

bool Accepts(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

// Sends SIGTERM, then checks every 20 ms for up to 10 s before killing and reaping the child.
// Setting pid to -1 makes later calls return at once, so Stop may run twice.
void StopChild(pid_t& pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    // waitpid returns the pid once the child is reaped, or -1 when it is no longer a child; either
    // ends the loop.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid = -1;
}

// Copies the corpus's links and Internet shortcuts into `dir`.
void CopyCorpus(const std::string& dir)
{
    // A missing corpus subfolder is skipped and copy errors are ignored, so a share may receive
    // only part of the corpus.
    for (const char* sub : {"lnk", "url"}) {
        const std::string from = CorpusDir(sub);
        if (from.empty())
            continue;
        std::error_code ec;
        fs::copy(from, dir + "/" + sub, fs::copy_options::recursive, ec);
    }
    // The corpus folder has no write bits; the copies must be the share's own.
    for (auto& e : fs::recursive_directory_iterator(dir)) {
        // Folders get 0755 and files 0644, with errors ignored. The iteration itself needs `dir`
        // to exist, which Start ensures by creating every share folder before copying.
        std::error_code ec;
        fs::permissions(e.path(), e.is_directory() ? fs::perms(0755) : fs::perms(0644), ec);
    }
}

} // namespace

CSambaServer::CSambaServer()
{
    // mkdtemp creates the folder with mode 0700. On failure m_dir stays empty and Start refuses to
    // run.
    char tmpl[] = "/tmp/qvsmb-XXXXXX";
    if (const char* dir = mkdtemp(tmpl))
        m_dir = dir;
    // The guest's own user must reach the shares below it.
    if (!m_dir.empty())
        chmod(m_dir.c_str(), 0755);
    // The effective user's name becomes the user of the "user" share. It stays empty when the
    // lookup fails, which Start also rejects.
    if (const passwd* pw = getpwuid(geteuid()))
        m_user = pw->pw_name;
}

CSambaServer::~CSambaServer()
{
    // Stop runs first so that no daemon still uses the folder while it is removed.
    Stop();
    std::error_code ec;
    if (!m_dir.empty())
        fs::remove_all(m_dir, ec);
}

// Returns an empty string when the server can run; otherwise the reason a test is skipped.
std::string CSambaServer::Unavailable()
{
    for (const char* file : {kSmbd, kSmbPasswd, kRpcd})
        if (access(file, X_OK) != 0)
            return std::string(file) + " is missing (scripts/setup.sh installs samba and smbclient)";
    if (geteuid() != 0)
        return "smbd serves other users' files only when it runs as root";
    return {};
}

std::string CSambaServer::ShareDir(const std::string& share) const
{
    // The share "x$" lives in the folder "hidden"; every other share's folder has the share's
    // name.
    return m_dir + "/shares/" + (share == "x$" ? std::string("hidden") : share);
}

std::wstring CSambaServer::Unc(const std::string& share) const
{
    std::wstring out = L"\\\\127.0.0.1";
    if (!share.empty())
        out += L"\\" + std::wstring(share.begin(), share.end());
    return out;
}

void CSambaServer::Write(const std::string& rel, const std::string& text) const
{
    // Creates or truncates the file below the folder; a failed write goes unnoticed.
    std::ofstream(m_dir + "/" + rel) << text;
}

// Starts argv[0] in a new session, with standard input from /dev/null and standard output and
// error to `log`. Returns the child's pid, or -1 when fork fails.
pid_t CSambaServer::Spawn(const std::vector<std::string>& argv, const std::string& log)
{
    // Made before the fork: the child may not allocate (a thread of the test, a GUI
    // toolkit's among them, may have held the allocator's lock at the fork).
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // A session of its own: the server signals its whole process group when it
    // stops, which must not reach the test.
    setsid();
    // O_CLOEXEC closes these descriptors at exec, while the dup2 copies on 0, 1 and 2 stay open.
    // When the log cannot be opened, the child keeps the test's output.
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
    }
    if (in >= 0)
        dup2(in, 0);
    // On exec failure the child exits with 127, which WaitReady reports as a daemon that ended at
    // start.
    execv(args[0], args.data());
    _exit(127);
}

bool CSambaServer::ListsShares() const
{
    SMBCCTX* ctx = smbc_new_context();
    if (!ctx)
        return false;
    // Debug level 0 and an empty log callback keep libsmbclient quiet during repeated polling.
    smbc_setDebug(ctx, 0);
    smbc_setLogCallback(ctx, nullptr, [](void*, int, const char*) {});
    smbc_setPort(ctx, static_cast<std::uint16_t>(m_port));
    smbc_setFunctionAuthDataWithContext(ctx, [](SMBCCTX*, const char*, const char*, char*, int, char* user, int,
                                                char* pass, int) {
        user[0] = 0;
        pass[0] = 0;
    });
    bool listed = false;
    if (smbc_init_context(ctx)) {
        if (SMBCFILE* dir = smbc_getFunctionOpendir(ctx)(ctx, "smb://127.0.0.1/")) {
            listed = smbc_getFunctionReaddir(ctx)(ctx, dir) != nullptr;
            smbc_getFunctionClosedir(ctx)(ctx, dir);
        }
    }
    // The 1 frees the context even when connections are still open.
    smbc_free_context(ctx, 1);
    return listed;
}

// Polls every 20 ms for up to 20 s. Each round first reaps a daemon that has ended, setting its
// pid to -1 so that Stop will not signal it, and then tests readiness.
bool CSambaServer::WaitReady(std::string& error)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const std::string pipe = m_dir + "/ncalrpc/np/srvsvc";
    bool rpcReady = false, smbReady = false;
    while (!(rpcReady && smbReady)) {
        int status = 0;
        if (waitpid(m_smbd, &status, WNOHANG) == m_smbd) {
            m_smbd = -1;
            error = "smbd ended at start (see " + m_dir + "/smbd.log)";
            return false;
        }
        if (waitpid(m_rpcd, &status, WNOHANG) == m_rpcd) {
            m_rpcd = -1;
            error = "samba-dcerpcd ended at start (see " + m_dir + "/rpcd.log)";
            return false;
        }
        // The RPC side counts as ready once the srvsvc pipe exists, the port accepts and a share
        // listing works; smbd counts as ready once the port accepts. A flag stays set once true,
        // so later rounds skip the costlier check.
        rpcReady = rpcReady || (access(pipe.c_str(), F_OK) == 0 && Accepts(m_port) && ListsShares());
        smbReady = smbReady || Accepts(m_port);
        if (std::chrono::steady_clock::now() > until) {
            error = "the private Samba server did not come up within 20 s";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The order matters: the port is chosen before the config that names it, the folders exist before
// the corpus copy, and the config and password database exist before the daemons start. On failure
// `error` says why and no daemon is left running.
bool CSambaServer::Start(std::string& error, bool withCorpus)
{
    error = Unavailable();
    if (!error.empty())
        return false;
    if (m_dir.empty() || m_user.empty()) {
        error = "no temporary folder or user name for the Samba server";
        return false;
    }
    // The port goes into smb.conf and is used by WaitReady, ListsShares and HoldOpen; 0 means no
    // socket could be bound.
    m_port = FreePort();
    if (m_port == 0) {
        error = "no free port on 127.0.0.1";
        return false;
    }
    // Creates the state folders the config names and one folder per share; create_directories
    // throws if it fails.
    for (const char* sub : {"run", "lock", "state", "cache", "private", "ncalrpc", "log", "shares/guest",
                            "shares/user", "shares/ro", "shares/hidden"})
        fs::create_directories(m_dir + "/" + sub);
    // Each share gets its own copy, so changes made through one share do not show in another.
    if (withCorpus)
        for (const char* share : {"guest", "user", "ro", "x$"})
            CopyCorpus(ShareDir(share));
    const std::string& d = m_dir;
    Write("smb.conf",
          "[global]\n"
          "  server role = standalone server\n"
          "  map to guest = Bad User\n"
          "  smb ports = " + std::to_string(m_port) + "\n"
          "  interfaces = 127.0.0.1\n"
          "  bind interfaces only = yes\n"
          "  disable netbios = yes\n"
          "  pid directory = " + d + "/run\n"
          "  lock directory = " + d + "/lock\n"
          "  state directory = " + d + "/state\n"
          "  cache directory = " + d + "/cache\n"
          "  private dir = " + d + "/private\n"
          "  binddns dir = " + d + "/private\n"
          "  ncalrpc dir = " + d + "/ncalrpc\n"
          "  log file = " + d + "/log/%m.log\n"
          "  passdb backend = tdbsam:" + d + "/private/passdb.tdb\n"
          "  load printers = no\n"
          "  printing = bsd\n"
          "  printcap name = /dev/null\n"
          "  disable spoolss = yes\n"
          "  server min protocol = SMB2_10\n"
          "  kernel oplocks = no\n"
          "  registry shares = no\n"
          "  include system krb5 conf = no\n"
          // The RPC helper is a child of the test too: started by smbd it would read
          // the system's configuration.
          "  rpc start on demand helpers = no\n"
          "[guest]\n  path = " + ShareDir("guest") + "\n  guest ok = yes\n  read only = no\n  force user = root\n"
          "[user]\n  path = " + ShareDir("user") + "\n  valid users = " + m_user + "\n  read only = no\n"
          "  force user = root\n"
          "[ro]\n  path = " + ShareDir("ro") + "\n  guest ok = yes\n  read only = yes\n"
          "[x$]\n  path = " + ShareDir("x$") + "\n  guest ok = yes\n  read only = yes\n");
    const std::string conf = d + "/smb.conf";

    // The password goes in on standard input, never on a command line.
    {
        // smbpasswd runs with this config (-c), reads the password from standard input (-s) and
        // adds the user (-a). The password is sent twice, as new and confirmed, and the pipe is
        // then closed so it sees end of input.
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            error = "pipe failed";
            return false;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            // The dup2 copy on descriptor 0 survives exec, while both pipe ends close at exec; the
            // child's own output is discarded.
            dup2(fds[0], 0);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl(kSmbPasswd, kSmbPasswd, "-c", conf.c_str(), "-s", "-a", m_user.c_str(), nullptr);
            _exit(127);
        }
        close(fds[0]);
        const std::string twice = std::string(kPassword) + "\n" + kPassword + "\n";
        // A short write or a non-zero exit status fails the start.
        const bool written = write(fds[1], twice.data(), twice.size()) == static_cast<ssize_t>(twice.size());
        close(fds[1]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!written || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            error = "smbpasswd could not add the test user to the private password database";
            return false;
        }
    }

    // Both daemons run in the foreground (-F), so these pids are the daemons themselves and
    // StopChild can reap them. The helper is started here because the config stops smbd from
    // starting helpers on demand.
    m_rpcd = Spawn({kRpcd, "-s", conf, "--libexec-rpcds", "-F", "--debug-stdout", "-d1"}, d + "/rpcd.log");
    m_smbd = Spawn({kSmbd, "-s", conf, "-F", "--no-process-group", "--debug-stdout", "-d1"}, d + "/smbd.log");
    // A failed Spawn leaves `error` empty, hence "fork failed", while WaitReady sets its own
    // reason. Stop ends whichever daemon did start.
    if (m_rpcd < 0 || m_smbd < 0 || !WaitReady(error)) {
        if (error.empty())
            error = "fork failed";
        Stop();
        return false;
    }
    return true;
}

// A heap object owned through m_holder, holding the client context and the file kept open on the
// server.
struct CSambaServer::CHolder {
    SMBCCTX* ctx = nullptr;
    SMBCFILE* file = nullptr;
};

// Opens share/rel for reading and writing with the chosen share mode and keeps it open until
// Release, Stop or the next HoldOpen. DENY_NONE leaves others free to read and write; DENY_WRITE
// makes their writes conflict. Returns false when the context or the open fails, and Release later
// frees the partly built holder.
bool CSambaServer::HoldOpen(const std::string& share, const std::string& rel, bool shareAll)
{
    // At most one file is held, so a previous one is closed first.
    Release();
    m_holder = new CHolder;
    m_holder->ctx = smbc_new_context();
    if (!m_holder->ctx)
        return false;
    smbc_setDebug(m_holder->ctx, 0);
    smbc_setPort(m_holder->ctx, static_cast<std::uint16_t>(m_port));
    smbc_setFunctionAuthDataWithContext(
        m_holder->ctx, [](SMBCCTX*, const char*, const char*, char*, int, char* user, int, char* pass, int) {
            user[0] = 0;
            pass[0] = 0;
        });
    if (!smbc_init_context(m_holder->ctx))
        return false;
    smbc_setOptionOpenShareMode(m_holder->ctx, shareAll ? SMBC_SHAREMODE_DENY_NONE : SMBC_SHAREMODE_DENY_WRITE);
    const std::string url = "smb://127.0.0.1/" + share + "/" + rel;
    m_holder->file = smbc_getFunctionOpen(m_holder->ctx)(m_holder->ctx, url.c_str(), O_RDWR, 0);
    return m_holder->file != nullptr;
}

// Closes the file before freeing its context. It also handles a holder whose context or file is
// null after a failed HoldOpen.
void CSambaServer::Release()
{
    if (!m_holder)
        return;
    if (m_holder->file)
        smbc_getFunctionClose(m_holder->ctx)(m_holder->ctx, m_holder->file);
    if (m_holder->ctx)
        smbc_free_context(m_holder->ctx, 1);
    delete m_holder;
    m_holder = nullptr;
}

// The held file closes while smbd still runs; then smbd and the RPC helper end, in that order.
// Each step does nothing when it has already run.
void CSambaServer::Stop()
{
    Release();
    StopChild(m_smbd);
    StopChild(m_rpcd);
}
