/*
 * Shows a text with wxMessageBox, captioned with message 57344, unless a hook is set; then the
 * hook answers instead and the parent is not used.
 */
#include "app/msgbox.h"

#include <wx/msgdlg.h>

#include "app/messages.h"

namespace {
MessageBoxHook& Hook()
{
    static MessageBoxHook hook;
    return hook;
}
} // namespace

int QvMessageBox(const std::wstring& text, long style, wxWindow* parent)
{
    if (Hook())
        return Hook()(text, style);
    return wxMessageBox(wxString(text), wxString(LoadMessage(57344)), style, parent);
}

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }
