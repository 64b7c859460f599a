#pragma once
// A hyperlink: coloured text (blue before it was opened, purple after, red under the
// pointer) that opens its address on a click or Enter, with a context menu (menu 103)
// to open it, copy it, or keep it as an Internet shortcut in Favorites or on the
// desktop.
#include <cstdint>
#include <string>

#include <wx/control.h>

class wxMenu;

class CHLinkCtrl : public wxControl {
public:
    enum { STATE_UNVISITED = 0, STATE_VISITED = 1, STATE_HOVER = 2 };

    CHLinkCtrl() = default;
    CHLinkCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    // Stores the address and the label (also the window text); with `underline` the
    // text is underlined and the control takes the width of its text.
    void SetLink(const std::wstring& url, const std::wstring& label, bool underline);
    // Under the pointer, a shadow copy of the text is drawn too.
    void SetHoverShadow(bool shadow);

    int GetState() const { return m_nState; }
    // The colour of the link's state (unvisited, visited, under the pointer).
    wxColour GetStateColour() const;
    // That colour as drawn: moved as little as needed to be readable on the face below.
    wxColour GetShownColour() const;
    const std::wstring& GetUrl() const { return m_strUrl; }
    const std::wstring& GetLinkLabel() const { return m_strLabel; }

    // The context menu's commands.
    void OnOpen();
    void OnCopy();
    void OnAddToFavorites();
    void OnAddToDesktop();
    // The pointer enters or leaves the text (as the mouse events do).
    void OnPointerEnter();
    void OnPointerLeave();

    std::wstring m_strLabel;
    std::wstring m_strUrl;
    std::uint32_t m_crUnvisited = 0x00EE0000;  // Windows colour values: red in the low byte
    std::uint32_t m_crVisited = 0x008B1A55;
    int m_bUnderline = 1;
    int m_bTrackHover = 1;
    std::uint32_t m_crHover = 0x000000FF;
    int m_nState = STATE_UNVISITED;
    int m_bHoverShadow = 1;
    int m_nStateBeforeHover = STATE_UNVISITED;
    int m_bMenuShown = 0;

protected:
    // Hands the address to the desktop's browser or mail program; true when it went.
    virtual bool LaunchUrl(const std::wstring& url);
    // Shows menu 103 at `pos` (client coordinates) and returns when it closes.
    virtual void ShowContextMenu(wxMenu& menu, const wxPoint& pos);
    wxSize DoGetBestSize() const override;

private:
    void BindEvents();
    void OnPaint(wxPaintEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OpenContextMenu(const wxPoint& pos);
    void SaveShortcut(bool favorites);
    wxFont TextFont() const;
};
