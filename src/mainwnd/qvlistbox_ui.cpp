/*
 * Adds two things to the search list: dropped files and a right-click menu. A drop opens the first
 * dropped .lnk or .url file through the owner's properties handler, or shows a message when none
 * of the files is one. A right click on a line moves the caret there, updates the states of menu
 * 109's items and pops the menu up. The base list still gets every right click after that. Menu
 * pictures come from the owner's image callback.
 */
#include "mainwnd/qvlistbox_ui.h"

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include <cwctype>

#include "app/appresources_ui.h"
#include "app/messageids.h"
#include "app/messages.h"
#include "platform/urlfile.h"
#include "platform/winpath.h"
#include "shortcut/shortcut.h"

namespace {

// Whether the path ends in `extension` (".lnk"), compared without regard to case; a
// path of four characters or fewer is compared whole.
bool EndsWithExtension(const std::wstring& path, const wchar_t* extension)
{
    const std::wstring ext(extension);
    // Only the last characters are compared. For "a.lnk" and ".lnk" the tail is ".lnk". A path no
    // longer than the extension is taken whole, so ".lnk" itself matches and "lnk" fails the size
    // check below.
    const std::wstring tail = path.size() > ext.size() ? path.substr(path.size() - ext.size()) : path;
    if (tail.size() != ext.size())
        return false;
    for (std::size_t i = 0; i < ext.size(); ++i)
        if (std::towlower(static_cast<wint_t>(tail[i])) != std::towlower(static_cast<wint_t>(ext[i])))
            return false;
    return true;
}

} // namespace

CQVListBox::CQVListBox() = default;

CQVListBox::CQVListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                       const wxString& name)
{
    Create(parent, id, pos, size, style, name);
}

bool CQVListBox::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                        const wxString& name)
{
    if (!CSearchListBox::Create(parent, id, pos, size, style, name))
        return false;
    // Drops go to OnDropFiles, which picks the first shortcut among the dropped files.
    Bind(wxEVT_DROP_FILES, &CQVListBox::OnDropFiles, this);
    return true;
}

std::unique_ptr<wxMenu> CQVListBox::LoadContextMenu() const
{
    std::unique_ptr<wxMenu> menu(LoadPopupMenuResource(res::kListMenu, false));
    // With no image callback the menu is returned as loaded. When loading failed, the result is
    // null.
    if (!menu || !m_commandImages)
        return menu;
    // Under GTK an item takes its picture only before it joins a menu, so the
    // pictured items replace the plain ones in the same places.
    for (std::size_t pos = 0; pos < menu->GetMenuItemCount(); ++pos) {
        wxMenuItem* item = menu->FindItemByPosition(pos);
        if (item->IsSeparator() || item->IsSubMenu())
            continue;
        const wxBitmapBundle image = m_commandImages(item->GetId());
        if (!image.IsOk())
            continue;
        // The copy keeps the item's id, label, help and kind, so the command and its update
        // handler still match it.
        auto* pictured = new wxMenuItem(menu.get(), item->GetId(), item->GetItemLabel(), item->GetHelp(),
                                        item->GetKind());
        pictured->SetBitmap(image);
        // Destroying the item and then inserting the copy at the same position keeps the item
        // count and order unchanged, so `pos` stays valid for the loop.
        menu->Destroy(item);
        menu->Insert(pos, pictured);
        FinishMenuItem(pictured);
    }
    return menu;
}

void CQVListBox::HandleRightDown(wxMouseEvent& event)
{
    // An empty list shows no menu, but the base handler below still runs.
    std::unique_ptr<wxMenu> menu = GetCount() > 0 ? LoadContextMenu() : nullptr;
    if (menu) {
        const int line = ItemFromPoint(event.GetPosition());
        // A point below the last line gives a negative index, and then no menu is shown.
        if (line >= 0) {
            // The caret moves to the clicked line before the items are updated, so their states
            // describe that line.
            SetCaretIndex(line, true);
            UpdateMenuItems(*menu);
            ShowContextMenu(*menu, event.GetPosition());
        }
    }
    CSearchListBox::HandleRightDown(event);
}

void CQVListBox::ShowContextMenu(wxMenu& menu, const wxPoint& pos)
{
    // Invoked from the list, the commands travel up to the main window.
    PopupMenu(&menu, pos);
}

void CQVListBox::ShowMessage(const std::wstring& text)
{
    // The box is titled with the application's display name, or has no title when there is no
    // application object.
    wxMessageBox(wxString(text), wxTheApp ? wxTheApp->GetAppDisplayName() : wxString(), wxOK, this);
}

void CQVListBox::OnDropFiles(wxDropFilesEvent& event)
{
    const int count = event.GetNumberOfFiles();
    const wxString* files = event.GetFiles();
    std::wstring dropped;
    // Only the first dropped .lnk or .url file is used. Any later files are ignored.
    for (int i = 0; i < count && files; ++i) {
        // The desktop hands over host paths; the program's paths are Windows paths.
        std::wstring path = CPathNamespace::Get().AcceptTyped(files[i].ToStdWstring());
        if (EndsWithExtension(path, L".lnk") || EndsWithExtension(path, L".url")) {
            dropped = path;
            break;
        }
    }
    if (!dropped.empty()) {
        std::unique_ptr<CShortcut> shortcut;
        // Paths of internet shortcuts get a CInternetShortcut; every other path gets a plain
        // CShortcut.
        if (IsInternetShortcutPath(dropped))
            shortcut = std::make_unique<CInternetShortcut>(dropped, true);
        else
            shortcut = std::make_unique<CShortcut>(dropped, true);
        // Without a handler, the shortcut is built and then discarded.
        if (m_propertiesHandler)
            m_propertiesHandler(*shortcut, this);
    } else {
        // Exactly one file gives the singular message. No files, or several files without a
        // shortcut among them, give the plural one.
        ShowMessage(LoadMessage(count == 1 ? msg::kDroppedFileNoShortcut : msg::kDroppedFilesNoShortcut));
    }
    // Skipping lets other handlers of the drop still see the event.
    event.Skip();
}
