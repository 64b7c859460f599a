#include "platform/hresult.h"

#include <cerrno>

HRESULT HResultFromErrno(int err)
{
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

std::wstring SystemMessage(HRESULT h)
{
    switch (static_cast<std::uint32_t>(h)) {
    case 0x80070002u: return L"The system cannot find the file specified.\r\n";
    case 0x80070003u: return L"The system cannot find the path specified.\r\n";
    case 0x80070005u: return L"Access is denied.\r\n";
    case 0x8007000Du: return L"The data is invalid.\r\n";
    case 0x8007000Eu: return L"Not enough memory resources are available to complete this operation.\r\n";
    case 0x80070020u: return L"The process cannot access the file because it is being used by another process.\r\n";
    case 0x80070050u: return L"The file exists.\r\n";
    case 0x80070057u: return L"The parameter is incorrect.\r\n";
    case 0x80070070u: return L"There is not enough space on the disk.\r\n";
    case 0x8007000Fu: return L"The system cannot find the drive specified.\r\n";
    case 0x80070035u: return L"The network path was not found.\r\n";
    case 0x80070040u: return L"The specified network name is no longer available.\r\n";
    case 0x80070043u: return L"The network name cannot be found.\r\n";
    case 0x8007052Eu: return L"The user name or password is incorrect.\r\n";
    case 0x800700CEu: return L"The filename or extension is too long.\r\n";
    case 0x800700DFu: return L"The file is far too large to be a shortcut; it was not read.\r\n";
    case 0x800702A9u: return L"The create operation stopped after reaching a symbolic link.\r\n";
    case 0x800703EEu: return L"The file or a folder on its way was moved or replaced while it was processed.\r\n";
    case 0x80070476u: return L"The file has other names (hard links) outside the searched folders.\r\n";
    case 0x80070780u: return L"The file cannot be accessed by the system.\r\n";
    case 0x80004001u: return L"Not implemented\r\n";
    case 0x80004005u: return L"Unspecified error\r\n";
    case 0xA0070001u:
        return L"The run journal has no folder: neither XDG_DATA_HOME nor HOME names an absolute folder, "
               L"and no change is made that the journal cannot keep.\r\n";
    case 0xA0070002u:
        return L"The run journal's folder ($XDG_DATA_HOME/Quorvel/journal, by default "
               L"~/.local/share/Quorvel/journal) cannot be written, and no change is made that the journal "
               L"cannot keep.\r\n";
    default: return L"";
    }
}

std::wstring SystemMessageLine(HRESULT h)
{
    std::wstring text = SystemMessage(h);
    if (text.empty())
        text = SystemMessage(E_FAIL);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
        text.pop_back();
    return text;
}
