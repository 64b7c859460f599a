#pragma once
// The main window's results list (control 1002): the results list with two additions.
// Shortcut files dropped onto it open in the Shortcut Properties dialog, and a right
// click on a line opens context menu 109 with the selection commands, whose enabled
// states come from the main window's update handlers and whose commands go to it.
#include <functional>
#include <memory>
#include <string>

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>

#include "app/commandids.h"
#include "results/resultslist_ui.h"

class CShortcut;
class wxDropFilesEvent;

class CQVListBox : public CSearchListBox {
public:
    static constexpr int ID_LIST = 1002;
    // Window ids of menu 109's commands.
    static constexpr int ID_RESOLVE = WxCommandId(cmd::kResolve);
    static constexpr int ID_DELETE = WxCommandId(cmd::kDelete);
    static constexpr int ID_EDIT = WxCommandId(cmd::kEdit);
    static constexpr int ID_COPY = WxCommandId(cmd::kCopy);

    CQVListBox();
    CQVListBox(wxWindow* parent, wxWindowID id = ID_LIST, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0,
               const wxString& name = wxASCII_STR(wxVListBoxNameStr));
    bool Create(wxWindow* parent, wxWindowID id = ID_LIST, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0,
                const wxString& name = wxASCII_STR(wxVListBoxNameStr));

    // Opens the Shortcut Properties dialog for a dropped shortcut, modally, with the
    // list as its parent; the owner supplies it (it knows the name prefix).
    using PropertiesHandler = std::function<void(CShortcut& shortcut, wxWindow* parent)>;
    void SetPropertiesHandler(PropertiesHandler handler) { m_propertiesHandler = std::move(handler); }
    // Pictures for the menu's commands (the main window's toolbar images); a null
    // bitmap leaves an item without one.
    using CommandImages = std::function<wxBitmapBundle(int command)>;
    void SetCommandImages(CommandImages images) { m_commandImages = std::move(images); }

    // Menu 109's popup ("&Dummy"), or null when it cannot be made.
    std::unique_ptr<wxMenu> LoadContextMenu() const;

protected:
    void HandleRightDown(wxMouseEvent& event) override;
    // Shows the popup at a client position; the main window receives its commands.
    virtual void ShowContextMenu(wxMenu& menu, const wxPoint& pos);
    // A message box with an OK button.
    virtual void ShowMessage(const std::wstring& text);

private:
    void OnDropFiles(wxDropFilesEvent& event);

    PropertiesHandler m_propertiesHandler;
    CommandImages m_commandImages;
};
