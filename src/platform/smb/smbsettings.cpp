/*
 * Keeps the process's SMB settings behind one mutex, loads and saves them from the profile,
 * decides which servers a test run keeps off the network, and reads an smbclient-style credentials
 * file. SmbSettings hands out a copy taken under the lock, so a reader never sees a value half
 * written by SetSmbSettings. ReadSmbCredentialsFile checks the opened descriptor before it reads,
 * then parses the text as key = value lines.
 */
#include "platform/smb/smbsettings.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <mutex>
#include <vector>

#include "app/langmodule_text.h"
#include "platform/profile.h"
#include "platform/wstrings.h"

namespace {

std::mutex g_mutex;
CSmbSettings g_settings;

// Strips spaces, tabs and carriage returns at both ends, so a CRLF file's " bob\r" gives "bob". An
// all-blank string gives an empty one.
std::string Trim(const std::string& s)
{
    const std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    const std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

} // namespace

CSmbSettings SmbSettings()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_settings;
}

void SetSmbSettings(const CSmbSettings& settings)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_settings = settings;
}

CSmbSettings LoadSmbSettings(IProfileStore& profile)
{
    CSmbSettings s;
    // A stored value out of range keeps the default: port 70000 leaves 0 (the standard port), and
    // a limit of 50 leaves 4000.
    const int port = profile.GetInt(L"Network", L"SMB Port", s.port);
    if (port >= 0 && port <= 65535)
        s.port = port;
    const int limit = profile.GetInt(L"Network", L"SMB Time Limit", s.timeoutMs);
    if (limit >= 100 && limit <= 600000)
        s.timeoutMs = limit;
    return s;
}

void SaveSmbSettings(IProfileStore& profile, const CSmbSettings& settings)
{
    profile.WriteInt(L"Network", L"SMB Port", settings.port);
    profile.WriteInt(L"Network", L"SMB Time Limit", settings.timeoutMs);
}

bool SmbServerOffLimits(const std::wstring& server)
{
    // Read once per process at the first call; a later change to QV_TEST has no effect.
    static const bool testing = [] {
        const char* value = std::getenv("QV_TEST");
        return value && std::strcmp(value, "1") == 0;
    }();
    if (!testing)
        return false;
    const std::string name = WideToUtf8(LowerCase(server));
    if (name == "localhost" || name == "::1" || name == "[::1]")
        return false;
    in_addr address{};
    return inet_pton(AF_INET, name.c_str(), &address) != 1 || (ntohl(address.s_addr) >> 24) != 127;
}

HRESULT ReadSmbCredentialsFile(const std::string& hostPath, CSmbCredentials& out, std::string& error)
{
    // Cleared first, so a failure leaves no partial credentials behind.
    out = {};
    // The checks and the read go to one descriptor: a name looked at and then opened
    // again could be swapped in between for a file anyone may write.  A symbolic
    // link is refused, not followed: whoever may change it picks the file read.
    const int fd = open(hostPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        if (err == ELOOP) {
            error = TrFormat("the credentials file %1 is a symbolic link: give the file itself", hostPath);
            return E_ACCESSDENIED;
        }
        error = TrFormat("cannot read the credentials file %1", hostPath);
        return HResultFromErrno(err);
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        error = TrFormat("the credentials file %1 is not a regular file", hostPath);
        return HR_CANT_ACCESS_FILE;
    }
    // Only a file owned by the effective user is accepted.
    if (st.st_uid != geteuid()) {
        close(fd);
        error = TrFormat("the credentials file %1 belongs to another user: use one of your own", hostPath);
        return E_ACCESSDENIED;
    }
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        close(fd);
        error = TrFormat("the credentials file %1 may be read or changed by others: allow its owner alone (chmod 600)",
                         hostPath);
        return E_ACCESSDENIED;
    }
    constexpr std::size_t kMaxBytes = 64 * 1024;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        // EINTR retries the read. Sixteen full 4096-byte reads reach exactly 64 KiB and still
        // pass; one more byte fails with HR_INVALID_DATA.
        if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > kMaxBytes) {
            const int err = n < 0 ? errno : EFBIG;
            close(fd);
            error = TrFormat("cannot read the credentials file %1", hostPath);
            return n < 0 ? HResultFromErrno(err) : HR_INVALID_DATA;
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    close(fd);
    std::string text(bytes.begin(), bytes.end());
    std::size_t at = 0;
    // The loop runs while at <= size, so a last line without a newline is still parsed. After a
    // final '\n' the empty tail is looked at once, then at becomes size + 1 and the loop ends.
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        // The split is at the first '=', so a password may itself hold '='. Lines without one and
        // unknown keys are ignored, and a repeated key keeps its last value.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        if (key == "username" || key == "user")
            out.user = value;
        else if (key == "password")
            out.password = value;
        else if (key == "domain" || key == "workgroup")
            out.domain = value;
    }
    // "CORP\alice" gives domain CORP and user alice. An explicit domain line wins, but the prefix
    // is still removed from the user.
    const std::size_t sep = out.user.find_first_of("\\/");
    if (sep != std::string::npos) {
        if (out.domain.empty())
            out.domain = out.user.substr(0, sep);
        out.user = out.user.substr(sep + 1);
    }
    // A file that gives only a password is refused.
    if (out.user.empty()) {
        error = TrFormat("the credentials file %1 names no user (username = NAME)", hostPath);
        return E_INVALIDARG;
    }
    return S_OK;
}
