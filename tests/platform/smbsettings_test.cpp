// What the SMB provider is told: settings from the profile, the authentication file
// (refused when others may read it), and desktop mounts taken for the shares they are.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/profile.h"
#include "platform/smb/gvfsmounts.h"
#include "platform/smb/smbsettings.h"
#include "support/testutil.h"

namespace {

// Starts from an empty profile, which yields the defaults: port 0 and a 4000 ms timeout. Values
// saved with SaveSmbSettings come back unchanged. Out-of-range stored values (port 70000, timeout
// 0) fall back to the defaults, not to the nearest allowed value.
TEST(SmbSettings, ProfileValuesInRangeAreTakenOthersKeepTheDefault)
{
    CMemoryProfile profile;
    EXPECT_EQ(LoadSmbSettings(profile).port, 0);
    EXPECT_EQ(LoadSmbSettings(profile).timeoutMs, 4000);
    CSmbSettings s;
    s.port = 4455;
    s.timeoutMs = 1500;
    SaveSmbSettings(profile, s);
    EXPECT_EQ(LoadSmbSettings(profile).port, 4455);
    EXPECT_EQ(LoadSmbSettings(profile).timeoutMs, 1500);
    // The raw keys are written directly, bypassing SaveSmbSettings, so only the range check inside
    // LoadSmbSettings can reject these values.
    profile.WriteInt(L"Network", L"SMB Port", 70000);
    profile.WriteInt(L"Network", L"SMB Time Limit", 0);
    EXPECT_EQ(LoadSmbSettings(profile).port, 0);
    EXPECT_EQ(LoadSmbSettings(profile).timeoutMs, 4000);
}

// The three texts cover spaced and unspaced "key = value" lines, "\n" and "\r\n" line ends, a
// comment line, an empty password, and a domain given inside the user name after either a
// backslash or a slash.
TEST(SmbSettings, CredentialsFileInSmbclientFormat)
{
    CTempDir dir;
    struct {
        const char* text;
        const char* user;
        const char* domain;
        const char* password;
    } cases[] = {
        {"username = ann\npassword = p=ss word\ndomain = CORP\n", "ann", "CORP", "p=ss word"},
        {"username=CORP\\ann\r\npassword=x\r\n", "ann", "CORP", "x"},
        {"# comment\nusername = CORP/ann\npassword =\n", "ann", "CORP", ""},
    };
    // The password "p=ss word" keeps its inner '=' and space, so only the first '=' splits a line
    // and only the spaces around the value are dropped.
    for (const auto& c : cases) {
        dir.WriteFile("creds", c.text);
        // The same file is rewritten for each case, so the owner-only mode is set again after
        // every write; any group or other bit would make the reader refuse the file, as the next
        // test shows.
        chmod(dir.HostPath("creds").c_str(), 0600);
        CSmbCredentials creds;
        std::string error;
        ASSERT_EQ(ReadSmbCredentialsFile(dir.HostPath("creds"), creds, error), S_OK) << c.text << error;
        EXPECT_EQ(creds.user, c.user);
        EXPECT_EQ(creds.domain, c.domain);
        EXPECT_EQ(creds.password, c.password);
    }
}

// A readable file with a username but no password-free problems is refused only for its mode, and
// a file that lacks a username fails with a different status.
TEST(SmbSettings, CredentialsFileOthersMayReadIsRefusedWithoutShowingThePassword)
{
    CTempDir dir;
    dir.WriteFile("creds", "username = ann\npassword = TopSecret1\n");
    CSmbCredentials creds;
    std::string error;
    // Each mode adds exactly one group or other bit (read, write or execute) to the owner's
    // read/write, so every one of those six bits alone is enough for a refusal. Each time the
    // error must suggest chmod 600, must never quote the password, and must leave the password
    // empty.
    for (mode_t mode : {0640, 0604, 0620, 0602, 0610, 0601}) {
        chmod(dir.HostPath("creds").c_str(), mode);
        EXPECT_EQ(ReadSmbCredentialsFile(dir.HostPath("creds"), creds, error), E_ACCESSDENIED) << mode;
        EXPECT_NE(error.find("chmod 600"), std::string::npos);
        EXPECT_EQ(error.find("TopSecret1"), std::string::npos);
        EXPECT_TRUE(creds.password.empty());
    }
    chmod(dir.HostPath("creds").c_str(), 0600);
    dir.WriteFile("nouser", "password = x\n");
    chmod(dir.HostPath("nouser").c_str(), 0600);
    // A file with no username is malformed rather than unreadable, hence E_INVALIDARG instead of
    // an access error.
    EXPECT_EQ(ReadSmbCredentialsFile(dir.HostPath("nouser"), creds, error), E_INVALIDARG);
    // A missing file only has to fail; its exact status is left open.
    EXPECT_TRUE(FAILED(ReadSmbCredentialsFile(dir.HostPath("missing"), creds, error)));
}

// What is read must be what was looked at: a symbolic link (even to a file of the
// owner's alone), something that is no regular file and another user's file are
// refused, each with its reason; the owner's own 0600 file is read.
TEST(SmbSettings, CredentialsFileMustBeTheOwnersOwnRegularFile)
{
    CTempDir dir;
    dir.WriteFile("creds", "username = ann\npassword = TopSecret1\n");
    ASSERT_EQ(chmod(dir.HostPath("creds").c_str(), 0600), 0);
    // The link targets the valid 0600 file, so its refusal shows the link itself is checked, not
    // what it points to.
    ASSERT_EQ(symlink(dir.HostPath("creds").c_str(), dir.HostPath("link").c_str()), 0);
    dir.MakeDir("folder");
    ASSERT_EQ(mkfifo(dir.HostPath("fifo").c_str(), 0600), 0);
    struct {
        const char* name;
        HRESULT status;
        const char* reason;
    } cases[] = {
        {"link", E_ACCESSDENIED, "symbolic link"},
        {"folder", HR_CANT_ACCESS_FILE, "not a regular file"},
        // Opened without waiting for a writer, then refused.
        {"fifo", HR_CANT_ACCESS_FILE, "not a regular file"},
    };
    for (const auto& c : cases) {
        CSmbCredentials creds;
        std::string error;
        EXPECT_EQ(ReadSmbCredentialsFile(dir.HostPath(c.name), creds, error), c.status) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        // Besides the reason, every error names the refused path.
        EXPECT_NE(error.find(dir.HostPath(c.name)), std::string::npos) << error;
        EXPECT_TRUE(creds.Empty() && creds.password.empty()) << c.name;
    }
    CSmbCredentials creds;
    std::string error;
    ASSERT_EQ(ReadSmbCredentialsFile(dir.HostPath("creds"), creds, error), S_OK) << error;
    EXPECT_EQ(creds.user, "ann");
    EXPECT_EQ(creds.password, "TopSecret1");

    // Only root can give a file to someone else here.
    if (geteuid() != 0)
        GTEST_SKIP() << "giving the file to another user needs root";
    // The mode stays 0600 after the chown, so only the ownership check can explain the refusal.
    ASSERT_EQ(chown(dir.HostPath("creds").c_str(), 65534, 65534), 0);
    creds = {};
    EXPECT_EQ(ReadSmbCredentialsFile(dir.HostPath("creds"), creds, error), E_ACCESSDENIED);
    EXPECT_NE(error.find("belongs to another user"), std::string::npos) << error;
    EXPECT_TRUE(creds.password.empty());
}

// GvfsShareOfName turns a mount folder name into a UNC path. Keys may come in any order, extra
// keys such as domain and user are ignored, and %20 is decoded. A server-only mount, a non-SMB
// mount, a missing share key or an encoded '/' in the server name all give an empty string.
TEST(GvfsMounts, SmbShareFoldersAreTheirShares)
{
    struct {
        const char* name;
        const wchar_t* unc;
    } cases[] = {
        {"smb-share:server=files,share=apps", L"\\\\files\\apps"},
        {"smb-share:domain=CORP,server=files.corp,share=my%20docs,user=ann", L"\\\\files.corp\\my docs"},
        {"smb-share:share=pub,server=nas", L"\\\\nas\\pub"},
        {"smb-server:server=files", L""},
        {"sftp:host=files", L""},
        {"smb-share:server=files", L""},
        {"smb-share:server=a%2Fb,share=c", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GvfsShareOfName(c.name), std::wstring(c.unc)) << c.name;

    // GvfsShares scans <runtime>/gvfs, drops the dav mount, and pairs the one share's UNC path
    // with the host folder it is mounted at.
    CTempDir runtime;
    runtime.MakeDir("gvfs/smb-share:server=files,share=apps");
    runtime.MakeDir("gvfs/dav:host=web");
    const auto shares = GvfsShares(runtime.Host());
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].first, L"\\\\files\\apps");
    EXPECT_EQ(shares[0].second, runtime.Host() + "/gvfs/smb-share:server=files,share=apps");
}

} // namespace
