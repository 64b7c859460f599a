#pragma once
// A private Samba server for the tests of file servers reached without a mount: smbd
// and its RPC helper (samba-dcerpcd, which answers the share listing) as children of
// the test, on 127.0.0.1 at a free high port, with configuration, state, locks and a
// private password database in a temporary folder.  Each runs in a session of its
// own (both signal their whole process group when they stop) and is stopped by its
// process id.  Nothing listens beyond the loopback interface.
//
// Shares: "guest" (anyone, writable), "user" (only kUser with kPassword, writable),
// "ro" (anyone, read-only) and the hidden "x$"; each starts as a copy of the sample
// corpus (lnk/ and url/) unless the test asks for empty shares.  smbd runs as root
// and writes as root on the writable shares, so a file keeps whatever owner the test
// gave it unless a save replaces it.
#include <sys/types.h>

#include <string>
#include <vector>

class CSambaServer {
public:
    static constexpr const char* kPassword = "qv-s3cret";

    CSambaServer();
    ~CSambaServer();
    CSambaServer(const CSambaServer&) = delete;
    CSambaServer& operator=(const CSambaServer&) = delete;

    // Why the server cannot run here, or empty when it can.
    static std::string Unavailable();

    // Starts the server; `withCorpus` fills the shares with the corpus copies.  False
    // with `error` set when it does not come up.
    bool Start(std::string& error, bool withCorpus = true);
    // Stops both processes (by their ids) and waits for them.  Idempotent.
    void Stop();
    bool Running() const { return m_smbd > 0; }

    int Port() const { return m_port; }
    // The user the "user" share admits (the account the tests run as).
    const std::string& User() const { return m_user; }
    // The host folder behind a share ("guest", "user", "ro", "x$").
    std::string ShareDir(const std::string& share) const;
    // "\\127.0.0.1\<share>" (wide), the path a test hands the program.
    std::wstring Unc(const std::string& share = "") const;
    // The temporary folder holding everything (removed by the destructor).
    const std::string& Dir() const { return m_dir; }

    // Another client: a connection of its own that opens `rel` on `share` for reading
    // and writing and keeps it open until Release, letting others read but not write
    // it, or with `shareAll` letting others do anything (as a program that only looks
    // at the file does).  False when the open fails.
    bool HoldOpen(const std::string& share, const std::string& rel, bool shareAll = false);
    void Release();

private:
    pid_t Spawn(const std::vector<std::string>& argv, const std::string& log);
    bool WaitReady(std::string& error);
    // The share listing answers (the RPC helper is up behind smbd).
    bool ListsShares() const;
    void Write(const std::string& rel, const std::string& text) const;

    std::string m_dir;
    std::string m_user;
    int m_port = 0;
    pid_t m_smbd = -1;
    pid_t m_rpcd = -1;
    struct CHolder;
    CHolder* m_holder = nullptr;
};
