/*
 * A wx toolbar whose buttons the user can arrange. LoadButtons builds m_buttons from the command
 * table; a layout of command ids, 0 for a separator, is checked against that table by
 * NormalizeToolbarLayout and then turned into tools by Rebuild, with pictures at the tool size. A
 * context menu opens on a right click, through GTK's own popup signal, on Shift+F10 or on a menu
 * key; its customize command is bound to Customize, which runs CCustomizeToolbarDlg and then
 * saves. The layout is stored in the profile as four little-endian bytes per id, and RestoreState
 * and SavedLayout read that same value; an empty section turns off both reading and writing.
 */
#include "controls/fstoolbar_ui.h"

#include <dlfcn.h>

#include <memory>

#include <wx/frame.h>
#include <wx/gdicmn.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "app/appresources_ui.h"
#include "app/commandids.h"
#include "controls/toolbarcustomize_ui.h"
#include "controls/toolbarcustomize.h"
#include "platform/profile.h"

namespace {

// Where a menu opened from the keyboard appears: this far right of and below the
// toolbar's top-left corner.
constexpr int kKeyboardMenuOffset = 5;

} // namespace

CFsToolBar::CFsToolBar(wxWindow* parent, wxWindowID id, long style)
    : wxToolBar(parent, id, wxDefaultPosition, wxDefaultSize, style)
{
    Bind(wxEVT_CONTEXT_MENU, &CFsToolBar::OnContextMenu, this);
    // GTK's tool buttons keep the right button to themselves and report it as a right
    // click on the tool; the menu opens there as anywhere else on the bar.
    Bind(wxEVT_TOOL_RCLICKED, [this](wxCommandEvent&) { OpenContextMenu(ScreenToClient(wxGetMousePosition())); });
    Bind(wxEVT_KEY_DOWN, &CFsToolBar::OnKeyDown, this);
    // Bound on the toolbar itself, so the choice from a menu shown by its PopupMenu reaches
    // Customize.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Customize(); }, WxCommandId(cmd::kCustomizeToolbar));
    // Called once the native widget exists, after the wx events above are bound.
    ConnectNativeContextMenu();
}

void CFsToolBar::ConnectNativeContextMenu()
{
#ifdef __WXGTK__
    // A right click on the bar between or beyond the buttons reaches GTK's toolbar
    // only, which asks for its context menu through this signal (looked up in the GTK
    // library wx already loaded; no GTK headers needed).
    using Callback = int (*)(void*, int, int, int, void*);
    using Connect = unsigned long (*)(void*, const char*, void (*)(), void*, void*, int);
    using GetType = unsigned long (*)();
    using IsA = int (*)(void*, unsigned long);
    using GetChild = void* (*)(void*);
    // Looked up once per process; a missing function or a missing handle leaves only the wx
    // events.
    static const auto connect = reinterpret_cast<Connect>(dlsym(RTLD_DEFAULT, "g_signal_connect_data"));
    static const auto toolbarType = reinterpret_cast<GetType>(dlsym(RTLD_DEFAULT, "gtk_toolbar_get_type"));
    static const auto isA = reinterpret_cast<IsA>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    static const auto getChild = reinterpret_cast<GetChild>(dlsym(RTLD_DEFAULT, "gtk_bin_get_child"));
    if (!connect || !toolbarType || !isA || !getChild || !GetHandle())
        return;
    // wx keeps GTK's toolbar inside a box of its own.
    void* native = GetHandle();
    // When the handle is not itself a GTK toolbar, its single child is tried; anything else leaves
    // the signal unconnected.
    if (!isA(native, toolbarType()))
        native = getChild(native);
    if (!native || !isA(native, toolbarType()))
        return;
    // A lambda without captures converts to a plain function pointer of the handler's signature;
    // the toolbar comes back through the user-data pointer passed as this.
    const Callback popup = [](void*, int x, int y, int, void* self) -> int {
        auto* toolbar = static_cast<CFsToolBar*>(self);
        // From the keyboard GTK gives no position.
        toolbar->CallAfter([toolbar, x, y] {
            toolbar->OpenContextMenu(x < 0 || y < 0 ? wxPoint(kKeyboardMenuOffset, kKeyboardMenuOffset)
                                                    : wxPoint(x, y));
        });
        return 1;
    };
    connect(native, "popup-context-menu", reinterpret_cast<void (*)()>(popup), this, nullptr, 0);
#endif
}

CFsToolBar::~CFsToolBar()
{
    if (m_bLoaded)
        SaveState();
}

bool CFsToolBar::LoadButtons(unsigned smallId, unsigned largeId, bool bRestore)
{
    // Only the strip's loading is checked here, since Rebuild takes each picture from
    // CommandPicture.
    const bool large = ScreenPpi() > 96;
    m_nResource = large ? largeId : smallId;
    const wxBitmap strip = LoadToolbarStrip(m_nResource);
    if (!strip.IsOk())
        return false;
    const int size = large ? 32 : 16;
    // Square tools of 16 or 32 pixels.
    SetToolBitmapSize(wxSize(size, size));

    m_buttons.clear();
    std::size_t count = 0;
    const unsigned* commands = ToolbarCommands(count);
    int image = 0;
    for (std::size_t i = 0; i < count; ++i) {
        CToolBarInfo info;
        info.idCommand = commands[i];
        if (info.idCommand != 0) {
            info.iBitmap = image++;
            info.strText = CommandButtonText(info.idCommand);
        }
        m_buttons.push_back(info);
    }
    m_layout.clear();
    for (const CToolBarInfo& info : m_buttons)
        m_layout.push_back(info.idCommand);
    m_bLoaded = true;
    if (!bRestore || !RestoreState())
        Rebuild();
    return true;
}

int CFsToolBar::ScreenPpi() const { return wxGetDisplayPPI().x; }

wxSize CFsToolBar::GetImageSize() const
{
    // The cell sizes of the two strips, 32 x 30 for the large one and 16 x 15 for any other.
    return m_nResource == res::kToolbarLarge ? wxSize(32, 30) : wxSize(16, 15);
}

void CFsToolBar::SetLayout(const std::vector<unsigned>& layout)
{
    // NormalizeToolbarLayout judges the given layout against the loaded buttons in table order.
    m_layout = NormalizeToolbarLayout(ResourceLayout(), layout);
    Rebuild();
}

std::vector<unsigned> CFsToolBar::ResourceLayout() const
{
    std::vector<unsigned> layout;
    for (const CToolBarInfo& info : m_buttons)
        layout.push_back(info.idCommand);
    return layout;
}

std::vector<unsigned> CFsToolBar::SavedLayout() const
{
    std::vector<std::uint8_t> bytes;
    std::vector<unsigned> layout;
    // Reads the stored layout without applying it, falling back to the table order when there is
    // no section, no stored value or a length that is not a multiple of four.
    if (!m_strSection.empty() && Profile().GetBinary(m_strSection, m_strValueName, bytes) &&
        DecodeLayout(bytes, layout))
        return NormalizeToolbarLayout(ResourceLayout(), layout);
    return ResourceLayout();
}

void CFsToolBar::Customize()
{
    {
        // The dialog is destroyed at the end of its scope, before the save, and it works on this
        // toolbar directly.
        CCustomizeToolbarDlg dlg(wxGetTopLevelParent(this), *this);
        dlg.ShowModal();
    }
    // Saved after every run of the dialog, since the result of ShowModal is never looked at.
    SaveState();
}

void CFsToolBar::NotifyChanged()
{
    // A frame's own toolbar needs a size event so the frame lays out its client area again; any
    // other parent is only repainted.
    if (auto* frame = dynamic_cast<wxFrame*>(GetParent()); frame && frame->GetToolBar() == this)
        frame->SendSizeEvent();
    else if (GetParent())
        GetParent()->Refresh();
}

void CFsToolBar::OnContextMenu(wxContextMenuEvent& event)
{
    // From the keyboard the event has no position.
    const wxPoint screen = event.GetPosition();
    // wxDefaultPosition marks a menu asked for from the keyboard, which opens at (5, 5) in the
    // bar; otherwise it opens at the event's point in client coordinates.
    OpenContextMenu(screen == wxDefaultPosition ? wxPoint(kKeyboardMenuOffset, kKeyboardMenuOffset)
                                                : ScreenToClient(screen));
}

void CFsToolBar::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // Shift+F10 with no other modifier, or either menu key, opens the menu; every other key goes
    // on.
    if ((key == WXK_F10 && event.GetModifiers() == wxMOD_SHIFT) || key == WXK_WINDOWS_MENU || key == WXK_MENU) {
        OpenContextMenu(wxPoint(kKeyboardMenuOffset, kKeyboardMenuOffset));
        return;
    }
    event.Skip();
}

void CFsToolBar::OpenContextMenu(const wxPoint& pos)
{
    // The menu is owned here and deleted once the popup returns; when the resource does not load,
    // nothing opens.
    std::unique_ptr<wxMenu> menu(LoadPopupMenuResource(res::kToolbarMenu));
    if (menu)
        ShowContextMenu(*menu, pos);
}

// PopupMenu returns only after the menu has closed.
void CFsToolBar::ShowContextMenu(wxMenu& menu, const wxPoint& pos) { PopupMenu(&menu, pos); }

void CFsToolBar::Rebuild()
{
    ClearTools();
    for (unsigned command : m_layout) {
        if (command == 0) {
            AddSeparator();
            continue;
        }
        // Each picture is asked for as a bundle at the current tool width.
        const wxBitmapBundle image = CommandPicture(command, GetToolBitmapSize().x);
        AddTool(WxCommandId(command), wxString(CommandButtonText(command)), image, wxBitmapBundle(),
                wxITEM_NORMAL, wxString(CommandTooltip(command)), wxString(CommandPrompt(command)));
    }
    Realize();
}

std::vector<std::uint8_t> CFsToolBar::EncodeLayout(const std::vector<unsigned>& layout)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(layout.size() * 4);
    for (unsigned command : layout)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(command >> shift));
    return bytes;
}

bool CFsToolBar::DecodeLayout(const std::vector<std::uint8_t>& bytes, std::vector<unsigned>& layout)
{
    // A length that is not a multiple of four is refused before layout is cleared.
    if (bytes.size() % 4 != 0)
        return false;
    layout.clear();
    for (std::size_t i = 0; i < bytes.size(); i += 4)
        layout.push_back(static_cast<unsigned>(bytes[i]) | static_cast<unsigned>(bytes[i + 1]) << 8 |
                         static_cast<unsigned>(bytes[i + 2]) << 16 | static_cast<unsigned>(bytes[i + 3]) << 24);
    return true;
}

void CFsToolBar::SaveState() const
{
    if (m_strSection.empty())
        return;
    // Flushed straight after the write, like the save on destruction.
    Profile().WriteBinary(m_strSection, m_strValueName, EncodeLayout(m_layout));
    Profile().Flush();
}

bool CFsToolBar::RestoreState()
{
    if (m_strSection.empty())
        return false;
    std::vector<std::uint8_t> bytes;
    std::vector<unsigned> layout;
    if (!Profile().GetBinary(m_strSection, m_strValueName, bytes) || !DecodeLayout(bytes, layout))
        return false;
    SetLayout(layout);
    return true;
}
