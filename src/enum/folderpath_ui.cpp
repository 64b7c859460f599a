#include "enum/folderpath_ui.h"

#include <wx/dirdlg.h>

#include "app/messageids.h"
#include "app/messages.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"

int CDirDlg::ShowModal()
{
    // The chooser works on host folders: the start folder is looked up through the
    // drive table, and the chosen one comes back as a Windows path.
    CPathNamespace& names = CPathNamespace::Get();
    std::string start;
    const std::wstring folder = StartFolder();
    if (!folder.empty() && !names.Resolve(names.AcceptTyped(folder), start))
        start.clear();
    wxDirDialog dialog(m_pOwner, wxString(LoadMessage(msg::kSelectPath)), wxString::FromUTF8(start.c_str()),
                       wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return wxID_CANCEL;
    const wxString chosen = dialog.GetPath();
    if (chosen.empty())
        return wxID_CANCEL;
    SetChosen(names.FromHost(std::string(chosen.utf8_str())));
    return wxID_OK;
}
