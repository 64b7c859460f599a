/*
 * Shows the toolkit's Open and Save As dialogs for Windows-style paths, or passes the request to a
 * test hook when one is set. Run resolves the starting folder to a host folder through the path
 * namespace. It converts the program's filter string with WxFilter and maps the picked host path
 * back to a Windows path. The two public entry points only choose the dialog kind, and Save As
 * adds the default extension afterwards.
 */
#include "shortcut/filedialogs_ui.h"

#include <wx/filedlg.h>

#include "platform/winpath.h"

namespace {

// A function-local static, so the hook is built on first use whatever order statics start in; it
// starts empty, which means real dialogs are shown.
FileDialogHook& Hook()
{
    static FileDialogHook hook;
    return hook;
}

// "Icons|*.ico|All Files|*.*||" -> "Icons|*.ico|All Files|*.*"; the patterns lose the
// blanks around them, which GTK would take as part of the name.
wxString WxFilter(const std::wstring& filter)
{
    std::wstring text = filter;
    // Dropping every trailing bar keeps the loop below from producing empty trailing parts out of
    // the string table's closing "||".
    while (!text.empty() && text.back() == L'|')
        text.pop_back();
    wxString result;
    std::size_t start = 0;
    // Parts alternate label, pattern, so odd parts are patterns; the loop runs while start <= size
    // so the part after the last bar is read too. Example: "Icons| *.ico" gives part 0 "Icons",
    // then part 1 " *.ico" trimmed to "*.ico", and start becomes 13, past size 12.
    for (int part = 0; start <= text.size(); ++part) {
        std::size_t bar = text.find(L'|', start);
        if (bar == std::wstring::npos)
            bar = text.size();
        wxString piece(text.substr(start, bar - start));
        if (part % 2 == 1)
            piece.Trim(true).Trim(false);
        if (part > 0)
            result += "|";
        result += piece;
        start = bar + 1;
    }
    return result;
}

bool Run(wxWindow* parent, EFileDialogKind kind, const std::wstring& title, const std::wstring& filter,
         const std::wstring& folder, const std::wstring& name, std::wstring& chosen)
{
    if (Hook())
        return Hook()(kind, folder, name, chosen);
    CPathNamespace& names = CPathNamespace::Get();
    std::string hostFolder;
    // An empty folder, or one the namespace cannot resolve, leaves hostFolder empty, and the
    // dialog gets an empty directory.
    if (folder.empty() || !names.Resolve(names.AcceptTyped(folder), hostFolder))
        hostFolder.clear();
    long style = kind == EFileDialogKind::Open ? wxFD_OPEN | wxFD_FILE_MUST_EXIST
                                               : wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
    wxFileDialog dialog(parent, title.empty() ? wxString(wxFileSelectorPromptStr) : wxString(title),
                        wxString::FromUTF8(hostFolder.c_str()), wxString(name), WxFilter(filter), style);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // A host path that FromHost turns into an empty string is reported as no choice.
    chosen = names.FromHost(std::string(dialog.GetPath().utf8_str()));
    return !chosen.empty();
}

} // namespace

bool RunOpenFileDialog(wxWindow* parent, const std::wstring& title, const std::wstring& filter,
                       const std::wstring& folder, const std::wstring& name, std::wstring& chosen)
{
    return Run(parent, EFileDialogKind::Open, title, filter, folder, name, chosen);
}

bool RunSaveFileDialog(wxWindow* parent, const std::wstring& filter, const std::wstring& defaultExt,
                       const std::wstring& folder, const std::wstring& name, std::wstring& chosen)
{
    if (!Run(parent, EFileDialogKind::SaveAs, std::wstring(), filter, folder, name, chosen))
        return false;
    // The default extension goes on a name typed without one.
    const std::size_t slash = chosen.rfind(L'\\');
    if (!defaultExt.empty() && chosen.find(L'.', slash == std::wstring::npos ? 0 : slash) == std::wstring::npos)
        chosen += L"." + defaultExt;
    return true;
}

void SetFileDialogHook(FileDialogHook hook) { Hook() = std::move(hook); }
