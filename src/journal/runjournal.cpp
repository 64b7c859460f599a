/*
 * Records a journalled run on disk. CJournalledRun sets up a CRunJournal when no write journal is
 * current yet. The journal's first Record calls Start, which creates the run folder and its
 * manifest. Each Record saves the file's original bytes and appends a synced file line, and Done
 * appends an unsynced done line for the latest entry of that host path. When the run ends, old
 * runs are pruned only if this run wrote something.
 */
#include "journal/runjournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "journal/journalmanifest.h"
#include "journal/journalstore.h"
#include "journal/sha256.h"
#include "platform/writeall.h"
#include "platform/writefence.h"

namespace {

// Counts the runs of this process, so two runs started in the same microsecond still get different
// ids.
int g_runCounter = 0;

bool SyncFolder(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

// Makes `path` and its missing parents private to the user; the parents of a newly
// made folder are synced so that it survives a crash.
bool MakeFolders(const std::string& path)
{
    // An existing path succeeds only if it is a folder. Missing parents are made from the top down
    // by recursion; a missing top-level folder such as "/x", or a path with no slash, fails.
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return false;
    const std::string parent = path.substr(0, slash);
    if (!MakeFolders(parent))
        return false;
    // EEXIST is accepted because another process may create the same folder at the same moment.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    // Syncing the parent makes the new folder's entry durable.
    return SyncFolder(parent);
}

// Run ids sort by the time they began: UTC to the microsecond, then the process and
// its count of runs.
std::string NewRunId()
{
    // The id looks like "<YYYYMMDD-HHMMSS>.000042-1234-1". Zero-padded microseconds keep text
    // order equal to time order within a second.
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    const std::time_t seconds = tv.tv_sec;
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    char micro[16];
    std::snprintf(micro, sizeof micro, ".%06ld", static_cast<long>(tv.tv_usec));
    return std::string(stamp) + micro + "-" + std::to_string(getpid()) + "-" + std::to_string(++g_runCounter);
}

// An errno of 0 is mapped to EIO so that a failure never reports success.
HRESULT LastError() { return HResultFromErrno(errno ? errno : EIO); }

} // namespace

CRunJournal::CRunJournal(std::string command) : m_command(std::move(command)) {}

CRunJournal::~CRunJournal()
{
    // The manifest is synced on close, so unsynced done lines reach the disk here.
    if (m_manifest >= 0) {
        fsync(m_manifest);
        close(m_manifest);
    }
    if (m_folderFd >= 0)
        close(m_folderFd);
}

HRESULT CRunJournal::Start()
{
    const std::string root = JournalRoot();
    if (root.empty())
        return HR_JOURNAL_NO_FOLDER;
    // Disk-full and quota errors report their errno; any other failure is reported as an
    // unwritable journal.
    if (!MakeFolders(root))
        return errno == ENOSPC || errno == EDQUOT ? LastError() : HR_JOURNAL_UNWRITABLE;
    std::string id, folder;
    // On a name clash a new id is drawn, with the counter advanced each time; after more than a
    // hundred clashes it gives up.
    for (int attempt = 0;; ++attempt) {
        id = NewRunId();
        folder = root + "/" + id;
        if (mkdir(folder.c_str(), 0700) == 0)
            break;
        if (errno != EEXIST || attempt > 100)
            return errno == ENOSPC || errno == EDQUOT ? LastError() : HR_JOURNAL_UNWRITABLE;
    }
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // O_EXCL makes sure the manifest is new. The folder descriptor is kept so that later .orig
    // files are created inside this very folder.
    const int fd = dirFd < 0 ? -1 : openat(dirFd, "manifest", O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        const HRESULT hr = LastError();
        if (dirFd >= 0)
            close(dirFd);
        // The empty folder is removed so that no run folder is left without a manifest.
        rmdir(folder.c_str());
        return hr;
    }
    m_manifest = fd;
    m_folderFd = dirFd;
    m_folder = folder;
    m_id = id;
    std::string head = RunLine(id, JournalTimeText(), m_command);
    if (!m_undoes.empty())
        head += UndoesLine(m_undoes);
    // The run line and any undoes line go down in one synced append. Afterwards the run folder and
    // the journal root are synced so that the new run survives a crash.
    HRESULT hr = Append(head, true);
    if (SUCCEEDED(hr) && (fsync(m_folderFd) != 0 || !SyncFolder(root)))
        hr = LastError();
    return hr;
}

HRESULT CRunJournal::Append(const std::string& line, bool sync)
{
    // The file end is remembered before writing so that a partial write can be cut back to it.
    const off_t size = lseek(m_manifest, 0, SEEK_END);
    if (!WriteAll(m_manifest, line.data(), line.size()) || (sync && fsync(m_manifest) != 0)) {
        const HRESULT hr = LastError();
        // A line that did not go down whole must not run into the next one.
        if (size >= 0 && ftruncate(m_manifest, size) == 0)
            fsync(m_manifest);
        return hr;
    }
    return S_OK;
}

HRESULT CRunJournal::Record(const std::wstring& winPath, const std::string& hostPath,
                            const std::vector<std::uint8_t>* before, const std::vector<std::uint8_t>* after)
{
    // Start runs only at the first record, so a run that changes nothing leaves no folder and its
    // RunId stays empty.
    if (m_manifest < 0) {
        const HRESULT hr = Start();
        if (FAILED(hr))
            return hr;
    }
    CJournalEntry entry;
    entry.index = m_next;
    entry.time = JournalTimeText();
    entry.winPath = winPath;
    // Kept as the file really is and with the start folder it lies beneath, so that an
    // undo can reach this very file again and no other.
    if (!CWriteFence::Locate(hostPath, entry.hostPath, entry.root)) {
        entry.hostPath = hostPath;
        entry.root.clear();
    }
    // A null `before` means the file did not exist; its beforeHash stays empty and is written as
    // "-".
    if (before) {
        entry.beforeHash = Sha256Hex(*before);
        const std::string name = std::to_string(entry.index) + ".orig";
        // O_TRUNC overwrites an .orig left by an earlier failed Record, since m_next advances only
        // on success and the same index is used again.
        const int fd = openat(m_folderFd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return LastError();
        const bool ok = WriteAll(fd, before->data(), before->size()) && fsync(fd) == 0;
        const HRESULT hr = ok ? S_OK : LastError();
        close(fd);
        if (!ok) {
            // A partly written original is unlinked so that no incomplete copy remains.
            unlinkat(m_folderFd, name.c_str(), 0);
            return hr;
        }
    }
    if (after)
        entry.afterHash = Sha256Hex(*after);
    // The file line and its root line go down in one append, so both are present or neither is.
    HRESULT hr = Append(FileLine(entry) + (entry.root.empty() ? std::string() : RootLine(entry.index, entry.root)), true);
    // The folder is synced so that the new .orig entry is durable before success is returned.
    if (SUCCEEDED(hr) && before && fsync(m_folderFd) != 0)
        hr = LastError();
    if (FAILED(hr))
        return hr;
    ++m_next;
    // The key is the caller's hostPath, not the located one, so Done must get the same string; a
    // later Record of the path replaces the earlier index.
    m_last[hostPath] = entry.index;
    return S_OK;
}

void CRunJournal::Done(const std::wstring&, const std::string& hostPath)
{
    const auto it = m_last.find(hostPath);
    // Done for a path never recorded, or before Start, does nothing.
    if (it == m_last.end() || m_manifest < 0)
        return;
    // Not synced: a mark lost in a crash leaves the entry unfinished, and an undo then
    // accepts the file in either of its states.
    Append(DoneLine(it->second), false);
}

CJournalledRun::CJournalledRun(const std::string& command, bool enabled)
{
    // When a write journal is already current, this object stays empty and the outer run records
    // everything.
    if (!enabled || CurrentWriteJournal())
        return;
    m_keep = JournalRunsToKeep();
    m_journal = std::make_unique<CRunJournal>(command);
    m_scope = std::make_unique<CWriteJournalScope>(m_journal.get());
}

CJournalledRun::~CJournalledRun()
{
    if (!m_journal)
        return;
    // The scope is released before the journal it was given. RunId is read before the journal is
    // destroyed, and pruning happens after the manifest is closed.
    m_scope.reset();
    const bool wrote = !m_journal->RunId().empty();
    m_journal.reset();
    if (wrote)
        PruneJournalRuns(m_keep);
}
