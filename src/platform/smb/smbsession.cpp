/*
 * Turns UNC paths into server, share and folder names and then into percent-encoded smb URLs, and
 * keeps the one process-wide session that each SMB request goes through. For each run it records
 * whether every server answered a TCP probe and whether each share could be opened, so that one
 * thread makes each attempt while the others wait on it. It feeds the library's credential
 * callback from per-server or default credentials; when a share refuses, it tries the keyring and
 * then the prompt, and makes the pool's contexts drop their old connections. It also caches folder
 * listings up to a size limit, with a generation counter so no stale listing is kept, and queues
 * one notice per server for the run's report. m_mutex guards this state and is released across
 * every network call, while m_logonMutex makes credential prompts take turns.
 */
#include "platform/smb/smbsession.h"

#include <libsmbclient.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/wstrings.h"

namespace {

bool IsSep(wchar_t c) { return c == L'\\' || c == L'/'; }

// Percent-encodes one name for a URL: everything but unreserved ASCII.
void AppendEncoded(std::string& url, const std::wstring& name)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string bytes;
    AppendUtf8(bytes, name);
    // Non-ASCII names are encoded byte by byte from UTF-8, so "é" becomes "%C3%A9", a space
    // becomes "%20", and "$" stays literal so "C$" stays "C$".
    for (unsigned char c : bytes) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == '$') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            // High nibble first, then low: the byte 0x2F is written as "%2F".
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
}

// Errors that say the connection itself is gone or never came, not the request.
bool IsConnectionError(int err)
{
    // EIO counts as a lost connection too, so Failed marks the whole server lost on it and
    // ConnectShare answers HR_BAD_NETPATH.
    switch (err) {
    case ECONNREFUSED:
    case ECONNRESET:
    case ECONNABORTED:
    case ETIMEDOUT:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
    case EHOSTDOWN:
    case EPIPE:
    case ENOTCONN:
    case EIO:
        return true;
    default:
        return false;
    }
}

void CopyOut(char* dest, int size, const std::string& value)
{
    // snprintf cuts the value to size-1 bytes and always ends it with a NUL; a null buffer or a
    // size of 0 is left untouched.
    if (dest && size > 0)
        std::snprintf(dest, static_cast<std::size_t>(size), "%s", value.c_str());
}

void AuthCallback(SMBCCTX* /*ctx*/, const char* server, const char* /*share*/, char* workgroup, int workgroupLen,
                  char* user, int userLen, char* password, int passwordLen)
{
    CSmbCredentials creds;
    CSmbSession::Get().CredentialsFor(server ? server : "", creds);
    CopyOut(user, userLen, creds.user);
    CopyOut(password, passwordLen, creds.password);
    // The library's own workgroup stays as it is unless the credentials name a domain.
    if (!creds.domain.empty())
        CopyOut(workgroup, workgroupLen, creds.domain);
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// libsmbclient keeps some of what each new context sets up (its log settings) for the
// life of the process, and each thread that asked keeps the small stack of its
// scratch frames after it ends (the library gives it no destructor); the leak check
// of a sanitized build is told so.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libsmbclient.so\nleak:libsmbconf.so\nleak:libsamba-debug-samba4.so\nleak:libtalloc.so\nleak:libsamba-util.so\n";
}
#endif

bool ParseSmbPath(const std::wstring& unc, CSmbPath& out)
{
    out = CSmbPath{};
    // Needs two leading separators and at least one more character, so "\\" alone fails.
    if (unc.size() < 3 || !IsSep(unc[0]) || !IsSep(unc[1]))
        return false;
    std::vector<std::wstring> parts;
    std::wstring cur;
    // Runs one step past the end so the last name is flushed even with no separator after it.
    for (std::size_t i = 2; i <= unc.size(); ++i) {
        if (i == unc.size() || IsSep(unc[i])) {
            if (cur == L"..") {
                // ".." climbs only within the share: "\\srv\docs\a\..\b" gives comps {b}, while
                // "\\srv\docs\.." keeps server and share.
                if (parts.size() > 2)
                    parts.pop_back();
            } else if (!cur.empty() && cur != L".") {
                parts.push_back(cur);
            }
            cur.clear();
        } else {
            cur += unc[i];
        }
    }
    // A third leading separator ("\\\srv") is refused, as is a path whose names are all "." or
    // "..".
    if (parts.empty() || unc[2] == L'\\' || unc[2] == L'/')
        return false;
    out.server = parts[0];
    if (parts.size() > 1)
        out.share = parts[1];
    // min keeps the start in range when only a server, or a server and a share, were given,
    // leaving comps empty.
    out.comps.assign(parts.begin() + std::min<std::ptrdiff_t>(2, static_cast<std::ptrdiff_t>(parts.size())),
                     parts.end());
    return true;
}

std::string CSmbPath::Url() const
{
    std::string url = "smb://";
    AppendEncoded(url, server);
    url += '/';
    if (!share.empty()) {
        AppendEncoded(url, share);
        url += '/';
    }
    for (std::size_t i = 0; i < comps.size(); ++i) {
        if (i > 0)
            url += '/';
        AppendEncoded(url, comps[i]);
    }
    return url;
}

// Keys are upper-cased so lookups ignore case: "\\SRV" and "\\SRV\DOCS".
std::wstring CSmbPath::ServerKey() const { return UpperCase(L"\\\\" + server); }

std::wstring CSmbPath::ShareKey() const { return UpperCase(L"\\\\" + server + L"\\" + share); }

CSmbSession& CSmbSession::Get()
{
    static CSmbSession session;
    return session;
}

CSmbSession::CSmbSession() : m_pool(AuthCallback) {}

void CSmbSession::ForgetRunLocked()
{
    // Server and share outcomes are dropped, so the next run probes and connects again; called
    // with m_mutex held.
    m_servers.clear();
    m_shares.clear();
    m_noticed.clear();
    m_notices.clear();
    ForgetListingsLocked();
}

void CSmbSession::ForgetListingsLocked()
{
    m_listings.clear();
    m_listedOrder.clear();
    m_listedEntries = 0;
    // The bump makes KeepListing turn away any listing that began before this point.
    ++m_listingGeneration;
}

void CSmbSession::Reset()
{
    // The pool is cleared before m_mutex is taken; the pool is never called while m_mutex is held.
    m_pool.Clear();
    const std::lock_guard<std::mutex> lock(m_mutex);
    ForgetRunLocked();
}

void CSmbSession::EndRun()
{
    m_pool.Trim();
    ForgetListing();
}

void CSmbSession::NewRun()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    ForgetRunLocked();
}

std::vector<CNetNotice> CSmbSession::TakeNotices()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<CNetNotice> out;
    out.swap(m_notices);
    return out;
}

void CSmbSession::Notice(const CSmbPath& path, HRESULT status)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // operator[] inserts false the first time a server is seen; only its first notice in a run is
    // kept.
    if (m_noticed[path.ServerKey()])
        return;
    m_noticed[path.ServerKey()] = true;
    m_notices.push_back(CNetNotice{L"\\\\" + path.server, status});
}

void CSmbSession::Noticed(const CSmbPath& path)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_noticed[path.ServerKey()] = true;
    const std::wstring server = L"\\\\" + path.server;
    // The caller reports this server itself, so a notice another thread already queued for it is
    // taken back.
    m_notices.erase(std::remove_if(m_notices.begin(), m_notices.end(),
                                   [&](const CNetNotice& n) { return EqualsNoCase(n.server, server); }),
                    m_notices.end());
}

std::uint64_t CSmbSession::ListingGeneration()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_listingGeneration;
}

void CSmbSession::KeepListing(CSmbListing&& listing, std::uint64_t generation)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // The listing began before a change or a new run forgot the listings, so it may show old
    // contents and is dropped.
    if (generation != m_listingGeneration)
        return;
    const std::wstring folder = listing.folder;
    auto [at, added] = m_listings.try_emplace(folder);
    if (added)
        m_listedOrder.push_back(folder);
    // When a folder is listed again, its old entry count is replaced, not added to.
    m_listedEntries -= at->second.entries.size();
    m_listedEntries += listing.entries.size();
    at->second = std::move(listing);
    // Bounded whatever the tree's size: past it, the folders listed first go (a run
    // looks at the files in the order it listed them).
    while (m_listedEntries > kListedEntriesKept && m_listedOrder.size() > 1) {
        auto oldest = m_listings.find(m_listedOrder.front());
        m_listedOrder.pop_front();
        if (oldest != m_listings.end()) {
            m_listedEntries -= oldest->second.entries.size();
            m_listings.erase(oldest);
        }
    }
}

bool CSmbSession::LookUpListed(const std::wstring& folder, const std::wstring& name, CSmbListing::CEntry& entry,
                               bool& found)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    auto listing = m_listings.find(folder);
    // False means nothing is cached and the caller must ask the server; true with found false
    // means the folder is cached and the name is not in it.
    if (listing == m_listings.end())
        return false;
    auto it = listing->second.entries.find(name);
    found = it != listing->second.entries.end();
    if (found)
        entry = it->second;
    return true;
}

void CSmbSession::ForgetListing()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    ForgetListingsLocked();
}

void CSmbSession::SetDefaultCredentials(const CSmbCredentials& creds)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_default = creds;
}

void CSmbSession::SetPrompt(ISmbCredentialsPrompt* prompt)
{
    // Takes the log-on mutex before m_mutex, the same order AskCredentials uses, so a swap waits
    // for a prompt that is running.
    const std::lock_guard<std::recursive_mutex> logon(m_logonMutex);
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_prompt = prompt;
}

void CSmbSession::SetPasswordStore(ISmbPasswordStore* store)
{
    const std::lock_guard<std::recursive_mutex> logon(m_logonMutex);
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_store = store;
}

void CSmbSession::CredentialsFor(const std::string& server, CSmbCredentials& out)
{
    std::string key = server;
    // Lower-cased so it matches the keys UseCredentials stores; with no per-server entry, the
    // defaults are used.
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_perServer.find(key);
    if (it != m_perServer.end()) {
        out = it->second;
        return;
    }
    out = m_default;
}

HRESULT CSmbSession::Probe(const std::wstring& server, int port, int timeoutMs)
{
    struct CShared {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool reached = false;
    };
    // Shared ownership lets the detached thread outlive this call and still write its result.
    auto shared = std::make_shared<CShared>();
    const std::string host = WideToUtf8(server);
    // The look-up and the connection run on their own thread: a name service that
    // does not answer cannot be interrupted, only left behind.
    std::thread([shared, host, port, timeoutMs] {
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        bool reached = false;
        if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) == 0) {
            for (addrinfo* ai = found; ai && !reached; ai = ai->ai_next) {
                // Non-blocking, so connect returns EINPROGRESS and poll bounds the wait for each
                // address to timeoutMs.
                const int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
                if (fd < 0)
                    continue;
                if (connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
                    reached = true;
                } else if (errno == EINPROGRESS) {
                    pollfd p{fd, POLLOUT, 0};
                    int err = 0;
                    socklen_t len = sizeof err;
                    // A writable socket alone does not mean it connected; SO_ERROR tells whether
                    // the connect succeeded.
                    reached = poll(&p, 1, timeoutMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 &&
                              err == 0;
                }
                close(fd);
            }
            freeaddrinfo(found);
        }
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->finished = true;
        shared->reached = reached;
        shared->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(shared->mutex);
    // On a timeout this returns HR_BAD_NETPATH while the thread goes on; its later write lands in
    // the shared state, which its own copy keeps alive.
    shared->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return shared->finished; });
    return shared->finished && shared->reached ? S_OK : HR_BAD_NETPATH;
}

HRESULT CSmbSession::ConnectShare(const CSmbPath& path, CLease& lease)
{
    SMBCCTX* ctx = lease.get();
    CSmbPath root = path;
    root.comps.clear();
    // Each refusal may lead to new credentials and another try at opening the share's root.
    for (int asked = 0;; ++asked) {
        SMBCFILE* dir = smbc_getFunctionOpendir(ctx)(ctx, root.Url().c_str());
        if (dir) {
            smbc_getFunctionClosedir(ctx)(ctx, dir);
            return S_OK;
        }
        const int err = errno;
        // EINVAL is treated like a server that does not answer.
        if (IsConnectionError(err) || err == EINVAL)
            return HR_BAD_NETPATH;
        // These errors say the share does not exist.
        if (err == ENOENT || err == ENODEV || err == ENXIO || err == ENOTDIR)
            return HR_BAD_NET_NAME;
        if (err != EACCES && err != EPERM)
            return HResultFromErrno(err);
        // Refused: the credentials, or only this share?  The server's own listing
        // takes the same credentials without a share's permissions.
        CSmbCredentials creds;
        // With no credentials, a refusal stays E_ACCESSDENIED; if the server's listing refuses the
        // same credentials, they are rejected outright and HR_LOGON_FAILURE is answered.
        CredentialsFor(WideToUtf8(path.server), creds);
        HRESULT refused = E_ACCESSDENIED;
        if (!creds.Empty()) {
            CSmbPath server = path;
            server.share.clear();
            server.comps.clear();
            SMBCFILE* list = smbc_getFunctionOpendir(ctx)(ctx, server.Url().c_str());
            if (list)
                smbc_getFunctionClosedir(ctx)(ctx, list);
            else if (errno == EACCES || errno == EPERM)
                refused = HR_LOGON_FAILURE;
        }
        // False when there is no prompt, after three prompts, or when the user cancels; the last
        // refusal is then returned.
        if (!AskCredentials(path, asked, lease))
            return refused;
    }
}

bool CSmbSession::AskCredentials(const CSmbPath& path, int& asked, CLease& lease)
{
    // Recursive: while the prompt runs its window's events, the same thread can come back here
    // through Ready; other threads wait until the prompt ends.
    const std::lock_guard<std::recursive_mutex> logon(m_logonMutex);
    const std::string key = WideToUtf8(LowerCase(path.server));
    ISmbCredentialsPrompt* prompt;
    ISmbPasswordStore* store;
    bool firstRefusal;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        prompt = m_prompt;
        store = m_store;
        // Only once per server for the session's life, since ForgetRunLocked does not clear
        // m_keyringAsked.
        firstRefusal = store && m_keyringAsked.insert(key).second;
    }
    // The keyring is asked only once a server refused: a guest share needs none,
    // and a desktop without a keyring service costs nothing then.  What it keeps
    // is tried before the user is asked, without counting as one of the user's tries.
    CSmbCredentials creds;
    if (firstRefusal && store->Lookup(path.server, creds)) {
        UseCredentials(key, creds, lease);
        // Cancels the loop's ++asked: with asked at 0 it becomes -1, and the next try is 0 again.
        --asked;
        return true;
    }
    CredentialsFor(WideToUtf8(path.server), creds);
    bool remember = false;
    // Prompts are shown at asked 0, 1 and 2; the fourth refusal ends the loop.
    if (!prompt || asked >= 3 || !prompt->Ask(path.server, creds, remember))
        return false;
    UseCredentials(key, creds, lease);
    if (remember && store)
        store->Store(path.server, creds);
    return true;
}

void CSmbSession::UseCredentials(const std::string& key, const CSmbCredentials& creds, CLease& lease)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_perServer[key] = creds;
    }
    // Every pooled context is marked stale, and this lease drops its connections now so the retry
    // uses the new credentials.
    m_pool.CredentialsChanged();
    lease.Refresh();
}

HRESULT CSmbSession::Ready(const CSmbPath& path, CLease& lease)
{
    const std::wstring serverKey = path.ServerKey();
    const std::wstring shareKey = path.ShareKey();
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        auto server = m_servers.find(serverKey);
        if (server == m_servers.end()) {
            // Trying is recorded before the unlock, so other threads wait for this probe instead
            // of starting their own.
            m_servers[serverKey] = CState::Trying();
            lock.unlock();
            const CSmbSettings settings = SmbSettings();
            // Port 445 unless the settings give a positive port.
            const HRESULT hr = Probe(path.server, settings.port > 0 ? settings.port : 445, settings.timeoutMs);
            lock.lock();
            m_servers[serverKey] = CState::Settled(hr);
            m_settled.notify_all();
            // Starts over after relocking, because the map may have changed while it was unlocked.
            continue;
        }
        if (server->second.trying) {
            m_settled.wait(lock);
            continue;
        }
        // A failed server, or a path that names only the server, ends here.
        if (FAILED(server->second.status) || path.share.empty())
            return server->second.status;
        auto share = m_shares.find(shareKey);
        if (share == m_shares.end()) {
            m_shares[shareKey] = CState::Trying();
            lock.unlock();
            const HRESULT hr = ConnectShare(path, lease);
            lock.lock();
            if (hr == HR_BAD_NETPATH) {
                // The server itself did not answer: it stands failed, the share untried.
                m_servers[serverKey] = CState::Settled(hr);
                // The share is erased rather than settled, so after the server is next retried the
                // share is connected again.
                m_shares.erase(shareKey);
            } else {
                m_shares[shareKey] = CState::Settled(hr);
            }
            m_settled.notify_all();
            continue;
        }
        if (share->second.trying && share->second.by == std::this_thread::get_id()) {
            // Asked again while this thread's log-on prompt runs its window's events:
            // answered as the first ask will be, without waiting for itself.
            lock.unlock();
            // This answer is not stored; the outer ConnectShare settles the share.
            return ConnectShare(path, lease);
        }
        if (share->second.trying) {
            m_settled.wait(lock);
            continue;
        }
        return share->second.status;
    }
}

HRESULT CSmbSession::Failed(const CSmbPath& path, int err)
{
    if (IsConnectionError(err)) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // The server then stands failed for the rest of the run, and later Ready calls return
        // HR_NETNAME_DELETED without trying.
        m_servers[path.ServerKey()] = CState::Settled(HR_NETNAME_DELETED);
        return HR_NETNAME_DELETED;
    }
    switch (err) {
    case ENOENT:
        return HR_FILE_NOT_FOUND;
    case ENOTDIR:
        return HR_PATH_NOT_FOUND;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
        return HR_SHARING_VIOLATION;
    case EACCES:
    case EPERM:
    case EROFS:
        return E_ACCESSDENIED;
    default:
        return HResultFromErrno(err);
    }
}
