#pragma once
// What the SMB provider is told: the port servers are reached at, the time limit of
// a connection attempt, and the credentials it offers.
#include <string>

#include "platform/hresult.h"

class IProfileStore;

struct CSmbSettings {
    int port = 0;               // 0: the standard port (445)
    int timeoutMs = 4000;       // connection attempt and each request
};

// A user name, its domain and password for a server.  Never written to a file,
// report, journal or message by this program.
struct CSmbCredentials {
    std::string user;
    std::string domain;
    std::string password;
    bool Empty() const { return user.empty(); }
};

// The settings the provider uses now, and changing them (the provider's connections
// start afresh).
CSmbSettings SmbSettings();
void SetSmbSettings(const CSmbSettings& settings);

// Section "Network", entries "SMB Port" and "SMB Time Limit" (milliseconds); a value
// out of range keeps the default.
CSmbSettings LoadSmbSettings(IProfileStore& profile);
void SaveSmbSettings(IProfileStore& profile, const CSmbSettings& settings);

// Whether requests for `server` are kept off the network and fail at once as
// unreachable (HR_BAD_NETPATH), never looked up nor connected to.  Only in a test run
// (QV_TEST=1, which the test harnesses set, as for the hermetic path tables): every
// server but this machine's loopback address (127.x.x.x, ::1, localhost), where the
// private servers the tests start listen.  Tests whose links name made-up servers or
// the real-world ones of the sample corpus then neither wait out a name service or
// a silent network nor reach whatever answers there.  Always false in a user's run.
bool SmbServerOffLimits(const std::wstring& server);

// Reads an authentication file as smbclient reads one ("username = NAME",
// "password = SECRET", "domain = NAME"; a user written "DOMAIN\NAME" or
// "DOMAIN/NAME" names its domain).  Refused (E_ACCESSDENIED, with `error` saying why)
// when the file is not a regular file or group or others may read or write it: a
// password there would be anyone's.  `error` never holds the password.
HRESULT ReadSmbCredentialsFile(const std::string& hostPath, CSmbCredentials& out, std::string& error);
