#pragma once
// Files on servers that are neither mounted nor mapped.  A UNC path whose share the
// path namespace does not map (and a server alone, "\\server") is served by the
// network provider instead of a host folder: the file layer asks NetFilesFor at its
// few entry points and hands the path over when it answers.  A mapped or mounted
// share never reaches it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/findfile.h"
#include "platform/hresult.h"

// A server that refused or went away during a run: said once in the run's report.
struct CNetNotice {
    std::wstring server;  // "\\server"
    HRESULT status = S_OK;
    // "\\server: reason", the report's line.
    std::wstring Line() const;
    bool operator==(const CNetNotice&) const = default;
};

class INetFiles {
public:
    virtual ~INetFiles() = default;

    // The entries of a folder ("\\server\share\dir"), without "." and "..";
    // "\\server" gives the server's disk shares (no IPC, no printers, no hidden "$"
    // shares) as folders.
    virtual HRESULT List(const std::wstring& unc, std::vector<CFindData>& out) = 0;
    // What stands at a path; `id` (when given) receives a number that tells the
    // file apart from every other on its share, or 0 when the server gives none.
    virtual HRESULT Stat(const std::wstring& unc, CFindData& out, std::uint64_t* id = nullptr) = 0;
    virtual HRESULT Read(const std::wstring& unc, std::vector<std::uint8_t>& data, std::size_t maxBytes) = 0;
    // Replaces the content of an existing file (or creates one), journalled.
    // `expected` (when given) is what the caller loaded: a file that holds anything
    // else now is not written (HR_FILE_REPLACED).
    virtual HRESULT Write(const std::wstring& unc, const std::vector<std::uint8_t>& data,
                          const std::vector<std::uint8_t>* expected) = 0;
    // Whether Write would be let in: the file exists and this user may open it for
    // writing (nothing is written; others' opens are not disturbed).
    virtual HRESULT MayWrite(const std::wstring& unc) = 0;
    // Removes a file for good (there is no trash on a server), journalled.
    virtual HRESULT Remove(const std::wstring& unc) = 0;
    // A run begins: servers that failed in an earlier run are tried again.
    virtual void NewRun() = 0;
    // The run is over and its workers are gone: what was set up for them goes.
    virtual void EndRun() = 0;
    // One notice per server that failed during the run, each handed out once.
    virtual std::vector<CNetNotice> TakeNotices() = 0;
};

// The provider that serves `winPath`, or nullptr when a host folder does (a drive, a
// mapped or mounted share) or no provider is installed.  Costs nothing for a path
// that is not UNC.
INetFiles* NetFilesFor(const std::wstring& winPath);
// The installed provider (the SMB one unless a test installed another), or nullptr.
INetFiles* NetFiles();
// Installs a provider (nullptr: none); returns the one before.
INetFiles* SetNetFiles(INetFiles* files);

// Whether a UNC path names a share's root or a server alone (text only).
bool NetIsRoot(const std::wstring& unc);
// "\\SERVER\SHARE" (upper case) of a UNC path: the share it lies on.
std::wstring NetShareKey(const std::wstring& unc);

// A file on a server read into memory and handed out as a descriptor (an in-memory
// file), for callers that read through one.  -1 with `hr` set on failure.
int NetSnapshot(INetFiles& files, const std::wstring& unc, HRESULT& hr);

// The file layer's save of a file on a server: `held` (the caller's open copy, from
// NetSnapshot) is what the caller loaded, and the file must still hold it.
class CWinFile;
HRESULT NetWriteFile(INetFiles& files, const std::wstring& unc, const std::vector<std::uint8_t>& data,
                     const CWinFile* held);
// The identity of a file on a server (see GetFileId): its share, the number the
// server gives it (else its name) and its time of last change.
struct CFileId;
bool NetFileId(INetFiles& files, const std::wstring& unc, CFileId& id);

// The name the journal keeps for a file on a server ("smb://server/share/path",
// nothing secret in it), and back.  Empty when it is no such name.
std::string NetJournalName(const std::wstring& unc);
std::wstring NetPathFromJournalName(const std::string& name);

// The disk shares of a server as "\\server\share" for a start path that names the
// server alone: those the provider lists live, then mapped shares of that server the
// listing did not show.  Empty when none can be found.
std::vector<std::wstring> NetServerShares(const std::wstring& server);
