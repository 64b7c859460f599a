#pragma once
// The libsmbclient contexts of the process.  A context keeps its own connection to
// each server it met and must not be used by two threads at once, so each is lent to
// one thread at a time: a run's workers each hold one while they ask, and ask side by
// side, each on its own connection.  Contexts are made when every one there is lent
// out, and those past the first go again when a run ends (Trim).
//
// The library's set-up and tear-down of a context touch its process-wide state, which
// it does not guard: they are made one at a time here.  Requests on two contexts run
// side by side once the library keeps its scratch memory per thread (see
// smbcontexts.cpp); where it cannot, each lease waits for the one before.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

typedef struct _SMBCCTX SMBCCTX;

// Called by the library on the asking thread when a server wants credentials.
using SmbAuthFunction = void (*)(SMBCCTX*, const char* server, const char* share, char* workgroup, int workgroupLen,
                                 char* user, int userLen, char* password, int passwordLen);

class CSmbContextPool {
    struct CEntry {
        SMBCCTX* ctx = nullptr;
        unsigned credentials = 0;  // the credentials' generation its connections were made with
        unsigned epoch = 0;        // the pool's epoch it was made in
    };

public:
    explicit CSmbContextPool(SmbAuthFunction auth) : m_auth(auth) {}
    ~CSmbContextPool();
    CSmbContextPool(const CSmbContextPool&) = delete;
    CSmbContextPool& operator=(const CSmbContextPool&) = delete;

    // One context, this thread's alone until the lease ends.
    class CLease {
    public:
        CLease() = default;
        CLease(CLease&& other) noexcept
            : m_pool(other.m_pool), m_entry(std::move(other.m_entry)), m_turn(std::move(other.m_turn))
        {
        }
        CLease& operator=(CLease&& other) noexcept;
        ~CLease() { Return(); }
        SMBCCTX* get() const { return m_entry ? m_entry->ctx : nullptr; }
        explicit operator bool() const { return get() != nullptr; }
        // New credentials were chosen while this context was out: its connections,
        // made with the old ones, are dropped now rather than when it is lent next.
        void Refresh();

    private:
        friend class CSmbContextPool;
        void Return();
        CSmbContextPool* m_pool = nullptr;
        std::unique_ptr<CEntry> m_entry;
        std::unique_lock<std::recursive_mutex> m_turn;  // held where requests take turns
    };

    // A context for this thread: one that is free, else a new one made with the
    // current settings.  Empty when the library cannot be started (said once: the
    // next calls are empty at once, until Clear).
    CLease Lend();
    // The credentials of some server changed: every context drops its connections
    // before its next request (the one lent out now when it comes back, or at Refresh).
    void CredentialsChanged();
    // Frees the free contexts but one (a run is over: its workers are gone).
    void Trim();
    // Frees every free context, and each one lent out when it comes back (the
    // settings changed).
    void Clear();
    // Contexts that exist now, lent out or free (for tests of the pool's bounds).
    int Count() const;
    // Whether requests on two contexts may run at once (the library was given the
    // means to tell its threads apart); else each lease waits for the one before.
    static bool Parallel();

private:
    SMBCCTX* Make();
    void Free(std::vector<std::unique_ptr<CEntry>>& entries);
    void Return(std::unique_ptr<CEntry> entry);
    void Purge(CEntry& entry);

    const SmbAuthFunction m_auth;
    mutable std::mutex m_mutex;  // the members below; never held across a request
    std::vector<std::unique_ptr<CEntry>> m_free;
    int m_count = 0;
    unsigned m_credentials = 0;
    unsigned m_epoch = 0;
    bool m_broken = false;  // the library could not be started
};
