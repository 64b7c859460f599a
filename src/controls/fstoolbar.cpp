/*
 * Loads toolbar buttons from a command table and keeps their arrangement as a layout: a list of
 * command ids in which 0 stands for a separator. LoadButtons picks the small or large image strip
 * by the screen's horizontal PPI, fills m_buttons and sets the layout to every table entry in
 * order; Rebuild turns the layout into tools. The layout is read from and written to the profile
 * under m_strSection and m_strValueName as four little-endian bytes per id; with an empty section
 * nothing is read or written. The destructor saves only once buttons were loaded.
 */
#include "controls/fstoolbar.h"

#include <wx/gdicmn.h>

#include "app/appresources.h"
#include "app/commandids.h"
#include "platform/profile.h"

CFsToolBar::CFsToolBar(wxWindow* parent, wxWindowID id, long style)
    : wxToolBar(parent, id, wxDefaultPosition, wxDefaultSize, style)
{
}

CFsToolBar::~CFsToolBar()
{
    if (m_bLoaded)
        SaveState();
}

// More than 96 PPI picks the large strip and 32-pixel tools, so 120 PPI gives 32 and 96 gives 16;
// when the strip fails to load, false is returned before m_buttons is touched.
bool CFsToolBar::LoadButtons(unsigned smallId, unsigned largeId, bool bRestore)
{
    const bool large = wxGetDisplayPPI().x > 96;
    m_nResource = large ? largeId : smallId;
    const wxBitmap strip = LoadToolbarStrip(m_nResource);
    if (!strip.IsOk())
        return false;
    const int size = large ? 32 : 16;
    // The tool's width is the chosen size and its height the strip's own height.
    SetToolBitmapSize(wxSize(size, strip.GetHeight()));

    m_buttons.clear();
    std::size_t count = 0;
    const unsigned* commands = ToolbarCommands(count);
    int image = 0;
    for (std::size_t i = 0; i < count; ++i) {
        CToolBarInfo info;
        info.idCommand = commands[i];
        if (info.idCommand != 0) {
            // Separators take no image index, so the images count only real buttons: entries 10,
            // 0, 11 get images 0 and 1.
            info.iBitmap = image++;
            info.strText = CommandButtonText(info.idCommand);
        }
        m_buttons.push_back(info);
    }
    m_layout.clear();
    for (const CToolBarInfo& info : m_buttons)
        m_layout.push_back(info.idCommand);
    m_bLoaded = true;
    // With no restore asked for, or nothing valid to restore, the table order is built.
    if (!bRestore || !RestoreState())
        Rebuild();
    return true;
}

void CFsToolBar::SetLayout(const std::vector<unsigned>& layout)
{
    m_layout.clear();
    for (unsigned command : layout) {
        // Separators are always kept, and an id none of the loaded buttons has is dropped;
        // repeated ids pass through as they are.
        if (command == 0) {
            m_layout.push_back(0);
            continue;
        }
        for (const CToolBarInfo& info : m_buttons) {
            if (info.idCommand == command) {
                m_layout.push_back(command);
                break;
            }
        }
    }
    Rebuild();
}

void CFsToolBar::Rebuild()
{
    ClearTools();
    for (unsigned command : m_layout) {
        if (command == 0) {
            AddSeparator();
            continue;
        }
        const wxBitmap image = ToolbarImage(m_nResource, command);
        AddTool(WxCommandId(command), wxString(CommandButtonText(command)), image, wxNullBitmap,
                wxITEM_NORMAL, wxString(CommandTooltip(command)), wxString(CommandPrompt(command)));
    }
    Realize();
}

std::vector<std::uint8_t> CFsToolBar::EncodeLayout(const std::vector<unsigned>& layout)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(layout.size() * 4);
    // Each id becomes four bytes, lowest first: 0x00008003 gives 03 80 00 00.
    for (unsigned command : layout)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(command >> shift));
    return bytes;
}

bool CFsToolBar::DecodeLayout(const std::vector<std::uint8_t>& bytes, std::vector<unsigned>& layout)
{
    // A byte count that is not a multiple of four is refused before layout is cleared, so the
    // caller's vector stays as it was.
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
    // Flushed at once, so the layout reaches the profile's store without waiting for another
    // write.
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
