/*
 * Routes UNC paths to a network file provider and fits its whole-file reads and writes to the rest
 * of the platform layer. The SMB provider is installed on first use and can be swapped with
 * SetNetFiles. NetFilesFor hands it out only for server paths the path namespace cannot translate
 * to a host path. Reads come back as a read-only descriptor over an in-memory copy, while writes
 * pass along the bytes a held file had. File identity and journal names are derived from the UNC
 * text.
 */
#include "platform/netfiles.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>

#include "platform/smb/smbfiles.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"

namespace {

std::atomic<INetFiles*> g_files{nullptr};
std::atomic<bool> g_installed{false};

bool IsSep(wchar_t c) { return c == L'\\' || c == L'/'; }

} // namespace

std::wstring CNetNotice::Line() const { return server + L": " + SystemMessageLine(status); }

INetFiles* NetFiles()
{
    if (!g_installed.load(std::memory_order_acquire)) {
        INetFiles* expected = nullptr;
        // The SMB provider is stored only when none is set, and g_installed makes this happen
        // once, so a null set later by SetNetFiles stays null.
        g_files.compare_exchange_strong(expected, &SmbFiles());
        g_installed.store(true, std::memory_order_release);
    }
    return g_files.load(std::memory_order_acquire);
}

INetFiles* SetNetFiles(INetFiles* files)
{
    // Calling NetFiles first installs the default, so the first swap returns the SMB provider as
    // the one before.
    INetFiles* before = NetFiles();
    g_files.store(files, std::memory_order_release);
    return before;
}

INetFiles* NetFilesFor(const std::wstring& winPath)
{
    // "\\?\" and "\\.\" name the local namespace, not a server.
    if (winPath.size() < 3 || !IsSep(winPath[0]) || !IsSep(winPath[1]) || IsSep(winPath[2]) ||
        ((winPath[2] == L'?' || winPath[2] == L'.') && (winPath.size() == 3 || IsSep(winPath[3]))))
        return nullptr;
    INetFiles* files = NetFiles();
    if (!files)
        return nullptr;
    std::string host;
    // A path the namespace translates to a host path gets no provider; only untranslated server
    // paths do.
    return CPathNamespace::Get().Translate(winPath, host) ? nullptr : files;
}

namespace {

// The non-empty names of a UNC path after its two leading separators.
std::vector<std::wstring> UncNames(const std::wstring& unc)
{
    std::vector<std::wstring> names;
    std::wstring cur;
    // The loop runs up to the end, so the last name is flushed, and doubled separators give no
    // empty names: "\\srv\\share\" gives srv and share.
    for (std::size_t i = 2; i <= unc.size(); ++i) {
        if (i == unc.size() || IsSep(unc[i])) {
            if (!cur.empty())
                names.push_back(cur);
            cur.clear();
        } else {
            cur += unc[i];
        }
    }
    return names;
}

} // namespace

bool NetIsRoot(const std::wstring& unc) { return UncNames(unc).size() <= 2; }

std::wstring NetShareKey(const std::wstring& unc)
{
    const std::vector<std::wstring> names = UncNames(unc);
    std::wstring key = L"\\\\";
    if (!names.empty())
        key += names[0];
    if (names.size() > 1)
        key += L"\\" + names[1];
    // Upper-casing makes "\\srv\Share\a" and "\\SRV\share\b" give the same key, "\\SRV\SHARE".
    return UpperCase(key);
}

int NetSnapshot(INetFiles& files, const std::wstring& unc, HRESULT& hr)
{
    std::vector<std::uint8_t> data;
    hr = files.Read(unc, data, std::size_t(64) << 20);
    if (FAILED(hr))
        return -1;
    const int fd = memfd_create("qv-net", MFD_CLOEXEC);
    if (fd < 0) {
        hr = HResultFromErrno(errno);
        return -1;
    }
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n <= 0) {
            hr = HResultFromErrno(errno);
            close(fd);
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    // Handed out for reading only: a write through it would change nothing on the
    // server and must fail, not vanish.
    const int reader = open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
    // The read-only descriptor opened through /proc/self/fd keeps the memory file alive after the
    // writable one is closed.
    close(fd);
    if (reader < 0) {
        hr = HResultFromErrno(errno);
        return -1;
    }
    hr = S_OK;
    return reader;
}

HRESULT NetWriteFile(INetFiles& files, const std::wstring& unc, const std::vector<std::uint8_t>& data,
                     const CWinFile* held)
{
    if (!held || held->Descriptor() < 0)
        return files.Write(unc, data, nullptr);
    std::vector<std::uint8_t> loaded;
    std::uint8_t buf[65536];
    // The held file is read whole, in 64 KiB chunks from offset 0, and passed to Write beside the
    // new data.
    for (off_t at = 0;;) {
        const ssize_t n = pread(held->Descriptor(), buf, sizeof buf, at);
        if (n < 0)
            return HResultFromErrno(errno);
        if (n == 0)
            break;
        loaded.insert(loaded.end(), buf, buf + n);
        at += n;
    }
    return files.Write(unc, data, &loaded);
}

bool NetFileId(INetFiles& files, const std::wstring& unc, CFileId& id)
{
    CFindData data;
    std::uint64_t number = 0;
    if (FAILED(files.Stat(unc, data, &number)))
        return false;
    // The low bit set keeps dev from ever being zero; ino falls back to a hash of the upper-cased
    // path when the provider gives no file number.
    id.dev = std::hash<std::wstring>()(NetShareKey(unc)) | 1;
    id.ino = number != 0 ? number : std::hash<std::wstring>()(UpperCase(unc));
    id.changed = static_cast<std::uint64_t>(data.lastWrite);
    return true;
}

std::string NetJournalName(const std::wstring& unc)
{
    if (unc.size() < 3 || !IsSep(unc[0]) || !IsSep(unc[1]))
        return {};
    std::string out = "smb://";
    for (wchar_t c : unc.substr(2)) {
        if (IsSep(c))
            out += '/';
        else if (c == L'%')
            out += "%25";
        else
            AppendUtf8(out, std::wstring_view(&c, 1));
    }
    return out;
}

std::wstring NetPathFromJournalName(const std::string& name)
{
    static const std::string kScheme = "smb://";
    if (name.compare(0, kScheme.size(), kScheme) != 0)
        return {};
    std::string text;
    for (std::size_t i = kScheme.size(); i < name.size(); ++i) {
        // With the loop's own step, i += 2 skips all three characters of "%25".
        if (name.compare(i, 3, "%25") == 0) {
            text += '%';
            i += 2;
        } else {
            text += name[i] == '/' ? '\\' : name[i];
        }
    }
    return L"\\\\" + Utf8ToWide(text);
}

std::vector<std::wstring> NetServerShares(const std::wstring& server)
{
    std::wstring name = server;
    while (!name.empty() && IsSep(name.back()))
        name.pop_back();
    std::vector<std::wstring> out;
    std::vector<CFindData> listed;
    if (INetFiles* files = NetFiles(); files && SUCCEEDED(files->List(name, listed)))
        for (const CFindData& share : listed)
            out.push_back(name + L"\\" + share.name);
    for (const std::wstring& mapped : CPathNamespace::Get().SharesOfServer(name)) {
        bool known = false;
        for (const std::wstring& have : out)
            known = known || EqualsNoCase(have.substr(have.rfind(L'\\')), mapped.substr(mapped.rfind(L'\\')));
        if (!known)
            out.push_back(mapped);
    }
    return out;
}
