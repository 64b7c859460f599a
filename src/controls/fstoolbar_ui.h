#pragma once
// The main window's toolbar: its buttons come from a toolbar resource (images picked by
// the screen's resolution), every button of the resource is remembered with its name
// for the customize list, and the arrangement the user made is kept in the profile
// ("Settings" / "ToolBar") between runs.  Its context menu (menu 102) and command
// 32770 open the Customize Toolbar dialog.
#include <cstdint>
#include <string>
#include <vector>

#include <wx/toolbar.h>

#include "controls/tooltips_ui.h"

// One button of the loaded resource: its command (0 for a separator), its picture in
// the strip, whether it is enabled as stored (buttons are stored disabled) and its name.
struct CToolBarInfo {
    unsigned idCommand = 0;
    int iBitmap = -1;
    bool bEnabled = false;
    std::wstring strText;
};

class wxMenu;

class CFsToolBar : public wxToolBar {
public:
    CFsToolBar(wxWindow* parent, wxWindowID id, long style = wxTB_HORIZONTAL | wxTB_FLAT);
    ~CFsToolBar() override;

    // Loads the buttons of resource `largeId` on a screen above 96 dots per inch, else
    // of `smallId`; with `bRestore` the arrangement kept in the profile replaces the
    // resource's order.  False when the resource has no images.
    bool LoadButtons(unsigned smallId, unsigned largeId, bool bRestore);

    // The arrangement shown: commands in order, 0 for a separator.
    const std::vector<unsigned>& GetLayout() const { return m_layout; }
    // Shows these buttons in this order (commands the resource does not have are left out).
    void SetLayout(const std::vector<unsigned>& layout);

    // The arrangement in the profile: written when a customisation ends and when the
    // toolbar goes away; read back by LoadButtons and the customize dialog's Reset.
    void SaveState() const;
    bool RestoreState();

    // The stored form: each entry as a 32-bit little-endian command number.  False for
    // bytes that are not such a list.
    static std::vector<std::uint8_t> EncodeLayout(const std::vector<unsigned>& layout);
    static bool DecodeLayout(const std::vector<std::uint8_t>& bytes, std::vector<unsigned>& layout);

    // Which resource was loaded (119 or 120), and the size of its images.
    unsigned GetLoadedResource() const { return m_nResource; }
    wxSize GetImageSize() const;

    // Every entry of the loaded resource in order (0 for a separator).
    std::vector<unsigned> ResourceLayout() const;
    // What Reset goes back to: the arrangement last saved, else the resource order.
    std::vector<unsigned> SavedLayout() const;

    // The Customize Toolbar dialog, modal; the arrangement is saved when it closes.
    void Customize();
    // After the buttons changed: a frame lays out its bars again, another parent
    // repaints.
    void NotifyChanged();

    // Profile location of the arrangement.
    std::wstring m_strSection = L"Settings";
    std::wstring m_strValueName = L"ToolBar";
    // Every button of the loaded resource, in resource order.
    std::vector<CToolBarInfo> m_buttons;

protected:
    // The screen's horizontal resolution in dots per inch.
    virtual int ScreenPpi() const;
    // Shows menu 102 at `pos` (client coordinates) and returns when it closes.
    virtual void ShowContextMenu(wxMenu& menu, const wxPoint& pos);

private:
    void Rebuild();
    void ConnectNativeContextMenu();
    void OnContextMenu(wxContextMenuEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OpenContextMenu(const wxPoint& pos);

    std::vector<unsigned> m_layout;
    // The buttons' tooltips go when a dialog opens over them.
    CTooltipCloser m_tooltipCloser;
    unsigned m_nResource = 0;
    bool m_bLoaded = false;
};
