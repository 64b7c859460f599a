#include "platform/winfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/filelock.h"
#include "platform/netfiles.h"
#include "platform/winpath.h"
#include "platform/writeall.h"
#include "platform/writefence.h"
#include "platform/wstrings.h"

namespace {

// Which of the two "not found" statuses Windows would give: the file is missing, or
// already its folder is.
HRESULT NotFoundStatus(const std::wstring& winPath)
{
    std::string parent;
    if (CPathNamespace::Get().ResolveForCreate(winPath, parent))
        return HR_FILE_NOT_FOUND;
    return HR_PATH_NOT_FOUND;
}

// Reads an open regular file to its end and closes it; more than maxBytes fails with
// HR_INVALID_DATA.  The bytes go straight into `data`, sized from `sizeHint` (the
// size the file had when looked at) plus one, so that a file that has not grown is
// read by one call that comes back short: a regular file returns less than asked
// only at its end.
std::size_t SizeOf(const struct stat& st) { return static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)); }

HRESULT ReadToEndAndClose(int fd, std::vector<std::uint8_t>& data, std::size_t maxBytes, std::size_t sizeHint)
{
    std::size_t have = 0;
    std::size_t ask = std::min(sizeHint, maxBytes) + 1;
    for (;;) {
        data.resize(have + ask);
        ssize_t n = read(fd, data.data() + have, ask);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            close(fd);
            data.clear();
            return HResultFromErrno(err);
        }
        have += static_cast<std::size_t>(n);
        if (have > maxBytes) {
            close(fd);
            data.clear();
            return HR_INVALID_DATA;
        }
        if (static_cast<std::size_t>(n) < ask)
            break;
        ask = std::min<std::size_t>(std::max<std::size_t>(have, 65536), maxBytes + 1 - have);
    }
    data.resize(have);
    close(fd);
    return S_OK;
}


} // namespace

HRESULT ReadHostFile(const std::string& hostPath, std::vector<std::uint8_t>& data, std::size_t maxBytes)
{
    data.clear();
    HRESULT hr = S_OK;
    struct stat st;
    int fd = OpenRegularFile(hostPath, O_RDONLY, hr, &st);
    if (fd < 0)
        return hr;
    return ReadToEndAndClose(fd, data, maxBytes, SizeOf(st));
}

HRESULT ReadFileAt(int dirFd, const std::string& name, std::vector<std::uint8_t>& data, std::size_t maxBytes)
{
    data.clear();
    const int fd = openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat st;
    if (fd < 0)
        return errno == ELOOP ? HR_STOPPED_ON_SYMLINK : HResultFromErrno(errno);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return HR_CANT_ACCESS_FILE;
    }
    return ReadToEndAndClose(fd, data, maxBytes, SizeOf(st));
}

namespace {

// The look GetFileId just took at a file, kept for the open that follows it in a run
// (identity first, then the load): one look serves both.  Used once, for that path.
// `fd` is the file already open for reading when the look was an open.
struct CRecentLook {
    std::wstring winPath;  // the path GetFileId was asked about
    std::string path;      // its host path
    bool spelled = false;  // `path` is winPath as spelled (Translate), not looked up
    struct stat st {};
    int fd = -1;
    bool valid = false;

    void Forget()
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
        valid = false;
    }
    ~CRecentLook() { Forget(); }
};

thread_local CRecentLook t_recentLook;

// Reading only: nothing that creates, truncates or writes.
bool IsPlainRead(int flags)
{
    return (flags & O_ACCMODE) == O_RDONLY && !(flags & (O_CREAT | O_TRUNC | O_APPEND));
}

// The host path of `winPath` as spelled (CPathNamespace::Translate), taken from the
// look GetFileId just took at it when there is one: a run's load translates no path
// twice.
bool TranslateSpelled(const std::wstring& winPath, std::string& host)
{
    if (t_recentLook.valid && t_recentLook.spelled && t_recentLook.winPath == winPath) {
        host = t_recentLook.path;
        return true;
    }
    return CPathNamespace::Get().Translate(winPath, host);
}

} // namespace

HRESULT ReadWholeFile(const std::wstring& winPath, std::vector<std::uint8_t>& data, std::size_t maxBytes)
{
    data.clear();
    if (INetFiles* net = NetFilesFor(winPath))
        return net->Read(winPath, data, maxBytes);
    thread_local std::string host;  // a run reads thousands of files: one buffer
    CPathNamespace& ns = CPathNamespace::Get();
    struct stat st;
    HRESULT hr = S_OK;
    int fd = TranslateSpelled(winPath, host) ? OpenRegularFile(host, O_RDONLY, hr, &st) : -1;
    if (fd < 0 && (hr == S_OK || hr == HR_FILE_NOT_FOUND || hr == HR_PATH_NOT_FOUND)) {
        if (!ns.Resolve(winPath, host))
            return NotFoundStatus(winPath);
        fd = OpenRegularFile(host, O_RDONLY, hr, &st);
    }
    if (fd < 0)
        return hr;
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        close(fd);
        return HR_INVALID_DATA;
    }
    // Read to the end rather than trusting the size: files may grow, and some report none.
    return ReadToEndAndClose(fd, data, maxBytes, SizeOf(st));
}

int OpenRegularFile(const std::string& hostPath, int flags, HRESULT& hr, struct stat* stOut)
{
    struct stat st;
    if (t_recentLook.valid && t_recentLook.path == hostPath) {
        // As fresh as a stat of our own would be: the look after the open decides.
        st = t_recentLook.st;
        const int kept = t_recentLook.fd;
        t_recentLook.fd = -1;
        t_recentLook.Forget();
        if (kept >= 0) {
            // Opened without blocking and looked at after the open: a regular file.
            if (IsPlainRead(flags)) {
                if (stOut)
                    *stOut = st;
                hr = S_OK;
                return kept;
            }
            close(kept);
        }
    } else if (stat(hostPath.c_str(), &st) != 0) {
        hr = HResultFromErrno(errno);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        hr = S_ISDIR(st.st_mode) ? E_ACCESSDENIED : HR_CANT_ACCESS_FILE;
        return -1;
    }
    // The name may have been replaced by a pipe since: the open must not wait for a
    // writer, and what it opened is looked at again.
    int fd = open(hostPath.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        hr = HResultFromErrno(errno);
        return -1;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        hr = HR_CANT_ACCESS_FILE;
        return -1;
    }
    // O_NONBLOCK stays: it changes nothing for a regular file, and clearing it would
    // cost a call for every shortcut of a run.
    if (stOut)
        *stOut = st;
    hr = S_OK;
    return fd;
}

namespace {

// The folder a run is reading files from, held open while the run stays in it: the
// files of one folder come one after another, and opening each relative to its
// folder spares the system a walk down the whole path for every file.
struct CHeldFolder {
    int depth = 0;        // runs under way; nothing is held outside one
    std::string dir;      // host path of the folder held
    int fd = -1;

    void Release()
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
        dir.clear();
    }
    ~CHeldFolder() { Release(); }
};

thread_local CHeldFolder t_heldFolder;

// Opens `host` with `flags`: within a run, relative to its folder held open, else by
// its whole path.  A name the held folder no longer has is looked up by its path
// again, so a folder replaced meanwhile is found as the path names it now.
int OpenInHeldFolder(const std::string& host, int flags)
{
    CHeldFolder& held = t_heldFolder;
    const std::size_t slash = host.rfind('/');
    if (held.depth == 0 || slash == std::string::npos || slash + 1 == host.size())
        return open(host.c_str(), flags);
    const std::string_view dir(host.data(), slash == 0 ? 1 : slash);
    if (held.fd < 0 || held.dir != dir) {
        held.Release();
        held.dir.assign(dir);
        held.fd = open(held.dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (held.fd < 0) {
            held.dir.clear();
            return open(host.c_str(), flags);
        }
    }
    const int fd = openat(held.fd, host.c_str() + slash + 1, flags);
    if (fd < 0 && errno == ENOENT) {
        held.Release();
        return open(host.c_str(), flags);
    }
    return fd;
}

// The open that is GetFileId's look at a name the listing showed as a regular file.
// O_NOFOLLOW: a symbolic link put in its place since is not followed here (it may
// lead to a device); O_NONBLOCK: a pipe put there cannot hold the open.  False when
// the name holds no regular file now, or cannot be opened this way.
bool OpenListedFile(const std::string& host, struct stat& st, int& fd)
{
    fd = OpenInHeldFolder(host, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0)
        return false;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        fd = -1;
        return false;
    }
    return true;
}

} // namespace

bool GetFileId(const std::wstring& winPath, CFileId& id, bool listedRegular)
{
    t_recentLook.Forget();
    if (INetFiles* net = NetFilesFor(winPath))
        return NetFileId(*net, winPath, id);
    std::string& host = t_recentLook.path;
    CPathNamespace& ns = CPathNamespace::Get();
    struct stat& st = t_recentLook.st;
    int fd = -1;
    bool spelled = ns.Translate(winPath, host);
    if (!(spelled && listedRegular && OpenListedFile(host, st, fd)) &&
        !(spelled && stat(host.c_str(), &st) == 0)) {
        spelled = false;
        if (!(ns.Resolve(winPath, host) && stat(host.c_str(), &st) == 0))
            return false;
    }
    id.dev = static_cast<std::uint64_t>(st.st_dev);
    id.ino = static_cast<std::uint64_t>(st.st_ino);
    id.changed = static_cast<std::uint64_t>(st.st_ctim.tv_sec) * 1000000000u + static_cast<std::uint64_t>(st.st_ctim.tv_nsec);
    t_recentLook.winPath.assign(winPath);
    t_recentLook.spelled = spelled;
    t_recentLook.fd = fd;
    t_recentLook.valid = true;
    return true;
}

void ForgetFileLook() { t_recentLook.Forget(); }

CFolderHoldScope::CFolderHoldScope() { ++t_heldFolder.depth; }

CFolderHoldScope::~CFolderHoldScope()
{
    if (--t_heldFolder.depth == 0)
        t_heldFolder.Release();
}

CWinFile::CWinFile() = default;

CWinFile::~CWinFile() { Close(); }

HRESULT CWinFile::Open(const std::wstring& winPath, unsigned flags)
{
    Close();
    m_path = winPath;
    if (INetFiles* net = NetFilesFor(winPath)) {
        // A file on a server is read whole into a copy held here; its save goes to
        // the server (WriteFileAtomic), which first checks the file still holds it.
        if (flags & modeCreate)
            return m_lastError = E_ACCESSDENIED;
        HRESULT hr = S_OK;
        m_fd = NetSnapshot(*net, winPath, hr);
        m_bRegular = m_fd >= 0;
        m_bWritable = false;
        return m_lastError = hr;
    }
    CPathNamespace& ns = CPathNamespace::Get();
    std::string host;
    bool create = (flags & modeCreate) != 0;
    int access = O_RDONLY;
    if ((flags & 3) == modeWrite)
        access = O_WRONLY;
    else if ((flags & 3) == modeReadWrite)
        access = O_RDWR;

    // A path spelled as on disk opens at once; any other spelling goes through the
    // namespace's lookup without regard to case.
    int fd = -1;
    struct stat st{};
    std::string createdIn;
    if (!create) {
        // Only a regular file: a pipe would block, a device is no business of ours.
        // Exclusive sharing locks what is opened, and what is locked is what the name
        // names once the lock is held.
        const bool lock = (flags & shareExclusive) != 0;
        const bool wait = (flags & shareWait) != 0;
        auto openAt = [&](const std::string& at, HRESULT& status) {
            return lock ? OpenLockedFile(at, access, wait, status, st) : OpenRegularFile(at, access, status, &st);
        };
        HRESULT hr = S_OK;
        if (TranslateSpelled(winPath, host)) {
            fd = openAt(host, hr);
            if (fd < 0 && hr != HR_FILE_NOT_FOUND && hr != HR_PATH_NOT_FOUND)
                return m_lastError = hr;
        }
        if (fd < 0) {
            if (!ns.Resolve(winPath, host))
                return m_lastError = NotFoundStatus(winPath);
            fd = openAt(host, hr);
            if (fd < 0)
                return m_lastError = hr;
        }
        if (access != O_RDONLY) {
            // Read-only stays read-only for every user, as on Windows.
            const HRESULT refused = !(st.st_mode & S_IWUSR) ? E_ACCESSDENIED : S_OK;
            if (FAILED(refused)) {
                close(fd);
                return m_lastError = refused;
            }
        }
    } else {
        if (!ns.ResolveForCreate(winPath, host))
            return m_lastError = HR_PATH_NOT_FOUND;
        // Created in its folder as opened once (beneath the run's folders while a
        // fence stands, where a link in place of the file is not followed either).
        CFencedFolder folder;
        const HRESULT hr = CWriteFence::OpenFolder(host, folder);
        if (FAILED(hr))
            return m_lastError = hr;
        createdIn = folder.Path();
        // Truncation waits until the lock is held, so a file another holder has
        // locked exclusively is never emptied under it.
        // Never blocking: a FIFO standing where a file is created waits for no reader.
        const int follow = CWriteFence::Standing() ? O_NOFOLLOW : 0;
        fd = openat(folder.Fd(), folder.Name().c_str(), access | O_CREAT | O_NONBLOCK | O_CLOEXEC | follow, 0666);
        if (fd < 0)
            return m_lastError = errno == ELOOP && follow ? HR_STOPPED_ON_SYMLINK : HResultFromErrno(errno);
        if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
            close(fd);
            return m_lastError = E_ACCESSDENIED;
        }
        if (access != O_RDONLY && S_ISREG(st.st_mode) && !CWriteFence::HoldsAllNames(st)) {
            close(fd);
            return m_lastError = HR_LINKS_OUTSIDE;
        }
    }
    if (create && (flags & shareExclusive)) {
        const HRESULT hr = TryLockFile(fd, access != O_RDONLY);
        if (FAILED(hr)) {
            close(fd);
            return m_lastError = hr;
        }
    }
    if (create && !(flags & modeNoTruncate) && access != O_RDONLY && S_ISREG(st.st_mode) && st.st_size > 0 &&
        ftruncate(fd, 0) != 0) {
        int err = errno;
        close(fd);
        return m_lastError = HResultFromErrno(err);
    }
    if (create)
        ns.InvalidateHostFolder(createdIn);
    m_fd = fd;
    m_bRegular = S_ISREG(st.st_mode);
    m_bWritable = access != O_RDONLY;
    m_bFenceChecked = create || !m_bWritable;
    m_host = m_bFenceChecked ? std::string() : host;
    return m_lastError = S_OK;
}

bool CWinFile::IsOpen() const { return m_fd >= 0; }

long long CWinFile::Read(void* buffer, std::size_t count)
{
    if (m_fd < 0) {
        m_lastError = E_FAIL;
        return -1;
    }
    std::size_t total = 0;
    auto* p = static_cast<std::uint8_t*>(buffer);
    while (total < count) {
        ssize_t n = read(m_fd, p + total, count - total);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_lastError = HResultFromErrno(errno);
            return -1;
        }
        if (n == 0)
            break;
        total += static_cast<std::size_t>(n);
        if (m_bRegular && total < count)
            break;  // a regular file returns less than asked only at its end
    }
    return static_cast<long long>(total);
}

HRESULT CWinFile::ReadAll(std::vector<std::uint8_t>& data, std::size_t maxBytes)
{
    data.clear();
    std::uint8_t buffer[1 << 16];
    for (;;) {
        long long got = Read(buffer, sizeof buffer);
        if (got < 0)
            return m_lastError;
        if (got == 0)
            break;
        if (data.size() + static_cast<std::size_t>(got) > maxBytes) {
            data.clear();
            return m_lastError = HR_INVALID_DATA;
        }
        data.insert(data.end(), buffer, buffer + got);
        if (m_bRegular && static_cast<std::size_t>(got) < sizeof buffer)
            break;
    }
    return S_OK;
}

bool CWinFile::Write(const void* buffer, std::size_t count)
{
    if (m_fd < 0) {
        m_lastError = E_FAIL;
        return false;
    }
    if (!FenceAllowsChange())
        return false;
    if (!WriteAll(m_fd, static_cast<const std::uint8_t*>(buffer), count)) {
        m_lastError = HResultFromErrno(errno);
        return false;
    }
    return true;
}

bool CWinFile::Seek(long long offset)
{
    if (m_fd < 0 || offset < 0 || lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        m_lastError = m_fd < 0 ? E_FAIL : (offset < 0 ? E_INVALIDARG : HResultFromErrno(errno));
        return false;
    }
    return true;
}

bool CWinFile::SeekToEnd()
{
    if (m_fd < 0 || lseek(m_fd, 0, SEEK_END) < 0) {
        m_lastError = m_fd < 0 ? E_FAIL : HResultFromErrno(errno);
        return false;
    }
    return true;
}

long long CWinFile::Tell()
{
    const off_t at = m_fd < 0 ? -1 : lseek(m_fd, 0, SEEK_CUR);
    if (at < 0)
        m_lastError = m_fd < 0 ? E_FAIL : HResultFromErrno(errno);
    return at;
}

bool CWinFile::FenceAllowsChange()
{
    if (m_bFenceChecked || m_fd < 0)
        return true;
    struct stat st;
    const HRESULT hr = fstat(m_fd, &st) != 0 ? HResultFromErrno(errno) : CWriteFence::WriteStatus(m_host, st);
    if (FAILED(hr)) {
        m_lastError = hr;
        return false;
    }
    m_bFenceChecked = true;
    return true;
}

bool CWinFile::SetLength(long long size)
{
    if (!FenceAllowsChange())
        return false;
    if (m_fd < 0 || size < 0 || ftruncate(m_fd, static_cast<off_t>(size)) != 0) {
        m_lastError = m_fd < 0 ? E_FAIL : (size < 0 ? E_INVALIDARG : HResultFromErrno(errno));
        return false;
    }
    return true;
}

void CWinFile::Close()
{
    if (m_fd >= 0)
        close(m_fd);  // releases the locks
    m_fd = -1;
}

HRESULT CWinFile::LastError() const { return m_lastError; }

const std::wstring& CWinFile::Path() const { return m_path; }

HRESULT OpenForUpdate(CWinFile& file, const std::wstring& winPath, bool mustWrite)
{
    const unsigned flags = CWinFile::typeBinary | CWinFile::shareExclusive | CWinFile::shareWait;
    const HRESULT hr = file.Open(winPath, flags | CWinFile::modeReadWrite);
    if (SUCCEEDED(hr) || mustWrite || hr == HR_SHARING_VIOLATION || hr == HR_FILE_NOT_FOUND ||
        hr == HR_PATH_NOT_FOUND || hr == HR_CANT_ACCESS_FILE)
        return hr;
    return file.Open(winPath, flags | CWinFile::modeRead);
}

std::wstring CreateTempFileName(const std::wstring& prefix)
{
    std::string dir = "/tmp";
    if (const char* t = std::getenv("TMPDIR"); t && *t == '/')
        dir = t;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    std::string pre = WideToUtf8(prefix);
    for (auto& c : pre)
        if (c == '/' || c == '\\')
            c = '_';
    std::string tmpl = dir + "/" + pre + "XXXXXX.tmp";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    int fd = mkstemps(buf.data(), 4);
    if (fd < 0)
        return {};
    close(fd);
    CPathNamespace::Get().InvalidateHostFolder(dir);
    return CPathNamespace::Get().FromHost(buf.data());
}
