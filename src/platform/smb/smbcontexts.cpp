#include "platform/smb/smbcontexts.h"

#include <libsmbclient.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/smb/smbsettings.h"

namespace {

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
    }
    return *this;
}

void CSmbContextPool::CLease::Return()
{
    if (m_entry)
        m_pool->Return(std::move(m_entry));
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

CSmbContextPool::CLease CSmbContextPool::Lend()
{
    CLease lease;
    lease.m_pool = this;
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
