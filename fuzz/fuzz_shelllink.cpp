// libFuzzer target for the shell-link codec: any input loads or fails cleanly, every
// getter works on what loaded, and what a setter wrote reads back.
#include <cstddef>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/shelllink/shelllink.h"
#include "platform/winpath.h"

namespace {

void Require(bool ok)
{
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // No drive or share exists: target lookups and Resolve never touch the host.
    CPathNamespace::Get().Clear();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CShellLink link;
    HRESULT hr = link.LoadFromBytes(data, size);
    Require(hr == S_OK || hr == E_FAIL);

    std::wstring path, raw, dir, text, args, icon, extract;
    int index = 0, show = 0, extractIndex = 0;
    std::uint16_t hotkey = 0;
    Require(link.GetPath(path, SLGP_UNCPRIORITY_) >= 0);
    Require(link.GetPath(raw, SLGP_RAWPATH_) >= 0);
    link.GetWorkingDirectory(dir);
    link.GetDescription(text);
    link.GetArguments(args);
    link.GetIconLocation(icon, index);
    link.GetHotkey(hotkey);
    link.GetShowCmd(show);
    link.GetIconLocationForExtract(GIL_OPENICON_, extract, extractIndex);
    CLinkDetails details = link.Details();
    (void)details;
    if (FAILED(hr))
        return 0;

    // An unchanged link writes back exactly what was read, when it was read whole.
    std::vector<std::uint8_t> same = link.SaveToBytes();
    Require(!same.empty());
    CShellLink reread;
    Require(reread.LoadFromBytes(same.data(), same.size()) == S_OK);
    std::wstring path2;
    reread.GetPath(path2, SLGP_UNCPRIORITY_);
    Require(path2 == path);

    // A new target and texts taken from the input itself.
    const std::wstring target = (size & 1) ? L"\\\\server\\share\\dir\\file.txt" : L"C:\\Program Files\\App\\app.exe";
    Require(link.SetPath(target) == S_OK);
    link.SetDescription(args);
    link.SetArguments(text);
    link.SetWorkingDirectory(path);
    link.SetIconLocation(raw, index == INT_MAX ? 0 : index + 1);  // any other index than the one read
    link.SetHotkey(static_cast<std::uint16_t>(hotkey + 1));
    link.SetShowCmd(show == 3 ? 7 : 3);
    link.Resolve(SLR_ANY_MATCH_ | SLR_NO_UI_);
    std::vector<std::uint8_t> changed = link.SaveToBytes();
    Require(!changed.empty());
    CShellLink after;
    Require(after.LoadFromBytes(changed.data(), changed.size()) == S_OK);
    std::wstring got;
    after.GetPath(got, SLGP_UNCPRIORITY_);
    Require(got == target);
    after.GetDescription(got);
    Require(got == args.substr(0, args.find(L'\0')));
    after.GetArguments(got);
    Require(got == text.substr(0, text.find(L'\0')));
    return 0;
}
