/*
 * Finds the journal folder from the environment and works on the run folders under it. It lists
 * runs in id order, loads a run's manifest and its saved original bytes, picks the run a take-back
 * means, counts a run's files, and prunes old runs. Every file read goes through ReadSmallFile
 * with a size limit, and every run name must pass IsJournalRunId before it is joined into a path.
 */
#include "journal/journalstore.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/profile.h"

namespace {

// O_NOFOLLOW refuses a symbolic link as the final component, and the regular-file check refuses
// devices and FIFOs. The limit is checked against fstat's size and again while reading, because
// the file can grow in between. On failure `text` may hold a partial read.
bool ReadSmallFile(const std::string& path, std::string& text, std::size_t limit)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > limit) {
        close(fd);
        return false;
    }
    text.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0)
            break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > limit) {
            close(fd);
            return false;
        }
    }
    close(fd);
    return true;
}

// A run of another process that is still alive is never pruned from under it: its id
// names the process ("<time>-<pid>-<n>").
bool RunOfLiveProcess(const std::string& id)
{
    // Example: for "<stamp>-4242-3", last is the dash before "3" and before is the dash before
    // "4242", and strtol stops at the next dash. An id with fewer than two dashes gives false.
    const std::size_t last = id.rfind('-');
    const std::size_t before = last == std::string::npos || last == 0 ? std::string::npos : id.rfind('-', last - 1);
    if (before == std::string::npos)
        return false;
    const long pid = std::strtol(id.c_str() + before + 1, nullptr, 10);
    // Runs of this very process do not count as live, so they can be pruned.
    if (pid <= 0 || pid == getpid())
        return false;
    // Signal 0 only tests whether the process exists; EPERM means it exists but belongs to another
    // user. Any process holding that pid counts.
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

std::string JournalRoot()
{
    std::string base;
    // Only absolute values are used; a relative XDG_DATA_HOME falls back to HOME.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/')
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h == '/')
        base = std::string(h) + "/.local/share";
    else
        return std::string();
    return base + "/Quorvel/journal";
}

bool IsJournalRunId(const std::string& id)
{
    // Names made only of dots, such as "." and "..", are refused, and so is any name longer than
    // 64 characters.
    if (id.empty() || id.size() > 64 || id.find_first_not_of('.') == std::string::npos)
        return false;
    return id.find_first_not_of("0123456789-.") == std::string::npos;
}

std::vector<std::string> ListJournalRuns()
{
    std::vector<std::string> ids;
    const std::string root = JournalRoot();
    if (root.empty())
        return ids;
    std::error_code ec;
    // The error-code overloads keep a missing folder from throwing; the loop stops at the first
    // error. Symbolic links to folders are left out.
    for (std::filesystem::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (IsJournalRunId(name) && it->is_directory(ec) && !it->is_symlink(ec))
            ids.push_back(name);
    }
    // Run ids begin with a zero-padded UTC stamp, so sorting them as text orders them by start
    // time.
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool LoadJournalRun(const std::string& id, CJournalRun& run)
{
    if (!IsJournalRunId(id))
        return false;
    const std::string root = JournalRoot();
    if (root.empty())
        return false;
    // Resetting `run` keeps nothing from an earlier load. The id check refuses a manifest whose
    // run line names a different run than its folder.
    run = CJournalRun();
    run.folder = root + "/" + id;
    std::string text;
    if (!ReadSmallFile(run.folder + "/manifest", text, 256u << 20))
        return false;
    return ParseJournalManifest(text, run) && run.id == id;
}

std::string NewestRunToUndo(std::vector<std::string>& newerUndos)
{
    newerUndos.clear();
    const std::vector<std::string> ids = ListJournalRuns();
    // Walks from newest to oldest and inserts undo runs at the front, so newerUndos ends up oldest
    // first.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        CJournalRun run;
        // An unreadable run is named as it is: the undo then says it cannot read it.
        if (LoadJournalRun(*it, run) && !run.undoes.empty()) {
            newerUndos.insert(newerUndos.begin(), *it);
            continue;
        }
        return *it;
    }
    return std::string();
}

bool ReadJournalOriginal(const CJournalRun& run, const CJournalEntry& entry, std::vector<std::uint8_t>& data)
{
    std::string text;
    if (!ReadSmallFile(run.folder + "/" + std::to_string(entry.index) + ".orig", text, 64u << 20))
        return false;
    data.assign(text.begin(), text.end());
    return true;
}

CJournalRunCounts CountJournalRun(const CJournalRun& run)
{
    // Only the last entry for a path decides its state. Example: A not done, A done, B not done
    // give files {A, B} and pending {B}, so 2 files with 1 in place.
    std::set<std::string> files, pending;
    for (const CJournalEntry& entry : run.entries) {
        files.insert(entry.hostPath);
        if (entry.done)
            pending.erase(entry.hostPath);
        else
            pending.insert(entry.hostPath);
    }
    return {files.size(), files.size() - pending.size()};
}

int JournalRunsToKeep()
{
    const int value = Profile().GetInt(L"Options", L"Journal Runs", kDefaultJournalRuns);
    return std::clamp(value, 0, kJournalRunsLimit);
}

int PruneJournalRuns(int keep)
{
    std::vector<std::string> ids = ListJournalRuns();
    const std::string root = JournalRoot();
    int removed = 0;
    // Example: with 25 ids and keep 20, i runs 0 to 4, the five oldest. Live runs among them are
    // skipped, not replaced by newer ones. The keep >= 0 test guards the cast.
    for (std::size_t i = 0; keep >= 0 && i + static_cast<std::size_t>(keep) < ids.size(); ++i) {
        if (RunOfLiveProcess(ids[i]))
            continue;
        std::error_code ec;
        // A run counts as removed only if something was deleted and no error was reported.
        if (std::filesystem::remove_all(root + "/" + ids[i], ec) > 0 && !ec)
            ++removed;
    }
    return removed;
}
