#include "platform/smb/smbfiles.h"

#include <fcntl.h>
#include <libsmbclient.h>
#include <sys/stat.h>

#include <cerrno>
#include <mutex>

#include "platform/smb/smbsession.h"
#include "platform/writejournal.h"
#include "platform/wstrings.h"

namespace {

constexpr std::uint32_t kDosAttributeBits = 0x01 | 0x02 | 0x04 | 0x10 | 0x20 | 0x80 | 0x400;

std::int64_t FileTime(const timespec& ts)
{
    constexpr std::int64_t kEpochDiff = 11644473600LL;  // seconds from 1601 to 1970
    return (static_cast<std::int64_t>(ts.tv_sec) + kEpochDiff) * 10000000LL + ts.tv_nsec / 100;
}

void FromStat(const struct stat& st, CFindData& out)
{
    std::uint32_t attr = 0;
    if (S_ISDIR(st.st_mode))
        attr |= FILE_ATTRIBUTE_DIRECTORY_;
    else
        attr |= FILE_ATTRIBUTE_ARCHIVE_;
    if (!(st.st_mode & S_IWUSR))
        attr |= FILE_ATTRIBUTE_READONLY_;
    out.attributes = attr;
    out.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::int64_t>(st.st_size);
    out.lastWrite = FileTime(st.st_mtim);
    out.lastAccess = FileTime(st.st_atim);
    out.creation = FileTime(st.st_ctim);
}

// An open file of the context, closed with the object.
class CSmbHandle {
public:
    CSmbHandle(SMBCCTX* ctx, SMBCFILE* file) : m_ctx(ctx), m_file(file) {}
    ~CSmbHandle() { Close(); }
    CSmbHandle(const CSmbHandle&) = delete;
    CSmbHandle& operator=(const CSmbHandle&) = delete;
    SMBCFILE* get() const { return m_file; }
    // False with errno set when closing failed (a write that did not reach the
    // server may tell only now).
    bool Close()
    {
        if (!m_file)
            return true;
        const int rc = smbc_getFunctionClose(m_ctx)(m_ctx, m_file);
        m_file = nullptr;
        return rc == 0;
    }

private:
    SMBCCTX* m_ctx;
    SMBCFILE* m_file;
};

// Reads an open file from its start; false with errno set.
bool ReadAllOpen(SMBCCTX* ctx, SMBCFILE* file, std::vector<std::uint8_t>& data, std::size_t maxBytes)
{
    data.clear();
    if (smbc_getFunctionLseek(ctx)(ctx, file, 0, SEEK_SET) < 0)
        return false;
    std::uint8_t buf[65536];
    for (;;) {
        const ssize_t n = smbc_getFunctionRead(ctx)(ctx, file, buf, sizeof buf);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (data.size() + static_cast<std::size_t>(n) > maxBytes) {
            errno = EFBIG;
            return false;
        }
        data.insert(data.end(), buf, buf + n);
    }
}

bool WriteAllOpen(SMBCCTX* ctx, SMBCFILE* file, const std::vector<std::uint8_t>& data)
{
    if (smbc_getFunctionLseek(ctx)(ctx, file, 0, SEEK_SET) < 0)
        return false;
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = smbc_getFunctionWrite(ctx)(ctx, file, data.data() + done, data.size() - done);
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Opens with the share mode given, the context's own mode restored after.
SMBCFILE* OpenShared(SMBCCTX* ctx, const std::string& url, int flags, smbc_share_mode mode)
{
    smbc_setOptionOpenShareMode(ctx, mode);
    SMBCFILE* file = smbc_getFunctionOpen(ctx)(ctx, url.c_str(), flags, 0644);
    const int err = errno;
    smbc_setOptionOpenShareMode(ctx, SMBC_SHAREMODE_DENY_NONE);
    errno = err;
    return file;
}

class CSmbFiles final : public INetFiles {
public:
    HRESULT List(const std::wstring& unc, std::vector<CFindData>& out) override;
    HRESULT Stat(const std::wstring& unc, CFindData& out, std::uint64_t* id) override;
    HRESULT Read(const std::wstring& unc, std::vector<std::uint8_t>& data, std::size_t maxBytes) override;
    HRESULT Write(const std::wstring& unc, const std::vector<std::uint8_t>& data,
                  const std::vector<std::uint8_t>* expected) override;
    HRESULT MayWrite(const std::wstring& unc) override;
    HRESULT Remove(const std::wstring& unc) override;
    void NewRun() override { CSmbSession::Get().NewRun(); }
    void EndRun() override { CSmbSession::Get().EndRun(); }
    std::vector<CNetNotice> TakeNotices() override { return CSmbSession::Get().TakeNotices(); }

private:
    static std::wstring FolderKey(const CSmbPath& path, std::size_t comps)
    {
        std::wstring key = path.ShareKey();
        for (std::size_t i = 0; i < comps; ++i)
            key += L"\\" + UpperCase(path.comps[i]);
        return key;
    }

    // Parses the path, borrows a context for this thread and makes sure the path's
    // server and share answer.  `notice`: a failure is worth a line of its own in the
    // run's report; without, the caller reports it (the walk's folder that could not
    // be listed) and the server gets no other line.
    struct CCall {
        CSmbPath path;
        CSmbSession::CLease lease;
        SMBCCTX* ctx = nullptr;
    };
    static HRESULT Begin(const std::wstring& unc, CCall& call, bool notice)
    {
        if (!ParseSmbPath(unc, call.path))
            return HR_BAD_NETPATH;
        CSmbSession& session = CSmbSession::Get();
        HRESULT hr = HR_BAD_NETPATH;
        if (!SmbServerOffLimits(call.path.server)) {
            call.lease = session.Lend();
            call.ctx = call.lease.get();
            if (!call.ctx)
                return HR_BAD_NETPATH;
            hr = session.Ready(call.path, call.lease);
        }
        if (FAILED(hr) && notice)
            session.Notice(call.path, hr);
        else if (FAILED(hr))
            session.Noticed(call.path);
        return hr;
    }
    // Begin for a request on a file: a share or a server alone is no file.
    static HRESULT BeginOnFile(const std::wstring& unc, CCall& call)
    {
        const HRESULT hr = Begin(unc, call, true);
        return FAILED(hr) || !call.path.comps.empty() ? hr : E_ACCESSDENIED;
    }
    static HRESULT Fail(CCall& call, int err)
    {
        CSmbSession& session = CSmbSession::Get();
        const HRESULT hr = session.Failed(call.path, err);
        if (hr == HR_NETNAME_DELETED)
            session.Notice(call.path, hr);
        return hr;
    }

    // Changes are made one at a time, in the order they are asked for, as the journal
    // records them; what was listed is forgotten before and after each, so that no
    // listing made meanwhile on another thread keeps what the file was before.
    class CChange {
    public:
        explicit CChange(std::mutex& mutex) : m_lock(mutex) { CSmbSession::Get().ForgetListing(); }
        ~CChange() { CSmbSession::Get().ForgetListing(); }
        CChange(const CChange&) = delete;
        CChange& operator=(const CChange&) = delete;

    private:
        std::lock_guard<std::mutex> m_lock;
    };
    std::mutex m_changeMutex;
};

HRESULT CSmbFiles::List(const std::wstring& unc, std::vector<CFindData>& out)
{
    out.clear();
    CCall call;
    HRESULT hr = Begin(unc, call, false);
    if (FAILED(hr))
        return hr;
    SMBCCTX* ctx = call.ctx;
    SMBCFILE* dir = smbc_getFunctionOpendir(ctx)(ctx, call.path.Url().c_str());
    if (!dir)
        return call.path.share.empty() && errno != EACCES && errno != EPERM ? HR_BAD_NETPATH : Fail(call, errno);
    if (call.path.share.empty()) {
        // Every server lists IPC$ at least: an empty listing is a listing that failed
        // (the library gives one when the server's share service does not answer).
        bool any = false;
        while (const smbc_dirent* e = smbc_getFunctionReaddir(ctx)(ctx, dir)) {
            any = true;
            const std::string name = e->name;
            // Disk shares only, and none hidden by its "$".
            if (e->smbc_type != SMBC_FILE_SHARE || name.empty() || name.back() == '$')
                continue;
            CFindData share;
            share.name = Utf8ToWide(name);
            share.attributes = FILE_ATTRIBUTE_DIRECTORY_;
            out.push_back(std::move(share));
        }
        if (!any) {
            smbc_getFunctionClosedir(ctx)(ctx, dir);
            return HR_BAD_NETPATH;
        }
    } else {
        CSmbSession& session = CSmbSession::Get();
        const std::uint64_t generation = session.ListingGeneration();
        CSmbListing listing;
        struct stat st;
        while (const libsmb_file_info* e = smbc_getFunctionReaddirPlus2(ctx)(ctx, dir, &st)) {
            const std::string name = e->name ? e->name : "";
            if (name.empty() || name == "." || name == "..")
                continue;
            CFindData entry;
            entry.name = Utf8ToWide(name);
            entry.attributes = e->attrs & kDosAttributeBits;
            if (entry.attributes == 0)
                entry.attributes = FILE_ATTRIBUTE_NORMAL_;
            entry.size = (e->attrs & FILE_ATTRIBUTE_DIRECTORY_) ? 0 : static_cast<std::int64_t>(e->size);
            entry.lastWrite = FileTime(e->mtime_ts);
            entry.lastAccess = FileTime(e->atime_ts);
            entry.creation = e->btime_ts.tv_sec != 0 ? FileTime(e->btime_ts) : FileTime(e->ctime_ts);
            listing.entries[UpperCase(entry.name)] = CSmbListing::CEntry{entry, static_cast<std::uint64_t>(st.st_ino)};
            out.push_back(std::move(entry));
        }
        listing.folder = FolderKey(call.path, call.path.comps.size());
        session.KeepListing(std::move(listing), generation);
    }
    smbc_getFunctionClosedir(ctx)(ctx, dir);
    return S_OK;
}

HRESULT CSmbFiles::Stat(const std::wstring& unc, CFindData& out, std::uint64_t* id)
{
    out = CFindData{};
    if (id)
        *id = 0;
    CCall call;
    HRESULT hr = Begin(unc, call, true);
    if (FAILED(hr))
        return hr;
    if (call.path.comps.empty()) {
        out.name = call.path.share.empty() ? call.path.server : call.path.share;
        out.attributes = FILE_ATTRIBUTE_DIRECTORY_;
        return S_OK;
    }
    CSmbListing::CEntry listed;
    bool found = false;
    if (CSmbSession::Get().LookUpListed(FolderKey(call.path, call.path.comps.size() - 1),
                                        UpperCase(call.path.comps.back()), listed, found)) {
        if (!found)
            return HR_FILE_NOT_FOUND;
        out = listed.data;
        if (id)
            *id = listed.id;
        return S_OK;
    }
    struct stat st;
    if (smbc_getFunctionStat(call.ctx)(call.ctx, call.path.Url().c_str(), &st) != 0)
        return Fail(call, errno);
    out.name = call.path.comps.back();
    FromStat(st, out);
    if (id)
        *id = static_cast<std::uint64_t>(st.st_ino);
    return S_OK;
}

HRESULT CSmbFiles::Read(const std::wstring& unc, std::vector<std::uint8_t>& data, std::size_t maxBytes)
{
    data.clear();
    CCall call;
    HRESULT hr = BeginOnFile(unc, call);
    if (FAILED(hr))
        return hr;
    SMBCCTX* ctx = call.ctx;
    CSmbHandle file(ctx, smbc_getFunctionOpen(ctx)(ctx, call.path.Url().c_str(), O_RDONLY, 0));
    if (!file.get())
        return errno == EISDIR ? E_ACCESSDENIED : Fail(call, errno);
    if (!ReadAllOpen(ctx, file.get(), data, maxBytes)) {
        const int err = errno;
        data.clear();
        return err == EFBIG ? HR_INVALID_DATA : Fail(call, err);
    }
    return S_OK;
}

HRESULT CSmbFiles::Write(const std::wstring& unc, const std::vector<std::uint8_t>& data,
                         const std::vector<std::uint8_t>* expected)
{
    const CChange change(m_changeMutex);
    CCall call;
    HRESULT hr = BeginOnFile(unc, call);
    if (FAILED(hr))
        return hr;
    SMBCCTX* ctx = call.ctx;
    const std::string url = call.path.Url();
    // Open for writing with no sharing at all: while anyone else has the file open
    // (another client, another program on the server) the open is refused, so no
    // one ever reads a half-written link and no one's open file changes under it.
    bool created = false;
    SMBCFILE* opened = OpenShared(ctx, url, O_RDWR, SMBC_SHAREMODE_DENY_ALL);
    if (!opened && errno == ENOENT && !expected) {
        created = true;
        opened = OpenShared(ctx, url, O_RDWR | O_CREAT | O_EXCL, SMBC_SHAREMODE_DENY_ALL);
    }
    if (!opened)
        return errno == EISDIR ? E_ACCESSDENIED : Fail(call, errno);
    CSmbHandle file(ctx, opened);
    std::vector<std::uint8_t> before;
    if (!created && !ReadAllOpen(ctx, file.get(), before, std::size_t(64) << 20)) {
        const int err = errno;
        return err == EFBIG ? HR_INVALID_DATA : Fail(call, err);
    }
    // Changed by someone else since the caller read it: their change is not lost.
    if (expected && before != *expected)
        return HR_FILE_REPLACED;
    if (!created && before == data)
        return S_OK;

    // The original bytes are safe in the journal before the first byte changes.
    const std::string journalName = NetJournalName(unc);
    IWriteJournal* journal = CurrentWriteJournal();
    if (journal) {
        hr = journal->Record(unc, journalName, created ? nullptr : &before, &data);
        if (FAILED(hr)) {
            if (created)
                smbc_getFunctionUnlink(ctx)(ctx, url.c_str());
            return hr;
        }
    }
    // In place: the file keeps its owner, security descriptor, streams and times of
    // creation, as a rename of a new file over it would not.
    bool ok = WriteAllOpen(ctx, file.get(), data);
    if (ok && data.size() < before.size())
        ok = smbc_getFunctionFtruncate(ctx)(ctx, file.get(), static_cast<off_t>(data.size())) == 0;
    if (!ok) {
        const int err = errno;
        // Put back what was there where the server still takes it.
        if (!created && WriteAllOpen(ctx, file.get(), before))
            smbc_getFunctionFtruncate(ctx)(ctx, file.get(), static_cast<off_t>(before.size()));
        return Fail(call, err);
    }
    if (!file.Close())
        return Fail(call, errno);
    if (journal)
        journal->Done(unc, journalName);
    return S_OK;
}

HRESULT CSmbFiles::MayWrite(const std::wstring& unc)
{
    CCall call;
    HRESULT hr = BeginOnFile(unc, call);
    if (FAILED(hr))
        return hr;
    SMBCCTX* ctx = call.ctx;
    // Shared with everyone, so a dry run never stands in another client's way.
    CSmbHandle file(ctx, OpenShared(ctx, call.path.Url(), O_RDWR, SMBC_SHAREMODE_DENY_NONE));
    if (!file.get())
        return errno == EISDIR ? E_ACCESSDENIED : Fail(call, errno);
    return S_OK;
}

HRESULT CSmbFiles::Remove(const std::wstring& unc)
{
    const CChange change(m_changeMutex);
    CCall call;
    HRESULT hr = BeginOnFile(unc, call);
    if (FAILED(hr))
        return hr;
    SMBCCTX* ctx = call.ctx;
    const std::string url = call.path.Url();
    struct stat st;
    if (smbc_getFunctionStat(ctx)(ctx, url.c_str(), &st) != 0)
        return Fail(call, errno);
    // A folder is not removed here, nor a read-only file (as Windows refuses).
    if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR))
        return E_ACCESSDENIED;
    const std::string journalName = NetJournalName(unc);
    IWriteJournal* journal = CurrentWriteJournal();
    if (journal) {
        std::vector<std::uint8_t> before;
        {
            CSmbHandle file(ctx, OpenShared(ctx, url, O_RDONLY, SMBC_SHAREMODE_DENY_WRITE));
            if (!file.get())
                return Fail(call, errno);
            if (!ReadAllOpen(ctx, file.get(), before, std::size_t(64) << 20))
                return errno == EFBIG ? HR_INVALID_DATA : Fail(call, errno);
        }
        hr = journal->Record(unc, journalName, &before, nullptr);
        if (FAILED(hr))
            return hr;
    }
    if (smbc_getFunctionUnlink(ctx)(ctx, url.c_str()) != 0)
        return Fail(call, errno);
    if (journal)
        journal->Done(unc, journalName);
    return S_OK;
}

} // namespace

INetFiles& SmbFiles()
{
    static CSmbFiles files;
    return files;
}
