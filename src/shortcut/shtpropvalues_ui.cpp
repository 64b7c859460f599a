/*
 * Builds the Shortcut Properties window and moves data between its controls and the m_values copy
 * of CShtPropValues, leaving the rules to the functions declared in shtpropvalues.h. The
 * constructor lays out the controls and binds their events. On the first init event only, OnInit
 * fills m_values from the shortcut given to SetShortcut, or keeps the current values for a new
 * one, and writes them to the boxes. The browse buttons and the target box's focus loss update
 * boxes directly or through ProposeLocation, while ChooseIcon changes only m_values and the icon.
 * OnOK reads every box back, then saves to the edited shortcut or to a new one owned by m_pNew,
 * ending the dialog only on success.
 */
#include "shortcut/shtpropvalues_ui.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/iconbndl.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/appresources_ui.h"
#include "app/helpbook_ui.h"
#include "app/messageids.h"
#include "app/messages.h"
#include "app/msgbox_ui.h"
#include "controls/dialogmnemonics_ui.h"
#include "controls/resizingdlg_ui.h"
#include "enum/folderpath_ui.h"
#include "platform/icons.h"
#include "platform/shellfolders.h"
#include "shortcut/filedialogs_ui.h"
#include "shortcut/hotkeylist.h"
#include "shortcut/iconbitmap_ui.h"
#include "shortcut/icondlg_ui.h"
#include "shortcut/shortcut.h"

namespace {

// This is the starting width of the location and target boxes; the growable grid column widens
// them with the window.
constexpr int kBoxWidth = 320;

// These overloads convert between wxString and std::wstring, so every call site reads Text(...) in
// either direction.
wxString Text(const std::wstring& text) { return wxString(text); }
std::wstring Text(const wxString& text) { return text.ToStdWstring(); }

} // namespace

CShtProp::CShtProp(const std::wstring& prefix, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Shortcut Properties"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_strPrefix(prefix)
{
    // The controls must exist before the handlers below bind to m_pTarget and m_pKey.
    CreateControls();
    Bind(wxEVT_INIT_DIALOG, &CShtProp::OnInit, this);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { BrowseTarget(); }, IDC_BROWSE_TARGET);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { BrowseLocation(); }, IDC_BROWSE_LOCATION);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { BrowseStartIn(); }, IDC_BROWSE_START);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseIcon(); }, IDC_ICON);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    BindHelpTopic(this, help::kProperties);
    // A new shortcut gets a proposed location once a target is typed, as when one is
    // picked with "...".
    m_pTarget->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        // Skip lets the default focus handling run. The proposal is posted with CallAfter, so it
        // runs after focus has moved, and only for a new shortcut with an empty location and a
        // typed target.
        event.Skip();
        if (!m_pShortcut && m_pLocation->GetValue().empty() && !m_pTarget->GetValue().empty())
            CallAfter([this] { ProposeLocation(); });
    });
    // A key picked by the user replaces one the list could not show.
    m_pKey->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { m_values.unlistedHotkey = 0; });
}

CShtProp::~CShtProp() = default;

void CShtProp::CreateControls()
{
    // The grid has three columns: a label, a box, and a "..." button or an empty spacer. Every row
    // must therefore add exactly three cells, and column 1 is the one that stretches.
    auto* grid = new wxFlexGridSizer(3, wxSize(8, 6));
    grid->AddGrowableCol(1);
    auto label = [&](const wxString& text) {
        grid->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    };
    auto browse = [&](int id) {
        grid->Add(new wxButton(this, id, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0,
                  wxALIGN_CENTER_VERTICAL);
    };

    label(_("Location:"));
    // wxCB_SORT keeps the proposals appended by ProposeLocation in alphabetical order, not in the
    // order the folders were tried.
    m_pLocation = new wxComboBox(this, IDC_LOCATION, wxEmptyString, wxDefaultPosition, wxSize(kBoxWidth, -1), 0,
                                 nullptr, wxCB_DROPDOWN | wxCB_SORT);
    grid->Add(m_pLocation, 1, wxEXPAND);
    browse(IDC_BROWSE_LOCATION);
    label(_("Target:"));
    m_pTarget = new wxTextCtrl(this, IDC_TARGET, wxEmptyString, wxDefaultPosition, wxSize(kBoxWidth, -1));
    grid->Add(m_pTarget, 1, wxEXPAND);
    browse(IDC_BROWSE_TARGET);
    label(_("Command Line:"));
    m_pArguments = new wxTextCtrl(this, IDC_ARGUMENTS);
    grid->Add(m_pArguments, 1, wxEXPAND);
    grid->AddSpacer(0);
    label(_("Start In:"));
    m_pStartIn = new wxTextCtrl(this, IDC_START_IN);
    grid->Add(m_pStartIn, 1, wxEXPAND);
    browse(IDC_BROWSE_START);
    label(_("Description:"));
    m_pDescription = new wxTextCtrl(this, IDC_DESCRIPTION);
    grid->Add(m_pDescription, 1, wxEXPAND);
    grid->AddSpacer(0);
    label(_("Run:"));
    m_pRun = new wxChoice(this, IDC_RUN);
    // wxTRANSLATE only marks the strings for extraction, and wxGetTranslation translates them at
    // run time. The item order is the show command minus 1, which is what showIndex expects.
    for (const char* item : {wxTRANSLATE("Normal Window"), wxTRANSLATE("Minimized"), wxTRANSLATE("Maximized")})
        m_pRun->Append(wxGetTranslation(item));
    grid->Add(m_pRun, 0);
    grid->AddSpacer(0);
    label(_("Shortcut Key:"));
    auto* keyRow = new wxBoxSizer(wxHORIZONTAL);
    m_pAlt = new wxCheckBox(this, IDC_ALT, _("Alt"));
    m_pControl = new wxCheckBox(this, IDC_CONTROL, _("Control"));
    m_pShift = new wxCheckBox(this, IDC_SHIFT, _("Shift"));
    m_pKey = new wxChoice(this, IDC_KEY);
    // The keys keep their virtual-key names in every language; "no key" is a word.
    for (const std::wstring& item : HotkeyItems())
        m_pKey->Append(item == L"(none)" ? _("(none)") : Text(item));
    for (wxWindow* box : {static_cast<wxWindow*>(m_pAlt), static_cast<wxWindow*>(m_pControl),
                          static_cast<wxWindow*>(m_pShift)})
        keyRow->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    keyRow->Add(m_pKey, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(keyRow, 0);
    grid->AddSpacer(0);

    // The application icon is shown until OnInit or ChooseIcon sets the shortcut's own icon.
    m_pIcon = new wxBitmapButton(this, IDC_ICON, wxBitmap(LoadAppIcon().GetIcon(32)),
                                 wxDefaultPosition, wxSize(48, 48));
    auto* side = new wxBoxSizer(wxVERTICAL);
    side->Add(m_pIcon, 0, wxBOTTOM, 10);
    side->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, _("OK"));
    ok->SetDefault();
    side->Add(ok, 0, wxEXPAND | wxBOTTOM, 5);
    side->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), 0, wxEXPAND);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 10);
    top->Add(side, 0, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, 10);
    EnableDialogMnemonics(this);
    SetSizerAndFit(top);
    // Long locations and targets are shown whole in a wider window.
    CResizingDialog::KeepSize(this, L"ShortcutProperties");
}

void CShtProp::OnInit(wxInitDialogEvent& /*event*/)
{
    // GTK initialises a dialog again each time it is shown; what the user typed stays.
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    wxBitmap icon;
    // Without a shortcut, m_values keeps whatever it held, including anything set through Values()
    // before showing. For the button, the large icon is tried first, then the small one, then the
    // application icon.
    if (m_pShortcut) {
        m_values = ValuesFromShortcut(*m_pShortcut);
        icon = IconBitmap(m_pShortcut->m_hLargeIcon);
        if (!icon.IsOk())
            icon = IconBitmap(m_pShortcut->m_hSmallIcon);
    }
    if (!icon.IsOk())
        icon = LoadAppIcon().GetIcon(32);
    m_pIcon->SetBitmap(icon);
    WriteControls(m_values);
    CentreOnParent();
}

void CShtProp::WriteControls(const CShtPropValues& values)
{
    m_pLocation->ChangeValue(Text(values.location));
    m_pTarget->ChangeValue(Text(values.target));
    m_pStartIn->ChangeValue(Text(values.workDir));
    m_pDescription->ChangeValue(Text(values.description));
    m_pArguments->ChangeValue(Text(values.arguments));
    m_pAlt->SetValue(values.alt);
    m_pControl->SetValue(values.control);
    m_pShift->SetValue(values.shift);
    // Run items exist only for indices 0 to 2. Any other showIndex, such as -1 for an unlisted
    // command, leaves the list with no selection.
    m_pRun->SetSelection(values.showIndex >= 0 && values.showIndex < 3 ? values.showIndex : wxNOT_FOUND);
    m_pKey->SetSelection(values.keyIndex);
}

void CShtProp::ReadControls(CShtPropValues& values) const
{
    values.location = Text(m_pLocation->GetValue());
    values.target = Text(m_pTarget->GetValue());
    values.workDir = Text(m_pStartIn->GetValue());
    values.description = Text(m_pDescription->GetValue());
    values.arguments = Text(m_pArguments->GetValue());
    values.alt = m_pAlt->GetValue();
    values.control = m_pControl->GetValue();
    values.shift = m_pShift->GetValue();
    // No selection gives wxNOT_FOUND, which is -1, so showIndex becomes -1 and ApplyShtPropValues
    // falls back to the unlisted command or 1. The key list instead maps no selection to item 0.
    values.showIndex = m_pRun->GetSelection();
    values.keyIndex = m_pKey->GetSelection() == wxNOT_FOUND ? 0 : m_pKey->GetSelection();
}

void CShtProp::ProposeLocation()
{
    // The boxes are read first so the proposal sees the typed target and location. Only the start
    // folder and location boxes are written back, so a filled-in icon location lives only in
    // m_values.
    ReadControls(m_values);
    const std::vector<std::wstring> proposals = ::ProposeLocation(m_values, m_strPrefix);
    m_pStartIn->ChangeValue(Text(m_values.workDir));
    // The case-sensitive FindString avoids duplicate entries when proposals are made again for
    // another target.
    for (const std::wstring& proposal : proposals)
        if (m_pLocation->FindString(Text(proposal), true) == wxNOT_FOUND)
            m_pLocation->Append(Text(proposal));
    m_pLocation->ChangeValue(Text(m_values.location));
}

void CShtProp::BrowseTarget()
{
    std::wstring folder, name, chosen;
    // The current target seeds the file dialog's folder and name; a URL supplies neither.
    SplitForFileDialog(Text(m_pTarget->GetValue()), folder, name);
    if (!RunOpenFileDialog(this, std::wstring(), LoadMessage(msg::kAllFilesFilter), folder, name, chosen))
        return;
    m_pTarget->ChangeValue(Text(chosen));
    // After a pick, the blanks are filled from the new target, and a location that was already
    // typed is kept.
    ProposeLocation();
}

void CShtProp::BrowseLocation()
{
    const std::wstring text = Text(m_pLocation->GetValue());
    std::wstring folder, name, chosen;
    // A location without a backslash is not split. The dialog opens on the desktop, or on no
    // folder when the desktop cannot be found, with the translated default name.
    if (text.find(L'\\') == std::wstring::npos) {
        if (!GetSpecialFolder(ESpecialFolder::Desktop, folder))
            folder.clear();
        name = _("Shortcut").ToStdWstring();
    } else {
        SplitForFileDialog(text, folder, name);
    }
    // Cancelling the dialog leaves the location box unchanged.
    if (RunSaveFileDialog(this, LoadMessage(msg::kAllFilesFilter), L"lnk", folder, name, chosen))
        m_pLocation->ChangeValue(Text(chosen));
}

void CShtProp::BrowseStartIn()
{
    std::wstring start = Text(m_pStartIn->GetValue());
    if (!start.empty() && start.back() != L'\\')
        start += L'\\';
    CDirDlg picker(this);
    picker.SetPath(start);
    if (picker.ShowModal() == wxID_OK)
        m_pStartIn->ChangeValue(Text(picker.GetPath()));
}

void CShtProp::ChooseIcon()
{
    CIconDialog chooser(this);
    const std::wstring& location = m_values.iconLocation;
    // The chooser is preset only with an index that exists in the file; otherwise it opens with
    // its own defaults.
    if (!location.empty() && m_values.iconIndex >= 0 && m_values.iconIndex < CountIcons(location)) {
        chooser.m_strFileName = location;
        chooser.m_nIconIndex = m_values.iconIndex;
    }
    if (chooser.ShowModal() != wxID_OK)
        return;
    m_values.iconLocation = chooser.m_strFileName;
    m_values.iconIndex = chooser.m_nIconIndex;
    // iconChosen makes ApplyShtPropValues write the icon location and index; without it, OK leaves
    // the shortcut's icon fields alone.
    m_values.iconChosen = true;
    const wxBitmap large = IconBitmap(ExtractIcon(m_values.iconLocation, m_values.iconIndex, true));
    // If the large icon cannot be extracted, the button and window icons stay as they were, even
    // though m_values already holds the new choice.
    if (large.IsOk()) {
        ShowIcon(large);
        wxIconBundle icons;
        wxIcon big;
        // The window's icon bundle gets the large image and, when one can be extracted, the small
        // one too.
        big.CopyFromBitmap(large);
        icons.AddIcon(big);
        const wxBitmap small = IconBitmap(ExtractIcon(m_values.iconLocation, m_values.iconIndex, false));
        if (small.IsOk()) {
            wxIcon little;
            little.CopyFromBitmap(small);
            icons.AddIcon(little);
        }
        SetIcons(icons);
    }
}

void CShtProp::ShowIcon(const wxBitmap& bitmap)
{
    m_pIcon->SetBitmap(bitmap);
    m_pIcon->Refresh();
}

void CShtProp::OnOK()
{
    // The boxes overwrite m_values here. The icon fields have no box, so the choice made by
    // ChooseIcon survives.
    ReadControls(m_values);
    CShortcut* shortcut = m_pShortcut;
    if (!shortcut) {
        // In add mode, each OK creates a fresh shortcut in m_pNew, replacing any left from an
        // earlier failed try; a URL target gets an Internet shortcut.
        m_pNew = NewShortcutFor(m_values.target);
        shortcut = m_pNew.get();
    }
    if (ApplyShtPropValues(m_values, *shortcut) == EShtPropSave::SaveFailed) {
        // The dialog stays open with everything typed, so the user can put it right.
        QvMessageBox(LoadMessage(msg::kCouldNotSaveShortcut) + L"\n\n" + m_values.location + L"\n" + SaveFailureReason(m_values.location),
                     wxOK | wxICON_WARNING, this);
        m_pLocation->SetFocus();
        return;
    }
    // SavedFile reports the path the shortcut holds after the save. EndModal applies only when the
    // dialog was shown modally; otherwise just the return code is set.
    m_strSaved = shortcut->m_strFile;
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}
