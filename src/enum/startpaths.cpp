#include "enum/startpaths.h"

#include "app/messageids.h"
#include "app/messages.h"
#include "platform/netfiles.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"

namespace {

// "C:\;D:\;" for the drives the system reports as fixed disks, A to Z.
std::wstring FixedDriveList()
{
    std::wstring list;
    const CPathNamespace& ns = CPathNamespace::Get();
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        if (ns.IsFixedDrive(letter)) {
            list += letter;
            list += L":\\;";
        }
    }
    return list;
}

// A server, or a server and one share: two leading backslashes and at most one more.
bool IsNetworkContainer(const std::wstring& text)
{
    if (text.size() < 2 || text[0] != L'\\' || text[1] != L'\\')
        return false;
    std::size_t more = 0;
    for (std::size_t i = 2; i < text.size(); ++i)
        if (text[i] == L'\\')
            ++more;
    return more <= 1;
}

} // namespace

std::vector<std::wstring> SplitStartPaths(const std::wstring& pathText)
{
    std::wstring text = pathText;

    const std::wstring keyword = LoadMessage(msg::kLocalHardDrives);
    if (!keyword.empty() && EqualsNoCase(keyword, text))
        text = FixedDriveList();

    if (IsNetworkContainer(text)) {
        std::wstring container = text;
        if (container.back() == L'\\')
            container.pop_back();
        // Only a server is a container of shares; "\\server\share" is a share itself,
        // its enumeration does not open and the text stays as typed.
        if (container.find(L'\\', 2) == std::wstring::npos) {
            // Each share is followed by ";", as each drive is above, so that a server
            // with a single share is still walked through that share.
            std::wstring shares;
            for (const auto& share : NetServerShares(container)) {
                shares += share;
                shares += L';';
            }
            text = shares;
        }
    }

    std::vector<std::wstring> items;
    if (text.find(L';') == std::wstring::npos)
        return items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t semi = text.find(L';', start);
        std::wstring item = TrimWhite(
            text.substr(start, semi == std::wstring::npos ? std::wstring::npos : semi - start));
        if (!item.empty())
            items.push_back(winpath::AddBackslash(item));
        if (semi == std::wstring::npos)
            break;
        start = semi + 1;
    }
    return items;
}
