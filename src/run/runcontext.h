#pragma once
// What the threads of one run share, and what each must have of its own.
//
// Shared, and safe to share: the path namespace (its own lock, held for lookups in
// memory, not across the file system's calls on the common paths); the write fence
// and the run journal, which are set up before any worker starts and torn down after
// the last has ended, and which only the run's own thread writes through; the dry-run
// flag (atomic, set between runs); the run's messages, snapshotted when translated.
//
// Each thread's own: the environment's run memory, the folder held open for the
// identity looks, the spare link object of the loads, the existence test's buffers,
// the replace-confirmation answers (only the run's thread asks the user) and the
// temporary-name generator of saves.
#include <memory>

#include "app/messages.h"
#include "platform/environment.h"
#include "platform/winfile.h"

class CRunContext {
public:
    CRunContext();
    ~CRunContext();
    CRunContext(const CRunContext&) = delete;
    CRunContext& operator=(const CRunContext&) = delete;

    // Held by every worker thread for as long as it works for the run.
    class CWorkerScope {
    public:
        explicit CWorkerScope(const CRunContext& run);
        CWorkerScope(const CWorkerScope&) = delete;
        CWorkerScope& operator=(const CWorkerScope&) = delete;

    private:
        CMessageSnapshotUse m_messages;
        CEnvironmentCache m_environment;
        CFolderHoldScope m_folders;
    };

private:
    // Null when no translator is set: the program's own texts are constant.
    std::unique_ptr<CMessageSnapshot> m_pMessages;
};
