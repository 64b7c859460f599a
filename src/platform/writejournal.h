#pragma once
// The seam between the file layer and the journal that lets a user take a run back.
// While a journal is installed, every change the file layer makes to a file (an
// atomic replace, a write in place, a removal, a creation) is told to it first; the
// change happens only when the journal has made its entry durable.  With no journal
// installed, writes go ahead as before.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/hresult.h"

class IWriteJournal {
public:
    virtual ~IWriteJournal() = default;

    // `hostPath` (reached as `winPath`) is about to change.  `before` is its whole
    // content now (nullptr: the change creates it); `after` is its whole content once
    // changed (nullptr: the change removes it).  Returns once the entry, original
    // bytes included, is on disk; a failure means the change must not be made.
    virtual HRESULT Record(const std::wstring& winPath, const std::string& hostPath,
                           const std::vector<std::uint8_t>* before,
                           const std::vector<std::uint8_t>* after) = 0;

    // The change last recorded for `hostPath` is in place.
    virtual void Done(const std::wstring& winPath, const std::string& hostPath) = 0;
};

// The journal changes of this process go to, or nullptr.
IWriteJournal* CurrentWriteJournal();

// Installs a journal for the life of the scope (scopes nest; the innermost counts).
class CWriteJournalScope {
public:
    explicit CWriteJournalScope(IWriteJournal* journal);
    ~CWriteJournalScope();
    CWriteJournalScope(const CWriteJournalScope&) = delete;
    CWriteJournalScope& operator=(const CWriteJournalScope&) = delete;

private:
    IWriteJournal* m_previous;
};
