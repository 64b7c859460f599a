#pragma once
// The journal of one writing run: before a file changes, its original bytes and a
// manifest line are on disk in the run's folder; after the change, the manifest says
// the new state is in place.  The folder is made at the first change, so a run that
// writes nothing leaves no trace.
#include <map>
#include <memory>
#include <string>

#include "platform/writejournal.h"

class CRunJournal : public IWriteJournal {
public:
    // `command`: the run's command line or the name of the command.
    explicit CRunJournal(std::string command);
    ~CRunJournal() override;
    CRunJournal(const CRunJournal&) = delete;
    CRunJournal& operator=(const CRunJournal&) = delete;

    HRESULT Record(const std::wstring& winPath, const std::string& hostPath, const std::vector<std::uint8_t>* before,
                   const std::vector<std::uint8_t>* after) override;
    void Done(const std::wstring& winPath, const std::string& hostPath) override;

    // Marks the run as the undo of run `id` (before its first change): `--undo`
    // without a name then passes over it.
    void SetUndoes(const std::string& id) { m_undoes = id; }

    // Empty until the first change was recorded.
    const std::string& RunId() const { return m_id; }
    int Recorded() const { return m_next; }

private:
    HRESULT Start();
    HRESULT Append(const std::string& line, bool sync);

    std::string m_command;
    std::string m_undoes;
    std::string m_id;
    std::string m_folder;
    int m_manifest = -1;
    int m_folderFd = -1;
    int m_next = 0;
    std::map<std::string, int> m_last;  // host path -> its last entry
};

// A journal for the life of a run unless one is installed already (an outer run owns
// it) or `enabled` is false (a dry run writes nothing).  When a journalled run ends,
// runs beyond the number to keep are pruned.
class CJournalledRun {
public:
    CJournalledRun(const std::string& command, bool enabled = true);
    ~CJournalledRun();
    CJournalledRun(const CJournalledRun&) = delete;
    CJournalledRun& operator=(const CJournalledRun&) = delete;
    // The run's journal, or nullptr when this scope installed none.
    CRunJournal* Journal() const { return m_journal.get(); }

private:
    std::unique_ptr<CRunJournal> m_journal;
    std::unique_ptr<CWriteJournalScope> m_scope;
    int m_keep = 0;  // read when the run begins: the profile may be gone when it ends
};
