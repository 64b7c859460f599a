#pragma once
// The output file of a processing run.  Besides a file path it accepts the two
// destination words "Clipboard" and "Default Printer" (or their translations): the
// run's text then goes to a temporary file that, when the output is closed, the host
// puts on the clipboard or prints.  Text is written in the ANSI code page with no
// line-end translation.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/hresult.h"
#include "platform/winfile.h"

// A file operation failed: why, the system's error code and the file concerned.
class CFileException : public std::exception {
public:
    enum Cause {
        none = 0,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    CFileException(int cause, long osError, std::wstring fileName);
    // From a failure status of the platform layer.
    static CFileException FromStatus(HRESULT status, const std::wstring& fileName);
    const char* what() const noexcept override { return m_what.c_str(); }

    // What went wrong, for the user: m_strReason when set, else the system's message
    // for the error code.
    std::wstring Reason() const;

    int m_cause;
    long m_lOsError;  // the system's error code (ERROR_FILE_NOT_FOUND = 2, ...)
    std::wstring m_strFileName;
    std::wstring m_strReason;  // a reason the system has no code for

private:
    std::string m_what;
};

// The host's part of the two destination words.  `deliver` receives the finished
// temporary file (bPrint: print it, else put its text on the clipboard); the file is
// deleted right after.  `available` says whether a destination can be used now (for
// the printer: whether there is a default printer); when it is empty, both can be
// used as long as `deliver` is set.  With no sink (the console runner) neither can:
// a destination word then fails to open like a missing default printer.
using ClipFileDeliver = std::function<void(bool bPrint, const std::wstring& tempPath)>;
using ClipFileAvailable = std::function<bool(bool bPrint)>;
void SetClipFileSink(ClipFileDeliver deliver, ClipFileAvailable available = {});

class CClipFile {
public:
    // The framework's open flags the processing run uses: binary, create, exclusive
    // sharing, write-only.
    static constexpr unsigned kRunOpenFlags = CWinFile::typeBinary | CWinFile::modeCreate |
                                              CWinFile::shareExclusive | CWinFile::modeWrite;

    // `name`: a file path or a destination word.  With bAppend an existing file keeps
    // its content and is written at its end (ignored for the clipboard, which
    // receives this output only).  Throws CFileException when the destination cannot
    // be opened.  A report never goes over a shortcut: an existing file that is one by
    // its content, or a .lnk or .url file that `isRunFile` says is a file of the run,
    // is refused.
    CClipFile(const std::wstring& name, int bAppend, unsigned openFlags = kRunOpenFlags,
              const std::function<bool(const std::wstring&)>& isRunFile = {});
    // Closes the output, delivering a destination word's text.
    virtual ~CClipFile();
    CClipFile(const CClipFile&) = delete;
    CClipFile& operator=(const CClipFile&) = delete;

    // Closes the file; a destination word's text then goes to the clipboard or the
    // printer and the temporary file is deleted.  Delivery failures stay here.
    virtual void Close();

    // The text in the ANSI code page, without a terminating zero.  Throws
    // CFileException when the write fails.  A failed write leaves nothing of its text
    // in the file, and every later write fails the same way: the file ends with the
    // last whole text that reached it.
    //
    // Texts are held back and reach the file in blocks (a run reports millions of
    // lines), so a failure may show at a later write than the one whose text did not
    // fit, or only at Flush; it is the same failure, and the file still ends with the
    // last whole text that reached it.
    void WriteText(const std::wstring& text);
    // WriteText(text + "\r\n") without the copy.
    void WriteLine(const std::wstring& text);
    void Write(const void* data, std::size_t size);
    bool IsOpen() const { return m_file.IsOpen(); }
    // Writes what is held back; false when that (or an earlier write) failed.
    bool Flush();
    // The first write failure, or null, once what is held back has been written.
    const CFileException* WriteFailure()
    {
        Flush();
        return m_pFailure.get();
    }

    // While a destination word is open: the temporary file behind it; else empty.
    std::wstring m_strTempFile;
    // 1: the temporary file is printed at close; 0: it goes to the clipboard.
    int m_bPrint = 0;

private:
    // What was just added to m_pending ends one whole text; a block's worth is written.
    void EndText();

    CWinFile m_file;
    long long m_nLength = 0;  // bytes in the file after the last whole write
    std::unique_ptr<CFileException> m_pFailure;
    std::string m_pending;                  // texts not yet written, one after another
    std::vector<std::size_t> m_pendingEnds; // where each of them ends in m_pending
};

// The destination a name selects.  The words match in any letter case, in English or
// as translated; a path whose file name is one of them is an ordinary file.
enum class EClipDestination { File, Clipboard, Printer };
EClipDestination ClipDestinationOf(const std::wstring& name);
