#include "app/msgbox_ui.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "app/messageids.h"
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
    // As wxMessageBox, with the buttons' labels from the catalog: GTK's own labels
    // would follow GTK's language, not the program's.
    if ((style & wxICON_MASK) == 0)
        style |= (style & wxYES) ? wxICON_QUESTION : wxICON_INFORMATION;
    wxMessageDialog dialog(parent, wxString(text), wxString(LoadMessage(msg::kAppName)), style);
    dialog.SetYesNoCancelLabels(_("&Yes"), _("&No"), _("Cancel"));
    dialog.SetOKCancelLabels(_("OK"), _("Cancel"));
    switch (dialog.ShowModal()) {
    case wxID_OK: return wxOK;
    case wxID_YES: return wxYES;
    case wxID_NO: return wxNO;
    default: return wxCANCEL;
    }
}

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }
