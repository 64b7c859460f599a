#include "results/clipfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/langmodule_text.h"
#include "app/messageids.h"
#include "app/messages.h"
#include "platform/codepage.h"
#include "platform/shortcutcontent.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"

namespace {

struct CClipFileSink {
    ClipFileDeliver deliver;
    ClipFileAvailable available;
};

CClipFileSink& Sink()
{
    static CClipFileSink sink;
    return sink;
}

bool DestinationAvailable(bool bPrint)
{
    const CClipFileSink& sink = Sink();
    if (!sink.deliver)
        return false;
    if (!sink.available)
        return true;
    try {
        return sink.available(bPrint);
    } catch (...) {
        return false;
    }
}

bool HasShortcutExtension(const std::wstring& path)
{
    const std::size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || path.find_first_of(L"\\/", dot) != std::wstring::npos)
        return false;
    const std::wstring ext = path.substr(dot);
    return EqualsNoCase(ext, L".lnk") || EqualsNoCase(ext, L".url");
}

constexpr long kErrorPathNotFound = 3;
constexpr long kErrorAccessDenied = 5;

static_assert(CClipFile::kRunOpenFlags == 0x9011, "the run opens its output as the framework would");

// The framework's cause for a system error code.
int CauseOf(long osError)
{
    switch (osError) {
    case 0: return CFileException::none;
    case 2: return CFileException::fileNotFound;           // ERROR_FILE_NOT_FOUND
    case 3: return CFileException::badPath;                // ERROR_PATH_NOT_FOUND
    case 4: return CFileException::tooManyOpenFiles;       // ERROR_TOO_MANY_OPEN_FILES
    case 5: return CFileException::accessDenied;           // ERROR_ACCESS_DENIED
    case 6: return CFileException::fileNotFound;           // ERROR_INVALID_HANDLE
    case 13: return CFileException::invalidFile;           // ERROR_INVALID_DATA
    case 15: return CFileException::badPath;               // ERROR_INVALID_DRIVE
    case 16: return CFileException::removeCurrentDir;      // ERROR_CURRENT_DIRECTORY
    case 19: return CFileException::accessDenied;          // ERROR_WRITE_PROTECT
    case 25: return CFileException::badSeek;               // ERROR_SEEK
    case 29: case 30: return CFileException::hardIO;       // ERROR_WRITE_FAULT, ERROR_READ_FAULT
    case 32: return CFileException::sharingViolation;      // ERROR_SHARING_VIOLATION
    case 33: return CFileException::lockViolation;         // ERROR_LOCK_VIOLATION
    case 38: return CFileException::endOfFile;             // ERROR_HANDLE_EOF
    case 39: case 112: return CFileException::diskFull;    // ERROR_HANDLE_DISK_FULL, ERROR_DISK_FULL
    case 80: case 183: return CFileException::accessDenied; // ERROR_FILE_EXISTS, ERROR_ALREADY_EXISTS
    default: return CFileException::genericException;
    }
}

} // namespace

CFileException::CFileException(int cause, long osError, std::wstring fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName))
{
    m_what = "file error " + std::to_string(cause) + " (system error " + std::to_string(osError) +
             "): " + WideToUtf8Text(m_strFileName);
}

std::wstring CFileException::Reason() const
{
    if (!m_strReason.empty())
        return m_strReason;
    return SystemMessageLine(static_cast<HRESULT>(0x80070000u | (static_cast<std::uint32_t>(m_lOsError) & 0xFFFFu)));
}

CFileException CFileException::FromStatus(HRESULT status, const std::wstring& fileName)
{
    auto bits = static_cast<std::uint32_t>(status);
    long osError;
    if ((bits & 0xFFFF0000u) == 0x80070000u)  // a system error code wrapped as a status
        osError = static_cast<long>(bits & 0xFFFFu);
    else if (SUCCEEDED(status))
        osError = 0;
    else
        osError = static_cast<long>(status);
    int cause = CauseOf(osError);
    if (cause == none && FAILED(status))
        cause = genericException;
    return CFileException(cause, osError, fileName);
}

void SetClipFileSink(ClipFileDeliver deliver, ClipFileAvailable available)
{
    Sink() = CClipFileSink{std::move(deliver), std::move(available)};
}

EClipDestination ClipDestinationOf(const std::wstring& name)
{
    auto matches = [&name](const wchar_t* word, unsigned messageId) {
        if (EqualsNoCase(name, word))
            return true;
        std::wstring translated = LoadMessage(messageId);
        return !translated.empty() && EqualsNoCase(name, translated);
    };
    if (matches(L"Clipboard", 3034))
        return EClipDestination::Clipboard;
    if (matches(L"Default Printer", 3033))
        return EClipDestination::Printer;
    return EClipDestination::File;
}

CClipFile::CClipFile(const std::wstring& name, int bAppend, unsigned openFlags,
                     const std::function<bool(const std::wstring&)>& isRunFile)
{
    bool temporary = false;
    switch (ClipDestinationOf(name)) {
    case EClipDestination::File:
        // A path typed in host form ("/home/ann/report.txt") is accepted as well.
        m_strTempFile = CPathNamespace::Get().AcceptTyped(name);
        break;
    case EClipDestination::Printer:
        if (DestinationAvailable(true)) {
            m_strTempFile = CreateTempFileName(L"CLP");
            m_bPrint = 1;
        }
        temporary = true;
        break;
    case EClipDestination::Clipboard:
        if (DestinationAvailable(false))
            m_strTempFile = CreateTempFileName(L"CLP");
        temporary = true;
        // The clipboard receives this output alone, never text of an earlier one.
        bAppend = 0;
        break;
    }
    if (m_strTempFile.empty())  // no default printer, no clipboard, no temporary file
        throw CFileException(CFileException::badPath, kErrorPathNotFound, name);

    // Appending keeps an existing file as it is and still creates a missing one; asking
    // the open for both at once leaves no moment between a test and the open.
    if (bAppend && (openFlags & CWinFile::modeCreate))
        openFlags |= CWinFile::modeNoTruncate;

    auto fail = [&](HRESULT status) {
        CFileException error = CFileException::FromStatus(FAILED(status) ? status : E_FAIL, m_strTempFile);
        m_file.Close();
        // The temporary file was made for this output alone: do not leave it behind.
        if (temporary)
            DeleteWinFile(m_strTempFile, false);
        throw error;
    };
    // A device, FIFO or socket named as the output is no report file: writing to it
    // could block the run or feed some other program.  The open does not block (it
    // looks before and after).
    auto notRegular = [&] {
        m_file.Close();
        CFileException error(CFileException::accessDenied, kErrorAccessDenied, m_strTempFile);
        error.m_strReason = LoadMessage(msg::kNoRegularFile);
        throw error;
    };
    // A shortcut named as the output (a typing slip, a path completed wrongly) would be
    // gone for good, outside any journal: it is no report file.
    auto notReport = [&](const std::wstring& why) {
        m_file.Close();
        CFileException error(CFileException::accessDenied, kErrorAccessDenied, m_strTempFile);
        error.m_strReason = why;
        throw error;
    };
    if (!temporary) {
        std::string host;
        struct stat st;
        if (CPathNamespace::Get().Resolve(m_strTempFile, host) && stat(host.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
                notRegular();
            // A report the run's masks take in (a "*.*" run) may be written again; a
            // shortcut of the run, even a damaged one, may not.
            if (isRunFile && HasShortcutExtension(m_strTempFile) && isRunFile(m_strTempFile))
                notReport(TrText(L"The file is one of the shortcuts of this run; no report is written over it."));
            HRESULT looked = S_OK;
            const int fd = S_ISREG(st.st_mode) ? OpenRegularFile(host, O_RDONLY, looked) : -1;
            const bool shortcut = fd >= 0 && IsShortcutFile(fd);
            if (fd >= 0)
                close(fd);
            if (shortcut)
                notReport(TrText(L"The file is a shortcut, not a report; no report is written over it."));
        }
    }
    HRESULT hr = m_file.Open(m_strTempFile, openFlags);
    if (FAILED(hr))
        fail(hr);
    if (!m_file.IsRegular())
        notRegular();
    if (bAppend && !m_file.SeekToEnd())
        fail(m_file.LastError());
    m_nLength = m_file.Tell();
    if (m_nLength < 0)
        fail(m_file.LastError());
    if (!temporary)
        m_strTempFile.clear();
}

CClipFile::~CClipFile()
{
    try {
        Close();
    } catch (...) {
        // Nothing may leave a destructor; Close already keeps delivery failures.
    }
}

void CClipFile::Close()
{
    // What is held back goes to the file first; a failure stays in WriteFailure.
    Flush();
    if (m_file.IsOpen())
        m_file.Close();
    if (m_strTempFile.empty())
        return;
    std::wstring temp;
    temp.swap(m_strTempFile);
    const CClipFileSink& sink = Sink();
    if (sink.deliver) {
        try {
            sink.deliver(m_bPrint != 0, temp);
        } catch (...) {
            // A clipboard or printer failure never reaches the run.
        }
    }
    DeleteWinFile(temp, false);
}

namespace {

// Held-back texts are written once they reach this size.
constexpr std::size_t kWriteBlock = 64 * 1024;

} // namespace

void CClipFile::Write(const void* data, std::size_t size)
{
    if (!m_file.IsOpen())
        throw CFileException(CFileException::genericException, 6, m_file.Path());
    if (size == 0)
        return;
    if (m_pFailure)
        throw *m_pFailure;
    m_pending.append(static_cast<const char*>(data), size);
    EndText();
}

void CClipFile::EndText()
{
    m_pendingEnds.push_back(m_pending.size());
    if (m_pending.size() >= kWriteBlock && !Flush())
        throw *m_pFailure;
}

bool CClipFile::Flush()
{
    if (m_pFailure || m_pending.empty() || !m_file.IsOpen()) {
        m_pending.clear();
        m_pendingEnds.clear();
        return !m_pFailure;
    }
    if (m_file.Write(m_pending.data(), m_pending.size())) {
        m_nLength += static_cast<long long>(m_pending.size());
        m_pending.clear();
        m_pendingEnds.clear();
        return true;
    }
    const HRESULT error = m_file.LastError();
    // The texts that reached the file whole stay; of the rest not a byte may (a full
    // disk may have taken part of one): the file never ends in half a line.
    const long long at = m_file.Tell();
    const std::size_t written = at > m_nLength ? static_cast<std::size_t>(at - m_nLength) : 0;
    std::size_t keep = 0;
    for (std::size_t end : m_pendingEnds) {
        if (end > written)
            break;
        keep = end;
    }
    m_nLength += static_cast<long long>(keep);
    m_file.SetLength(m_nLength);
    m_file.Seek(m_nLength);
    m_pFailure = std::make_unique<CFileException>(
        CFileException::FromStatus(FAILED(error) ? error : E_FAIL, m_file.Path()));
    m_pending.clear();
    m_pendingEnds.clear();
    return false;
}

void CClipFile::WriteText(const std::wstring& text)
{
    std::string bytes = WideToAnsi(text);
    Write(bytes.data(), bytes.size());
}

void CClipFile::WriteLine(const std::wstring& text)
{
    if (!m_file.IsOpen())
        throw CFileException(CFileException::genericException, 6, m_file.Path());
    if (m_pFailure)
        throw *m_pFailure;
    AppendAnsi(m_pending, text);
    m_pending += "\r\n";
    EndText();
}
