#include "platform/smb/smbcontexts.h"

#include <dlfcn.h>
#include <libsmbclient.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/smb/smbsettings.h"

namespace {

// libsmbclient keeps its per-call scratch memory (a stack of talloc frames) in one
// process-wide variable unless it is given functions for locks and thread-local
// storage, which makes two requests at once corrupt each other even on contexts of
// their own.  Its own installer of the POSIX ones is not exported by every build; the
// utility library's is, under the library's fixed ABI.  They must be in place before
// the first request anyone in the process makes (the first frame decides where the
// stack lives), hence at load time.  Without them every request takes its turn.
struct CSambaThreadFunctions {
    int (*createMutex)(const char* name, void** lock, const char* location);
    void (*destroyMutex)(void* lock, const char* location);
    int (*lockMutex)(void* lock, int lockType, const char* location);
    int (*createTls)(const char* name, void** key, const char* location);
    void (*destroyTls)(void** key, const char* location);
    int (*setTls)(void* key, const void* value, const char* location);
    void* (*getTls)(void* key, const char* location);
};

constexpr int kSambaUnlock = 2;

const CSambaThreadFunctions kPosixThreads = {
    [](const char*, void** lock, const char*) -> int {
        auto* mutex = new (std::nothrow) pthread_mutex_t;
        if (!mutex)
            return ENOMEM;
        pthread_mutex_init(mutex, nullptr);
        *lock = mutex;
        return 0;
    },
    [](void* lock, const char*) {
        pthread_mutex_destroy(static_cast<pthread_mutex_t*>(lock));
        delete static_cast<pthread_mutex_t*>(lock);
    },
    [](void* lock, int lockType, const char*) -> int {
        auto* mutex = static_cast<pthread_mutex_t*>(lock);
        return lockType == kSambaUnlock ? pthread_mutex_unlock(mutex) : pthread_mutex_lock(mutex);
    },
    [](const char*, void** key, const char*) -> int {
        auto* made = new (std::nothrow) pthread_key_t;
        if (!made)
            return ENOMEM;
        if (const int rc = pthread_key_create(made, nullptr); rc != 0) {
            delete made;
            return rc;
        }
        *key = made;
        return 0;
    },
    [](void** key, const char*) {
        auto* made = static_cast<pthread_key_t*>(*key);
        pthread_key_delete(*made);
        delete made;
        *key = nullptr;
    },
    [](void* key, const void* value, const char*) -> int {
        return key ? pthread_setspecific(*static_cast<pthread_key_t*>(key), value) : EINVAL;
    },
    // Asked before the key exists (the library looks for this thread's frames before
    // it makes the key on its first frame): none yet.
    [](void* key, const char*) -> void* {
        return key ? pthread_getspecific(*static_cast<pthread_key_t*>(key)) : nullptr;
    },
};

bool InstallThreadFunctions()
{
    using Install = int (*)(const CSambaThreadFunctions*);
    auto install = reinterpret_cast<Install>(dlvsym(RTLD_DEFAULT, "smb_thread_set_functions", "SAMBA_UTIL_0.0.1"));
    return install && install(&kPosixThreads) == 0;
}

const bool g_threadSafe = InstallThreadFunctions();

// Where the library cannot tell its threads apart: one request at a time, the thread
// that holds the turn free to ask again (a prompt's window runs events).
std::recursive_mutex g_turn;

// The library's module state (its configuration, its log settings, the count of its
// contexts) is set up by the first context and torn down with the last, unguarded.
std::mutex& LibraryMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool HasKerberosTicket()
{
    if (const char* cache = std::getenv("KRB5CCNAME"); cache && *cache)
        return true;
    const std::string file = "/tmp/krb5cc_" + std::to_string(getuid());
    return access(file.c_str(), R_OK) == 0;
}

} // namespace

CSmbContextPool::CLease& CSmbContextPool::CLease::operator=(CLease&& other) noexcept
{
    if (this != &other) {
        Return();
        m_pool = other.m_pool;
        m_entry = std::move(other.m_entry);
        m_turn = std::move(other.m_turn);
    }
    return *this;
}

void CSmbContextPool::CLease::Return()
{
    if (m_entry)
        m_pool->Return(std::move(m_entry));
    if (m_turn.owns_lock())
        m_turn.unlock();
}

void CSmbContextPool::CLease::Refresh()
{
    if (m_entry)
        m_pool->Purge(*m_entry);
}

CSmbContextPool::~CSmbContextPool() { Free(m_free); }

SMBCCTX* CSmbContextPool::Make()
{
    const std::lock_guard<std::mutex> library(LibraryMutex());
    const CSmbSettings settings = SmbSettings();
    SMBCCTX* ctx = smbc_new_context();
    if (!ctx)
        return nullptr;
    smbc_setDebug(ctx, 0);
    // The library's own log lines would land among the run's report; what fails is
    // reported as the program reports it.
    smbc_setLogCallback(ctx, nullptr, [](void*, int, const char*) {});
    smbc_setTimeout(ctx, settings.timeoutMs);
    if (settings.port > 0)
        smbc_setPort(ctx, static_cast<std::uint16_t>(settings.port));
    const bool kerberos = HasKerberosTicket();
    smbc_setOptionUseKerberos(ctx, kerberos);
    smbc_setOptionFallbackAfterKerberos(ctx, 1);
    smbc_setOptionUseCCache(ctx, kerberos);
    // Credentials a server refuses are reported, not quietly replaced by a guest's.
    smbc_setOptionNoAutoAnonymousLogin(ctx, 1);
    smbc_setFunctionAuthDataWithContext(ctx, m_auth);
    if (!smbc_init_context(ctx)) {
        smbc_free_context(ctx, 1);
        return nullptr;
    }
    return ctx;
}

void CSmbContextPool::Free(std::vector<std::unique_ptr<CEntry>>& entries)
{
    if (entries.empty())
        return;
    const std::lock_guard<std::mutex> library(LibraryMutex());
    for (const std::unique_ptr<CEntry>& entry : entries)
        smbc_free_context(entry->ctx, 1);
    entries.clear();
}

bool CSmbContextPool::Parallel() { return g_threadSafe; }

CSmbContextPool::CLease CSmbContextPool::Lend()
{
    CLease lease;
    lease.m_pool = this;
    if (!g_threadSafe)
        lease.m_turn = std::unique_lock<std::recursive_mutex>(g_turn);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_broken)
            return lease;
        if (!m_free.empty()) {
            lease.m_entry = std::move(m_free.back());
            m_free.pop_back();
        } else {
            ++m_count;
        }
    }
    if (lease.m_entry) {
        Purge(*lease.m_entry);
        return lease;
    }
    auto entry = std::make_unique<CEntry>();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        entry->credentials = m_credentials;
        entry->epoch = m_epoch;
    }
    entry->ctx = Make();
    if (!entry->ctx) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        --m_count;
        m_broken = true;
        return lease;
    }
    lease.m_entry = std::move(entry);
    return lease;
}

void CSmbContextPool::Purge(CEntry& entry)
{
    unsigned now;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        now = m_credentials;
    }
    if (entry.credentials == now)
        return;
    // A connection made with the old credentials must not be reused.
    smbc_getFunctionPurgeCachedServers(entry.ctx)(entry.ctx);
    entry.credentials = now;
}

void CSmbContextPool::Return(std::unique_ptr<CEntry> entry)
{
    std::vector<std::unique_ptr<CEntry>> stale;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (entry->epoch == m_epoch) {
            m_free.push_back(std::move(entry));
            return;
        }
        --m_count;
        stale.push_back(std::move(entry));
    }
    Free(stale);
}

void CSmbContextPool::CredentialsChanged()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    ++m_credentials;
}

void CSmbContextPool::Trim()
{
    std::vector<std::unique_ptr<CEntry>> gone;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        while (m_free.size() > 1) {
            gone.push_back(std::move(m_free.back()));
            m_free.pop_back();
        }
        m_count -= static_cast<int>(gone.size());
    }
    Free(gone);
}

void CSmbContextPool::Clear()
{
    std::vector<std::unique_ptr<CEntry>> gone;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ++m_epoch;
        m_broken = false;
        gone.swap(m_free);
        m_count -= static_cast<int>(gone.size());
    }
    Free(gone);
}

int CSmbContextPool::Count() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}
