/*
 * Builds the Customize Toolbar dialog around a CToolbarCustomizeModel: two single-column report
 * lists that share one image list, the buttons and their handlers. Each handler asks the model for
 * its change, and when the model accepts it, Apply hands the model's current layout to the toolbar
 * and refills both lists with the wanted selection. UpdateButtons then enables each button from
 * the model's Can checks. Both lists are rebuilt from nothing on every change, so a row index is
 * always the model's index. The constructor runs CreateControls before FillLists because filling
 * needs the lists, the image list and the buttons.
 */
#include "controls/toolbarcustomize_ui.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "app/appresources_ui.h"
#include "app/helpbook_ui.h"
#include "controls/dialogmnemonics_ui.h"
#include "controls/fstoolbar_ui.h"

namespace {

// The picture of a separator in the lists: a thin upright groove.
wxBitmap SeparatorImage(const wxSize& size)
{
    // Every pixel is made transparent first, then a grey and a white column are drawn in the
    // middle. The top and bottom rows stay clear: with size 16 the groove fills columns 7 and 8,
    // rows 1 to 14.
    wxImage image(size.x, size.y);
    image.InitAlpha();
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            image.SetAlpha(x, y, 0);
    const int x = size.x / 2 - 1;
    for (int y = 1; y + 1 < size.y; ++y) {
        image.SetRGB(x, y, 128, 128, 128);
        image.SetAlpha(x, y, 255);
        image.SetRGB(x + 1, y, 255, 255, 255);
        image.SetAlpha(x + 1, y, 255);
    }
    return wxBitmap(image);
}

} // namespace

CCustomizeToolbarDlg::CCustomizeToolbarDlg(wxWindow* parent, CFsToolBar& toolbar)
    : wxDialog(parent, wxID_ANY, wxGetTranslation("Customize Toolbar"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_toolbar(toolbar),
      m_model(toolbar.ResourceLayout(), toolbar.GetLayout())
{
    CreateControls();
    FillLists(0, 0);
    // Enter and Escape both end the dialog as Close; each change has already reached the toolbar,
    // so there is nothing to cancel.
    SetEscapeId(wxID_CLOSE);
    SetAffirmativeId(wxID_CLOSE);
    Centre();
}

// The image list is deleted here because SetImageList, unlike AssignImageList, leaves it with the
// caller.
CCustomizeToolbarDlg::~CCustomizeToolbarDlg() { delete m_images; }

void CCustomizeToolbarDlg::CreateControls()
{
    // Image 0 is the separator, then the toolbar's pictures in strip order.
    // Square, as the toolbar shows them.
    const wxSize size(m_toolbar.GetImageSize().x, m_toolbar.GetImageSize().x);
    m_images = new wxImageList(size.x, size.y, true);
    m_images->Add(SeparatorImage(size));
    // Fill looks up image iBitmap + 1, where the +1 skips the separator at 0. That finds this
    // button's picture when iBitmap counts the non-separator entries in this order.
    for (const CToolBarInfo& info : m_toolbar.m_buttons) {
        if (info.idCommand == 0)
            continue;
        const wxBitmap image = CommandPicture(info.idCommand, size.x).GetBitmap(size);
        // A missing picture is replaced by the separator image, so there is still one image for
        // each button and the later indexes do not shift.
        m_images->Add(image.IsOk() ? image : SeparatorImage(size));
    }

    const long listStyle = wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxBORDER_SUNKEN;
    // Wide enough for the longest button name of the language shown, with its picture,
    // the row's padding and a scroll bar.
    wxSize listSize = ConvertDialogToPixels(wxSize(110, 120));
    // Measured with the dialog's own font and the translated labels, so the width follows the
    // language.
    int widest = GetTextExtent(wxGetTranslation("Separator")).x;
    for (const CToolBarInfo& info : m_toolbar.m_buttons)
        if (info.idCommand != 0)
            widest = std::max(widest, GetTextExtent(wxString(CommandButtonText(info.idCommand))).x);
    // IncTo only widens: the 110 DLU width stays unless label, picture and 24 DLU of padding are
    // wider, and a height of 0 leaves the 120 DLU height alone.
    listSize.IncTo(wxSize(widest + size.x + ConvertDialogToPixels(wxSize(24, 0)).x, 0));
    m_lstAvailable = new wxListView(this, wxID_ANY, wxDefaultPosition, listSize, listStyle);
    m_lstCurrent = new wxListView(this, wxID_ANY, wxDefaultPosition, listSize, listStyle);
    for (wxListView* list : {m_lstAvailable, m_lstCurrent}) {
        list->SetImageList(m_images, wxIMAGE_LIST_SMALL);
        list->AppendColumn(wxString());
    }

    // Two rows of three cells, labels above lists. Columns 0 and 2 share the extra width equally,
    // the middle column keeps the Add and Remove buttons at their own width, and row 1 takes the
    // extra height.
    auto* lists = new wxFlexGridSizer(2, 3, ConvertDialogToPixels(wxSize(0, 2)).y, ConvertDialogToPixels(wxSize(6, 0)).x);
    lists->AddGrowableCol(0, 1);
    lists->AddGrowableCol(2, 1);
    lists->AddGrowableRow(1, 1);
    lists->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation("A&vailable toolbar buttons:")));
    // An empty cell above the Add and Remove buttons keeps the labels over their lists.
    lists->AddSpacer(0);
    lists->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation("&Current toolbar buttons:")));
    lists->Add(m_lstAvailable, 1, wxEXPAND);
    auto* middle = new wxBoxSizer(wxVERTICAL);
    middle->AddStretchSpacer();
    middle->Add(new wxButton(this, wxID_ADD, wxGetTranslation("&Add ->")), 0, wxEXPAND | wxBOTTOM, 6);
    middle->Add(new wxButton(this, wxID_REMOVE, wxGetTranslation("<- &Remove")), 0, wxEXPAND);
    middle->AddStretchSpacer();
    lists->Add(middle, 0, wxEXPAND);
    lists->Add(m_lstCurrent, 1, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->Add(new wxButton(this, wxID_CLOSE, wxGetTranslation("C&lose")), 0, wxEXPAND | wxBOTTOM, 4);
    buttons->Add(new wxButton(this, wxID_RESET, wxGetTranslation("R&eset")), 0, wxEXPAND | wxBOTTOM, 4);
    buttons->Add(new wxButton(this, wxID_HELP, wxGETTEXT_IN_CONTEXT("button", "&Help")), 0, wxEXPAND | wxBOTTOM, 16);
    buttons->Add(new wxButton(this, wxID_UP, wxGetTranslation("Move &Up")), 0, wxEXPAND | wxBOTTOM, 4);
    buttons->Add(new wxButton(this, wxID_DOWN, wxGetTranslation("Move &Down")), 0, wxEXPAND);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(lists, 1, wxEXPAND | wxALL, 10);
    top->Add(buttons, 0, wxTOP | wxRIGHT | wxBOTTOM, 10);
    // SetSizerAndFit also makes the fitted size the minimum, so the window cannot be made smaller
    // than its layout.
    SetSizerAndFit(top);

    // Close needs no binding here, because the constructor makes it the affirmative and escape id.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); }, wxID_ADD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemove(); }, wxID_REMOVE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnMoveUp(); }, wxID_UP);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnMoveDown(); }, wxID_DOWN);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnReset(); }, wxID_RESET);
    BindHelpTopic(this, help::kToolbar);
    EnableDialogMnemonics(this);
    // A double click moves the entry to the other list, as Add and Remove do.
    m_lstAvailable->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnAdd(); });
    m_lstCurrent->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnRemove(); });
    for (wxListView* list : {m_lstAvailable, m_lstCurrent}) {
        list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { UpdateButtons(); });
        list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { UpdateButtons(); });
        // The one column is kept as wide as the client area, so rows fill the list without a
        // horizontal scroll bar; Skip lets the list handle the size event too.
        list->Bind(wxEVT_SIZE, [list](wxSizeEvent& event) {
            list->SetColumnWidth(0, list->GetClientSize().x);
            event.Skip();
        });
    }
}

// The cast yields null for an id that is not a button, and UpdateButtons uses the result without
// checking, so every id it asks for must exist.
wxButton* CCustomizeToolbarDlg::GetButton(int id) const { return dynamic_cast<wxButton*>(FindWindow(id)); }

// GetFirstSelected gives -1 when nothing is selected, and every Can check of the model turns -1
// down.
int CCustomizeToolbarDlg::GetAvailableSelection() const { return static_cast<int>(m_lstAvailable->GetFirstSelected()); }
int CCustomizeToolbarDlg::GetCurrentSelection() const { return static_cast<int>(m_lstCurrent->GetFirstSelected()); }

void CCustomizeToolbarDlg::SelectAvailable(int index)
{
    m_lstAvailable->Select(index);
    m_lstAvailable->Focus(index);
    UpdateButtons();
}

void CCustomizeToolbarDlg::SelectCurrent(int index)
{
    m_lstCurrent->Select(index);
    m_lstCurrent->Focus(index);
    UpdateButtons();
}

// Each row takes image 0 for a separator; otherwise it takes iBitmap + 1 of the last m_buttons
// entry with that command, or 0 if none matches.
void CCustomizeToolbarDlg::Fill(wxListView& list, const std::vector<unsigned>& commands, int selection)
{
    list.DeleteAllItems();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const unsigned command = commands[i];
        int image = 0;
        wxString label = wxGetTranslation("Separator");
        if (command != 0) {
            label = wxString(CommandButtonText(command));
            for (const CToolBarInfo& info : m_toolbar.m_buttons)
                if (info.idCommand == command)
                    image = info.iBitmap + 1;
        }
        list.InsertItem(static_cast<long>(i), label, image);
    }
    // An out-of-range selection is moved to the last row. Example: removing index 3 of four
    // entries leaves three rows, so 3 becomes 2. A negative selection leaves nothing selected.
    if (!commands.empty()) {
        if (selection >= static_cast<int>(commands.size()))
            selection = static_cast<int>(commands.size()) - 1;
        if (selection >= 0) {
            list.Select(selection);
            list.Focus(selection);
        }
    }
    // Set again after the refill, since filling can add or remove the vertical scroll bar.
    list.SetColumnWidth(0, list.GetClientSize().x);
}

void CCustomizeToolbarDlg::FillLists(int availSel, int currentSel)
{
    Fill(*m_lstAvailable, m_model.Available(), availSel);
    Fill(*m_lstCurrent, m_model.Current(), currentSel);
    UpdateButtons();
}

void CCustomizeToolbarDlg::Apply(int availSel, int currentSel)
{
    // Every change reaches the toolbar at once, before the lists are drawn again from the model.
    m_toolbar.SetLayout(m_model.Current());
    m_toolbar.NotifyChanged();
    FillLists(availSel, currentSel);
}

void CCustomizeToolbarDlg::UpdateButtons()
{
    const int avail = GetAvailableSelection();
    const int current = GetCurrentSelection();
    GetButton(wxID_ADD)->Enable(m_model.CanAdd(avail));
    GetButton(wxID_REMOVE)->Enable(m_model.CanRemove(current));
    GetButton(wxID_UP)->Enable(m_model.CanMoveUp(current));
    GetButton(wxID_DOWN)->Enable(m_model.CanMoveDown(current));
}

void CCustomizeToolbarDlg::OnAdd()
{
    const int avail = GetAvailableSelection();
    // The new entry goes before the selected current one, and becomes the selected one.
    const int at = m_model.Add(avail, GetCurrentSelection());
    if (at >= 0)
        Apply(avail, at);
}

void CCustomizeToolbarDlg::OnRemove()
{
    const int current = GetCurrentSelection();
    if (m_model.Remove(current))
        Apply(GetAvailableSelection() < 0 ? 0 : GetAvailableSelection(), current);
}

void CCustomizeToolbarDlg::OnMoveUp()
{
    // -1 (first entry or no selection) leaves the model, the toolbar and the lists as they are.
    const int at = m_model.MoveUp(GetCurrentSelection());
    if (at >= 0)
        Apply(GetAvailableSelection(), at);
}

void CCustomizeToolbarDlg::OnMoveDown()
{
    const int at = m_model.MoveDown(GetCurrentSelection());
    if (at >= 0)
        Apply(GetAvailableSelection(), at);
}

void CCustomizeToolbarDlg::OnReset()
{
    // Reset normalises the saved layout again, then the first row of each list is selected.
    m_model.Reset(m_toolbar.SavedLayout());
    Apply(0, 0);
}

void CCustomizeToolbarDlg::OnHelp() { HelpBook().WinHelp(help::kToolbar, help::kHelpContext, this); }
