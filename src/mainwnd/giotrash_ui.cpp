/*
 * Moves the file a Windows path names to the desktop trash through GIO, or removes it outright
 * when a network file layer serves that path. Failures come back as text in `error`.
 */
#include "mainwnd/giotrash_ui.h"

#include <gio/gio.h>

#include "app/langmodule_text.h"
#include "platform/netfiles.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"

bool CGioTrash::MoveToTrash(const std::wstring& winPath, std::wstring& error)
{
    if (INetFiles* net = NetFilesFor(winPath)) {
        // A file server has no trash: the file goes for good (the journal keeps it).
        const HRESULT hr = net->Remove(winPath);
        if (FAILED(hr))
            error = SystemMessageLine(hr);
        return SUCCEEDED(hr);
    }
    CPathNamespace& names = CPathNamespace::Get();
    std::string host;
    if (!names.Resolve(winPath, host)) {
        error = TrText(L"file not found");
        return false;
    }
    GFile* file = g_file_new_for_path(host.c_str());
    GError* gerror = nullptr;
    const bool moved = g_file_trash(file, nullptr, &gerror) != FALSE;
    if (!moved) {
        error = gerror && gerror->message ? Utf8ToWide(gerror->message) : TrText(L"the trash refused it");
        if (gerror)
            g_error_free(gerror);
    }
    g_object_unref(file);
    // The host folder is refreshed whether or not the trash took the file: "/a/b" gives "/a",
    // while "/b" or a name without a slash gives "/".
    const std::size_t slash = host.rfind('/');
    names.InvalidateHostFolder(slash == std::string::npos || slash == 0 ? std::string("/") : host.substr(0, slash));
    return moved;
}
