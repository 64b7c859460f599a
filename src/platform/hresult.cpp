/*
 * Turns POSIX errno values into Windows status codes and gives each known status code its message
 * text. HResultFromErrno is one switch with E_FAIL for any unlisted error. MessageOf holds the
 * untranslated English texts keyed by code value. SystemMessage translates that text and adds
 * "\r\n", SystemMessageText strips the line end again, and SystemMessageLine falls back to
 * E_FAIL's text, each built on the one before.
 */
#include "platform/hresult.h"

#include <cerrno>

#include "app/langmodule_text.h"
#include "platform/wstrings.h"

HRESULT HResultFromErrno(int err)
{
    // Several errors share one code, so a caller cannot tell them apart: EACCES, EPERM, EROFS and
    // EISDIR all give E_ACCESSDENIED. For example, EDQUOT gives HR_DISK_FULL, as ENOSPC does.
    switch (err) {
    case 0: return S_OK;
    case ENOENT: return HR_FILE_NOT_FOUND;
    case ENOTDIR: return HR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return E_ACCESSDENIED;
    case EWOULDBLOCK: return HR_SHARING_VIOLATION;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return HR_DISK_FULL;
    case ENAMETOOLONG: return HR_FILENAME_EXCED_RANGE;
    case ENOMEM: return E_OUTOFMEMORY;
    case EEXIST: return HR_FILE_EXISTS;
    case EISDIR: return E_ACCESSDENIED;
    default: return E_FAIL;
    }
}

namespace {

// The message of a status code without its line end, untranslated.
const char* MessageOf(HRESULT h)
{
    // The cast lets the case labels be the unsigned hex values that hresult.h gives the constants.
    // N_ only marks each text for the translation catalog; SystemMessage translates it.
    switch (static_cast<std::uint32_t>(h)) {
    case 0x80070002u: return N_("The system cannot find the file specified.");
    case 0x80070003u: return N_("The system cannot find the path specified.");
    case 0x80070005u: return N_("Access is denied.");
    case 0x8007000Du: return N_("The data is invalid.");
    case 0x8007000Eu: return N_("Not enough memory resources are available to complete this operation.");
    case 0x80070020u: return N_("The process cannot access the file because it is being used by another process.");
    case 0x80070050u: return N_("The file exists.");
    case 0x80070057u: return N_("The parameter is incorrect.");
    case 0x80070070u: return N_("There is not enough space on the disk.");
    case 0x8007000Fu: return N_("The system cannot find the drive specified.");
    case 0x80070035u: return N_("The network path was not found.");
    case 0x80070040u: return N_("The specified network name is no longer available.");
    case 0x80070043u: return N_("The network name cannot be found.");
    case 0x8007052Eu: return N_("The user name or password is incorrect.");
    case 0x800700CEu: return N_("The filename or extension is too long.");
    case 0x800700DFu: return N_("The file is far too large to be a shortcut; it was not read.");
    case 0x800702A9u: return N_("The create operation stopped after reaching a symbolic link.");
    case 0x800703EEu: return N_("The file or a folder on its way was moved or replaced while it was processed.");
    case 0x80070476u: return N_("The file has other names (hard links) outside the searched folders.");
    case 0x80070780u: return N_("The file cannot be accessed by the system.");
    case 0x80004001u: return N_("Not implemented");
    case 0x80004005u: return N_("Unspecified error");
    case 0xA0070001u:
        return N_("The run journal has no folder: neither XDG_DATA_HOME nor HOME names an absolute folder, "
                  "and no change is made that the journal cannot keep.");
    case 0xA0070002u:
        return N_("The run journal's folder ($XDG_DATA_HOME/Quorvel/journal, by default "
                  "~/.local/share/Quorvel/journal) cannot be written, and no change is made that the journal "
                  "cannot keep.");
    default: return nullptr;
    }
}

} // namespace

std::wstring SystemMessage(HRESULT h)
{
    // The system gives its messages in the user's language.
    const char* text = MessageOf(h);
    // An unknown code gives an empty string rather than a bare "\r\n", so SystemMessageText's
    // result is empty exactly for codes missing from the table.
    return text ? Utf8ToWide(TrText(text)) + L"\r\n" : std::wstring();
}

std::wstring SystemMessageText(HRESULT h)
{
    std::wstring text = SystemMessage(h);
    // Strips any run of trailing CR and LF, including any that a translated text itself ends with.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
        text.pop_back();
    return text;
}

std::wstring SystemMessageLine(HRESULT h)
{
    std::wstring text = SystemMessageText(h);
    // E_FAIL (0x80004005) has an entry in MessageOf's table, so this fallback has text to give.
    return text.empty() ? SystemMessageText(E_FAIL) : text;
}
