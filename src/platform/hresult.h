#pragma once
// Status codes of the shell services the program drives.  As on Windows, a negative
// value is a failure; the values are those of the Windows headers so results compare
// and print the same on every platform.
#include <cstdint>
#include <string>

using HRESULT = std::int32_t;

#ifndef _WIN32
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
// HRESULT_FROM_WIN32 of the file-system errors the platform layer reports.
constexpr HRESULT HR_FILE_NOT_FOUND = static_cast<HRESULT>(0x80070002u);
constexpr HRESULT HR_PATH_NOT_FOUND = static_cast<HRESULT>(0x80070003u);
constexpr HRESULT HR_SHARING_VIOLATION = static_cast<HRESULT>(0x80070020u);
constexpr HRESULT HR_DISK_FULL = static_cast<HRESULT>(0x80070070u);
constexpr HRESULT HR_INVALID_DATA = static_cast<HRESULT>(0x8007000Du);
constexpr HRESULT HR_FILE_EXISTS = static_cast<HRESULT>(0x80070050u);
constexpr HRESULT HR_FILENAME_TOO_LONG = static_cast<HRESULT>(0x800700CEu);
constexpr HRESULT HR_FILENAME_EXCED_RANGE = HR_FILENAME_TOO_LONG;
// A pipe, device, socket or folder where a file was expected.
constexpr HRESULT HR_CANT_ACCESS_FILE = static_cast<HRESULT>(0x80070780u);
// A write that would follow a symbolic link out of the folders it is confined to.
constexpr HRESULT HR_STOPPED_ON_SYMLINK = static_cast<HRESULT>(0x800702A9u);
// The file, or a folder on its way, was moved or replaced while it was processed:
// what would be written is not where the run found it.
constexpr HRESULT HR_FILE_REPLACED = static_cast<HRESULT>(0x800703EEu);
// A file with other names (hard links) that may lie outside the folders a write is
// confined to: changing it would change them too.
constexpr HRESULT HR_LINKS_OUTSIDE = static_cast<HRESULT>(0x80070476u);
constexpr HRESULT HR_INVALID_DRIVE = static_cast<HRESULT>(0x8007000Fu);
constexpr HRESULT HR_BAD_NETPATH = static_cast<HRESULT>(0x80070035u);
// A server that answers but has no share of that name.
constexpr HRESULT HR_BAD_NET_NAME = static_cast<HRESULT>(0x80070043u);
// A server that went away while a run was using it.
constexpr HRESULT HR_NETNAME_DELETED = static_cast<HRESULT>(0x80070040u);
// A server that refused the user name or password.
constexpr HRESULT HR_LOGON_FAILURE = static_cast<HRESULT>(0x8007052Eu);
// The run journal cannot keep a file's original, so no change is made: it has no
// folder at all (neither XDG_DATA_HOME nor HOME is set), or its folder cannot be
// written.  The program's own codes (customer bit set).
constexpr HRESULT HR_JOURNAL_NO_FOLDER = static_cast<HRESULT>(0xA0070001u);
constexpr HRESULT HR_JOURNAL_UNWRITABLE = static_cast<HRESULT>(0xA0070002u);
// A file far larger than any shortcut (ERROR_FILE_TOO_LARGE): never read at all.
constexpr HRESULT HR_FILE_TOO_LARGE = static_cast<HRESULT>(0x800700DFu);
constexpr bool SUCCEEDED(HRESULT h) { return h >= 0; }
constexpr bool FAILED(HRESULT h) { return h < 0; }
#endif

// Maps a POSIX errno to the HRESULT the Windows file system would give.
HRESULT HResultFromErrno(int err);

// The system's message text for a status code, as FormatMessage gives it
// (for example "Access is denied.\r\n" for E_ACCESSDENIED).
std::wstring SystemMessage(HRESULT h);

// The same text without its line end; empty for a code the system has no text for.
std::wstring SystemMessageText(HRESULT h);
// The same text as one line, without its line end; an unknown code gives the text of
// E_FAIL, never an empty reason.
std::wstring SystemMessageLine(HRESULT h);
