#pragma once
// What a run knows about each server, shared by every thread that asks: the process's
// libsmbclient contexts are lent one to a thread at a time (CSmbContextPool), so a
// Check's workers ask side by side, each on a connection of its own, while what the
// run learnt about a server stands for all of them.
//
// Before a server's first request in a run, the server is tried once with the time
// limit (its name looked up and its port connected, on a thread of their own so a
// slow name service cannot hold the run), and each share once when first used; a
// thread that needs the same server meanwhile waits for that one try instead of
// making its own.  Whatever failed stands for the rest of the run: every later path
// on that server or share gets the same status at once, on every thread.  A server
// that stops answering in the middle of a run fails the same way from then on.  The
// log-on prompt and the keyring are asked one at a time, on the thread that met the
// refusal.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/hresult.h"
#include "platform/netfiles.h"
#include "platform/smb/smbcontexts.h"
#include "platform/smb/smbsettings.h"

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

// A folder listed in this run.  The folders a run listed answer a look at one of
// their entries without a request of its own: a run lists its folders, then looks at
// each of their files (its workers, or its own thread, in whatever order).  Gone with
// any change this process makes and when the run ends; the oldest go first past a
// bound on the entries kept.
struct CSmbListing {
    struct CEntry {
        CFindData data;
        std::uint64_t id = 0;
    };
    std::wstring folder;                              // "\\SERVER\SHARE\DIR" (upper case)
    std::unordered_map<std::wstring, CEntry> entries;  // upper-case name -> its entry
};

class CSmbSession {
public:
    using CLease = CSmbContextPool::CLease;

    static CSmbSession& Get();

    // A context for this thread alone until the lease ends; empty when the library
    // cannot be started.
    CLease Lend() { return m_pool.Lend(); }

    // Whether requests for `path` may go to its server: S_OK, or the status that
    // stands for its server or share this run.  Tries the server and the share on
    // their first use (the share through `lease`), or waits while another thread
    // tries them.
    HRESULT Ready(const CSmbPath& path, CLease& lease);
    // The status for a failed request (errno `err`) on `path`; a lost connection
    // marks the server failed for the rest of the run.
    HRESULT Failed(const CSmbPath& path, int err);
    // Notes a line for the run's report about a server that failed for a lookup (one
    // per server and run).
    void Notice(const CSmbPath& path, HRESULT status);
    // The server's failure is reported already (a folder the walk could not list): no
    // notice of its own, and none that an earlier look noted.
    void Noticed(const CSmbPath& path);

    // The listings' generation before a folder is asked for, and the listing kept
    // when nothing changed since (a change made meanwhile may be missing from it).
    std::uint64_t ListingGeneration();
    void KeepListing(CSmbListing&& listing, std::uint64_t generation);
    // The entry `name` (upper case) of `folder` when that folder's listing is kept:
    // true with `found` set, false when it is not.
    bool LookUpListed(const std::wstring& folder, const std::wstring& name, CSmbListing::CEntry& entry, bool& found);
    // This process changed something on a server.
    void ForgetListing();

    void NewRun();
    // The run is over: the contexts its workers used go, but one, and what it listed.
    void EndRun();
    std::vector<CNetNotice> TakeNotices();
    // Contexts that exist now (lent out or free).
    int Contexts() const { return m_pool.Count(); }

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
    // A server's or share's status this run; `trying` while the thread `by` finds it out.
    struct CState {
        HRESULT status = S_OK;
        bool trying = false;
        std::thread::id by;
        static CState Settled(HRESULT hr) { return CState{hr, false, std::thread::id()}; }
        static CState Trying() { return CState{S_OK, true, std::this_thread::get_id()}; }
    };

    CSmbSession();
    ~CSmbSession() = default;
    HRESULT Probe(const std::wstring& server, int port, int timeoutMs);
    HRESULT ConnectShare(const CSmbPath& path, CLease& lease);
    // The keyring, then the user, for a server that refused; false when neither gave
    // credentials.  One conversation at a time.  `asked` counts the user's tries.
    bool AskCredentials(const CSmbPath& path, int& asked, CLease& lease);
    void UseCredentials(const std::string& key, const CSmbCredentials& creds, CLease& lease);
    void ForgetRunLocked();
    void ForgetListingsLocked();
    // Entries of listed folders kept at most (a few hundred bytes each).
    static constexpr std::size_t kListedEntriesKept = 100000;

    CSmbContextPool m_pool;
    // Everything below; never held across a request (the library calls back for
    // credentials on the asking thread).
    std::mutex m_mutex;
    std::condition_variable m_settled;  // a server's or share's try ended
    std::map<std::wstring, CState> m_servers;  // ServerKey -> status this run
    std::map<std::wstring, CState> m_shares;   // ShareKey -> status this run
    std::map<std::wstring, bool> m_noticed;     // ServerKey -> a notice was given
    std::vector<CNetNotice> m_notices;
    std::unordered_map<std::wstring, CSmbListing> m_listings;  // folder -> its listing
    std::deque<std::wstring> m_listedOrder;                    // folders, oldest first
    std::size_t m_listedEntries = 0;
    std::uint64_t m_listingGeneration = 0;
    CSmbCredentials m_default;
    std::map<std::string, CSmbCredentials> m_perServer;  // lower-case server -> given in the window
    std::set<std::string> m_keyringAsked;                // lower-case servers
    ISmbCredentialsPrompt* m_prompt = nullptr;
    ISmbPasswordStore* m_store = nullptr;
    // Held while the keyring or the user is asked, and while either is replaced.  The
    // prompt's window may run events that ask a server again on the same thread.
    std::recursive_mutex m_logonMutex;
};
