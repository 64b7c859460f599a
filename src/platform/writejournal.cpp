/*
 * Keeps one process-wide journal pointer, which each scope sets and then puts back to what it
 * replaced.
 */
#include "platform/writejournal.h"

namespace {
IWriteJournal* g_journal = nullptr;
}

IWriteJournal* CurrentWriteJournal() { return g_journal; }

CWriteJournalScope::CWriteJournalScope(IWriteJournal* journal) : m_previous(g_journal)
{
    g_journal = journal;
}

CWriteJournalScope::~CWriteJournalScope() { g_journal = m_previous; }
