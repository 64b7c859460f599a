/*
 * Takes a message snapshot only when a translator is set; each worker scope is handed that
 * snapshot, or null without one.
 */
#include "run/runcontext.h"

CRunContext::CRunContext()
{
    if (HasMessageTranslator())
        m_pMessages = std::make_unique<CMessageSnapshot>();
}

CRunContext::~CRunContext() = default;

CRunContext::CWorkerScope::CWorkerScope(const CRunContext& run) : m_messages(run.m_pMessages.get()) {}
