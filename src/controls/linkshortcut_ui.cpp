#include "controls/linkshortcut_ui.h"

#include <memory>

#include <wx/clipbrd.h>
#include <wx/dcbuffer.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "app/appresources_ui.h"
#include "app/commandids.h"
#include "controls/linkshortcut.h"
#include "controls/readablecolour_ui.h"
#include "platform/urlfile.h"

namespace {

wxColour FromColorRef(std::uint32_t color)
{
    return wxColour(static_cast<unsigned char>(color & 0xFF), static_cast<unsigned char>((color >> 8) & 0xFF),
                    static_cast<unsigned char>((color >> 16) & 0xFF));
}

// Where a menu opened from the keyboard appears: this far right of and below the
// control's top-left corner.
constexpr int kKeyboardMenuOffset = 5;
// How far the shadow copy of the text lies right of and below it.
constexpr int kShadowOffset = 2;

} // namespace

CHLinkCtrl::CHLinkCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
{
    Create(parent, id, pos, size);
}

bool CHLinkCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
{
    // A transparent background must be asked for before the window exists (GTK 3
    // always has it).
#ifdef __WXGTK3__
    SetBackgroundStyle(wxBG_STYLE_TRANSPARENT);
#else
    SetBackgroundStyle(wxBG_STYLE_PAINT);
#endif
    if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS))
        return false;
    SetCursor(wxCursor(wxCURSOR_HAND));
    BindEvents();
    return true;
}

void CHLinkCtrl::BindEvents()
{
    Bind(wxEVT_PAINT, &CHLinkCtrl::OnPaint, this);
    Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent& event) {
        OnPointerEnter();
        event.Skip();
    });
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& event) {
        OnPointerLeave();
        event.Skip();
    });
    // The click opens the link once the mouse handling is over, as a posted command.
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        SetFocus();
        auto* open = new wxCommandEvent(wxEVT_MENU, WxCommandId(cmd::kLinkOpen));
        open->SetEventObject(this);
        wxQueueEvent(GetEventHandler(), open);
        event.Skip();
    });
    Bind(wxEVT_CONTEXT_MENU, &CHLinkCtrl::OnContextMenu, this);
    Bind(wxEVT_KEY_DOWN, &CHLinkCtrl::OnKeyDown, this);
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        Refresh();
        event.Skip();
    });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        Refresh();
        event.Skip();
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnOpen(); }, WxCommandId(cmd::kLinkOpen));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnCopy(); }, WxCommandId(cmd::kLinkCopy));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnAddToFavorites(); }, WxCommandId(cmd::kLinkAddToFavorites));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnAddToDesktop(); }, WxCommandId(cmd::kLinkAddToDesktop));
}

wxFont CHLinkCtrl::TextFont() const
{
    wxFont font = GetFont();
    if (m_bUnderline)
        font.MakeUnderlined();
    return font;
}

void CHLinkCtrl::SetLink(const std::wstring& url, const std::wstring& label, bool underline)
{
    m_strUrl = url;
    m_strLabel = label;
    m_bUnderline = underline ? 1 : 0;
    SetLabel(wxString(label));
    if (m_bUnderline && GetParent()) {
        wxClientDC dc(this);
        dc.SetFont(TextFont());
        const int width = dc.GetTextExtent(wxString(label)).x;
        const wxRect rect = GetRect();
        if (rect.width != width)
            SetSize(rect.x, rect.y, width, rect.height);
    }
    Refresh();
}

wxSize CHLinkCtrl::DoGetBestSize() const
{
    wxClientDC dc(const_cast<CHLinkCtrl*>(this));
    dc.SetFont(TextFont());
    return dc.GetTextExtent(wxString(m_strLabel));
}

void CHLinkCtrl::SetHoverShadow(bool shadow)
{
    m_bHoverShadow = shadow ? 1 : 0;
    Refresh();
    Update();
}

wxColour CHLinkCtrl::GetStateColour() const
{
    switch (m_nState) {
    case STATE_HOVER:
        return FromColorRef(m_crHover);
    case STATE_VISITED:
        return FromColorRef(m_crVisited);
    default:
        return FromColorRef(m_crUnvisited);
    }
}

wxColour CHLinkCtrl::GetShownColour() const
{
    // The classic link blue nearly vanishes on a dark theme's face.
    const wxWindow* under = GetParent();
    const wxColour face = under ? under->GetBackgroundColour() : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    return ReadableColour(GetStateColour(), face);
}

void CHLinkCtrl::OnPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    // The parent's own face shows through where there is no text: the theme draws it,
    // and no colour asked of the system would match it exactly.
    dc.SetFont(TextFont());
    dc.SetBackgroundMode(wxTRANSPARENT);
    const wxString label(m_strLabel);
    if (m_nState == STATE_HOVER && m_bHoverShadow) {
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
        dc.DrawText(label, kShadowOffset, kShadowOffset);
    }
    const wxColour shown = GetShownColour();
    dc.SetTextForeground(shown);
    dc.DrawText(label, 0, 0);
    if (HasFocus()) {
        // The keyboard reaches the link: a dotted frame shows where it is.
        dc.SetPen(wxPen(shown, 1, wxPENSTYLE_DOT));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(GetClientRect());
    }
}

void CHLinkCtrl::OnPointerEnter()
{
    if (!m_bTrackHover || m_bMenuShown || m_nState == STATE_HOVER)
        return;
    m_nStateBeforeHover = m_nState;
    m_nState = STATE_HOVER;
    Refresh();
}

void CHLinkCtrl::OnPointerLeave()
{
    if (m_nState != STATE_HOVER)
        return;
    m_nState = m_nStateBeforeHover;
    Refresh();
}

void CHLinkCtrl::OnKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_SPACE:
        if (!event.HasAnyModifiers()) {
            OnOpen();
            return;
        }
        break;
    case WXK_F10:
        if (event.GetModifiers() == wxMOD_SHIFT) {
            OpenContextMenu(wxPoint(kKeyboardMenuOffset, kKeyboardMenuOffset));
            return;
        }
        break;
    case WXK_WINDOWS_MENU:
    case WXK_MENU:
        OpenContextMenu(wxPoint(kKeyboardMenuOffset, kKeyboardMenuOffset));
        return;
    case WXK_TAB:
        // The link takes part in the dialog's tab order.
        Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return;
    default:
        break;
    }
    event.Skip();
}

void CHLinkCtrl::OnContextMenu(wxContextMenuEvent& event)
{
    const wxPoint screen = event.GetPosition();
    OpenContextMenu(screen == wxDefaultPosition ? wxPoint(kKeyboardMenuOffset, kKeyboardMenuOffset)
                                                : ScreenToClient(screen));
}

void CHLinkCtrl::OpenContextMenu(const wxPoint& pos)
{
    OnPointerLeave();
    if (HasCapture())
        ReleaseMouse();
    std::unique_ptr<wxMenu> menu(LoadPopupMenuResource(res::kLinkMenu, false));
    if (!menu)
        return;
    // A folder this host does not have cannot take the shortcut.
    std::wstring folder;
    menu->Enable(WxCommandId(cmd::kLinkAddToFavorites), GetSpecialFolder(ESpecialFolder::Favorites, folder));
    menu->Enable(WxCommandId(cmd::kLinkAddToDesktop), GetSpecialFolder(ESpecialFolder::Desktop, folder));
    m_bMenuShown = 1;
    SetCursor(*wxSTANDARD_CURSOR);
    ShowContextMenu(*menu, pos);
    SetCursor(wxCursor(wxCURSOR_HAND));
    m_bMenuShown = 0;
}

void CHLinkCtrl::ShowContextMenu(wxMenu& menu, const wxPoint& pos) { PopupMenu(&menu, pos); }

bool CHLinkCtrl::LaunchUrl(const std::wstring& url) { return wxLaunchDefaultBrowser(wxString(url)); }

void CHLinkCtrl::OnOpen()
{
    if (m_strUrl.empty() || !LaunchUrl(GuessUrlProtocol(m_strUrl)))
        return;
    // Under the pointer the text stays as it is until the pointer leaves; then, and
    // from now on, it shows the link as visited.
    m_nStateBeforeHover = STATE_VISITED;
    if (m_nState != STATE_HOVER)
        m_nState = STATE_VISITED;
    Refresh();
}

void CHLinkCtrl::OnCopy()
{
    wxClipboardLocker lock;
    if (!!lock)
        wxTheClipboard->SetData(new wxTextDataObject(wxString(m_strUrl)));
}

void CHLinkCtrl::SaveShortcut(bool favorites)
{
    std::wstring saved;
    SaveLinkShortcut(favorites ? ESpecialFolder::Favorites : ESpecialFolder::Desktop, m_strUrl, m_strLabel, saved);
}

void CHLinkCtrl::OnAddToFavorites() { SaveShortcut(true); }
void CHLinkCtrl::OnAddToDesktop() { SaveShortcut(false); }
