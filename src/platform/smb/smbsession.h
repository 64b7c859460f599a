#pragma once
// The process's one libsmbclient context and what a run knows about each server.
// libsmbclient keeps one connection per server (and share) in the context; the
// context is not safe to use from two threads at once, so every call into it is
// made under the session's lock.  Calls from several threads are therefore safe but
// take turns, network waits included; the log-on prompt, too, runs under the lock
// on the thread that met the refusal.
//
// Before a server's first request in a run, the server is tried once with the time
// limit (its name looked up and its port connected, on a thread of their own so a
// slow name service cannot hold the run), and each share once when first used.
// Whatever failed stands for the rest of the run: every later path on that server or
// share gets the same status at once.  A server that stops answering in the middle of
// a run fails the same way from then on.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/hresult.h"
#include "platform/netfiles.h"
#include "platform/smb/smbsettings.h"

typedef struct _SMBCCTX SMBCCTX;

// A UNC path taken apart; names as written.
struct CSmbPath {
    std::wstring server;
    std::wstring share;           // empty: the server alone
    std::vector<std::wstring> comps;  // after "." and ".." were applied
    // "smb://server/share/a/b", every name percent-encoded.
    std::string Url() const;
    // "\\server\share" (upper case): the key of the share's state.
    std::wstring ShareKey() const;
    std::wstring ServerKey() const;
};
bool ParseSmbPath(const std::wstring& unc, CSmbPath& out);

// Asks the user for credentials when a server refuses (the window installs one; the
// console runner none).  True with `creds` filled when the user gave some;
// `remember` set when they are to be kept in the keyring.
class ISmbCredentialsPrompt {
public:
    virtual ~ISmbCredentialsPrompt() = default;
    virtual bool Ask(const std::wstring& server, CSmbCredentials& creds, bool& remember) = 0;
};

// Where remembered passwords live (the desktop keyring in the window).
class ISmbPasswordStore {
public:
    virtual ~ISmbPasswordStore() = default;
    virtual bool Lookup(const std::wstring& server, CSmbCredentials& creds) = 0;
    virtual void Store(const std::wstring& server, const CSmbCredentials& creds) = 0;
};

// The folder listed last, which answers a look at one of its entries without a request
// of its own: a run lists a folder, then looks at each of its files in turn.  Gone
// with the next listing, any change this process makes and the next run.
struct CSmbListing {
    struct CEntry {
        CFindData data;
        std::uint64_t id = 0;
    };
    std::wstring folder;                              // "\\SERVER\SHARE\DIR" (upper case)
    std::unordered_map<std::wstring, CEntry> entries;  // upper-case name -> its entry
    void Forget()
    {
        folder.clear();
        entries.clear();
    }
};

class CSmbSession {
public:
    static CSmbSession& Get();

    // Held across every use of the context.
    std::unique_lock<std::recursive_mutex> Lock();
    // The context (made on first use with the current settings); nullptr when the
    // library cannot be started.  Only with the lock held.
    SMBCCTX* Context();

    // Whether requests for `path` may go to its server: S_OK, or the status that
    // stands for its server or share this run.  Tries the server and the share on
    // their first use.  Only with the lock held.
    HRESULT Ready(const CSmbPath& path);
    // The status for a failed request (errno `err`) on `path`; a lost connection
    // marks the server failed for the rest of the run.  Only with the lock held.
    HRESULT Failed(const CSmbPath& path, int err);
    // Notes a line for the run's report about a server that failed for a lookup (one
    // per server and run).
    void Notice(const CSmbPath& path, HRESULT status);
    // The server's failure is reported already (a folder the walk could not list): no
    // notice of its own, and none that an earlier look noted.
    void Noticed(const CSmbPath& path);

    void NewRun();
    // The last listing.  Only with the lock held.
    CSmbListing& Listing() { return m_listing; }
    std::vector<CNetNotice> TakeNotices();

    // Credentials offered to every server that has none of its own (the runner's
    // --credentials file); empty: none.
    void SetDefaultCredentials(const CSmbCredentials& creds);
    void SetPrompt(ISmbCredentialsPrompt* prompt);
    void SetPasswordStore(ISmbPasswordStore* store);
    // Forgets connections and what the runs learnt (new settings take effect).
    void Reset();

    // The credentials the library is given for a server (its auth callback).
    void CredentialsFor(const std::string& server, CSmbCredentials& out);

private:
    CSmbSession();
    ~CSmbSession();
    HRESULT Probe(const std::wstring& server, int port, int timeoutMs);
    HRESULT ConnectShare(const CSmbPath& path);

    std::recursive_mutex m_mutex;
    SMBCCTX* m_ctx = nullptr;
    bool m_ctxFailed = false;
    std::map<std::wstring, HRESULT> m_servers;  // ServerKey -> status this run
    std::map<std::wstring, HRESULT> m_shares;   // ShareKey -> status this run
    std::map<std::wstring, bool> m_noticed;     // ServerKey -> a notice was given
    std::vector<CNetNotice> m_notices;
    CSmbListing m_listing;
    CSmbCredentials m_default;
    std::map<std::string, CSmbCredentials> m_perServer;  // lower-case server -> given in the window
    std::set<std::string> m_keyringAsked;                // lower-case servers
    ISmbCredentialsPrompt* m_prompt = nullptr;
    ISmbPasswordStore* m_store = nullptr;
};
