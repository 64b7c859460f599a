/*
 * Connects wx windows to the mnemonic rules of mainwnd/mnemonics. It gathers a window's controls
 * in child order and describes each as a CMnemonicControl: label or not, clickable, its letter,
 * whether it can take the focus. That list goes to FindMnemonicTarget or FindMnemonicClashes, and
 * the indices they return are mapped back to the gathered windows. EnableDialogMnemonics hooks
 * Alt+letter on a window and takes the stock letters off OK and Cancel; DoDialogMnemonic then
 * focuses the chosen control and, for a click, changes its value and sends the matching command
 * event itself. MnemonicClashes reports letters shared by several controls or by a frame's menu
 * titles.
 */
#include "controls/dialogmnemonics_ui.h"

#include <dlfcn.h>

#include <cctype>

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/stockitem.h>
#include <wx/tglbtn.h>

#include "mainwnd/mnemonics.h"

namespace {

// Static texts and group boxes count as labels: they carry a letter for a following control, but
// DoDialogMnemonic never lets them take the focus.
bool IsLabel(wxWindow* window)
{
    return dynamic_cast<wxStaticText*>(window) || dynamic_cast<wxStaticBox*>(window);
}

// Only these four kinds can be clicked by their letter; DoDialogMnemonic treats any clickable
// window that is not a check box, radio button or toggle as a plain button.
bool IsClickable(wxWindow* window)
{
    return dynamic_cast<wxButton*>(window) || dynamic_cast<wxCheckBox*>(window) ||
           dynamic_cast<wxRadioButton*>(window) || dynamic_cast<wxToggleButton*>(window);
}

// The letter a window's label carries (labels, buttons and boxes only: other controls'
// "labels" are their contents).
wchar_t LetterOf(wxWindow* window)
{
    if (!IsLabel(window) && !IsClickable(window))
        return 0;
    return MnemonicOf(window->GetLabel().ToStdWstring());
}

void Collect(wxWindow* parent, std::vector<wxWindow*>& out)
{
    // A notebook adds only its current page's controls and never itself, so letters on pages not
    // shown cannot be reached.
    if (auto* book = dynamic_cast<wxBookCtrlBase*>(parent)) {
        if (wxWindow* page = book->GetCurrentPage())
            Collect(page, out);
        return;
    }
    for (wxWindow* child : parent->GetChildren()) {
        // A top-level child, such as an owned dialog, and a hidden window are skipped together
        // with everything beneath them.
        if (child->IsTopLevel() || !child->IsShown())
            continue;
        // A panel without children of its own is a control (a list box drawn by wx).
        const bool container = dynamic_cast<wxBookCtrlBase*>(child) ||
                               (dynamic_cast<wxPanel*>(child) && !child->GetChildren().empty());
        // Containers are left out of the list themselves; a group box is both listed, as a label,
        // and descended into, so its children come right after it.
        if (!container)
            out.push_back(child);
        // A group box's controls may be its children; a panel holds controls.
        if (container || dynamic_cast<wxStaticBox*>(child))
            Collect(child, out);
    }
}

bool HasFocusIn(wxWindow* window, wxWindow* focus)
{
    // The focus counts as inside a control when it is on the control or on one of its descendants;
    // a null focus matches nothing.
    return focus && (focus == window || window->IsDescendant(focus));
}

}  // namespace

std::vector<wxWindow*> MnemonicWindows(wxWindow* root)
{
    std::vector<wxWindow*> windows;
    // A null root gives an empty list.
    if (root)
        Collect(root, windows);
    return windows;
}

bool DoDialogMnemonic(wxWindow* root, wchar_t key)
{
    const std::vector<wxWindow*> windows = MnemonicWindows(root);
    std::vector<CMnemonicControl> controls;
    wxWindow* focus = wxWindow::FindFocus();
    // Stays -1 when the focus is outside every gathered control; when several contain it, the
    // later one wins, and since a group box comes before its children that is the inner control.
    int focusIndex = -1;
    for (wxWindow* window : windows) {
        CMnemonicControl control;
        control.isLabel = IsLabel(window);
        control.clickable = IsClickable(window);
        control.mnemonic = LetterOf(window);
        // A disabled control stays in the list, so its place in the order is kept, but it cannot
        // take the focus.
        control.canFocus = !control.isLabel && window->IsEnabled();
        if (HasFocusIn(window, focus))
            focusIndex = static_cast<int>(controls.size());
        controls.push_back(control);
    }
    const CMnemonicTarget target = FindMnemonicTarget(controls, focusIndex, key);
    // A negative index means no control answers the letter; returning false lets the key go on to
    // normal processing.
    if (target.index < 0)
        return false;
    wxWindow* window = windows[static_cast<std::size_t>(target.index)];
    // The focus moves first, even when a click follows.
    window->SetFocus();
    if (!target.click)
        return true;
    // The new value is set directly and the command event is built and processed here, because
    // setting a value from code raises no event, so handlers see what a real click would give
    // them.
    if (auto* box = dynamic_cast<wxCheckBox*>(window)) {
        // Three-state order: unchecked goes to checked; checked goes to undetermined only when the
        // user may choose it, otherwise to unchecked; undetermined goes back to unchecked.
        if (box->Is3State()) {
            // The order a click takes a three-state box through.
            const wxCheckBoxState next = box->Get3StateValue() == wxCHK_UNCHECKED ? wxCHK_CHECKED
                                         : box->Get3StateValue() == wxCHK_CHECKED && box->Is3rdStateAllowedForUser()
                                             ? wxCHK_UNDETERMINED
                                             : wxCHK_UNCHECKED;
            box->Set3StateValue(next);
        } else {
            box->SetValue(!box->GetValue());
        }
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetInt(static_cast<int>(box->Get3StateValue()));
        event.SetEventObject(box);
        box->ProcessWindowEvent(event);
    } else if (auto* radio = dynamic_cast<wxRadioButton*>(window)) {
        // A radio button's letter only ever turns it on, like a click on it, and its event always
        // carries 1.
        radio->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
        event.SetInt(1);
        event.SetEventObject(radio);
        radio->ProcessWindowEvent(event);
    } else if (auto* toggle = dynamic_cast<wxToggleButton*>(window)) {
        toggle->SetValue(!toggle->GetValue());
        wxCommandEvent event(wxEVT_TOGGLEBUTTON, toggle->GetId());
        event.SetInt(toggle->GetValue() ? 1 : 0);
        event.SetEventObject(toggle);
        toggle->ProcessWindowEvent(event);
    } else {
        // Any other clickable window is a plain button: it has no state to change, only its
        // wxEVT_BUTTON event.
        wxCommandEvent event(wxEVT_BUTTON, window->GetId());
        event.SetEventObject(window);
        window->ProcessWindowEvent(event);
    }
    return true;
}

wchar_t AltLetterOf(const wxKeyEvent& event)
{
    // Alt alone only: Ctrl+Alt or Alt+Shift give 0.
    if (event.GetModifiers() != wxMOD_ALT)
        return 0;
    const int code = event.GetKeyCode();
    // ASCII codes: letters and digits come back upper case, so 'a' (97) gives 'A', while
    // punctuation gives 0; any other key falls back to its Unicode character, or 0 when it has
    // none.
    if (code > 0 && code < 128)
        return std::isalnum(code) ? static_cast<wchar_t>(std::toupper(code)) : 0;
    const wxChar unicode = event.GetUnicodeKey();
    return unicode == WXK_NONE ? 0 : static_cast<wchar_t>(unicode);
}

void EnableDialogMnemonics(wxWindow* window)
{
    PlainOkCancelButtons(window);
    // The char hook lets the window see the key before its controls do; a letter that was handled
    // is consumed, and every other key is skipped on.
    window->Bind(wxEVT_CHAR_HOOK, [window](wxKeyEvent& event) {
        const wchar_t key = AltLetterOf(event);
        if (key && DoDialogMnemonic(window, key))
            return;
        event.Skip();
    });
}

// Walks the whole window tree with an explicit stack, so pages and windows that are not shown are
// reached too, unlike MnemonicWindows; other top-level windows are skipped with their children.
void PlainOkCancelButtons(wxWindow* root)
{
    // Buttons of every notebook page, not only the shown one.
    std::vector<wxWindow*> pending{root};
    while (!pending.empty()) {
        wxWindow* parent = pending.back();
        pending.pop_back();
        for (wxWindow* child : parent->GetChildren()) {
            if (child->IsTopLevel())
                continue;
            pending.push_back(child);
            auto* button = dynamic_cast<wxButton*>(child);
            if (!button || (button->GetId() != wxID_OK && button->GetId() != wxID_CANCEL))
                continue;
            // Only the stock text: "&Cancel Remaining" keeps its letter.
            if (!button->GetLabel().empty() && !wxIsStockLabel(button->GetId(), button->GetLabel()))
                continue;
            // wxStripMenuCodes drops the letter marker; an empty label takes the stock text for
            // the id, with no letter (wxSTOCK_NOFLAGS).
            wxString text = wxStripMenuCodes(button->GetLabel(), wxStrip_Mnemonics);
            if (text.empty())
                text = wxGetStockLabel(button->GetId(), wxSTOCK_NOFLAGS);
            button->SetLabel(text);
#ifdef __WXGTK__
            // wx shows a stock button for a stock label, whose GTK text has a letter of
            // its own; the GTK functions are looked up in the library wx already loaded.
            using SetFlag = void (*)(void*, int);
            using SetText = void (*)(void*, const char*);
            // Looked up once per process through the static locals; when a function is missing or
            // the button has no native handle, only the wx label change above applies.
            static const auto setUseStock = reinterpret_cast<SetFlag>(dlsym(RTLD_DEFAULT, "gtk_button_set_use_stock"));
            static const auto setUnderline =
                reinterpret_cast<SetFlag>(dlsym(RTLD_DEFAULT, "gtk_button_set_use_underline"));
            static const auto setLabel = reinterpret_cast<SetText>(dlsym(RTLD_DEFAULT, "gtk_button_set_label"));
            if (setUseStock && setUnderline && setLabel && button->GetHandle()) {
                // Stock use off, so GTK shows the text as given, and underline off, so GTK reads
                // no letter from it; the best size is then worked out again for the new text.
                setUseStock(button->GetHandle(), 0);
                setUnderline(button->GetHandle(), 0);
                setLabel(button->GetHandle(), text.utf8_str());
                button->InvalidateBestSize();
            }
#endif
        }
    }
}

// Only the label kind and the letter are filled in, since the clash check takes no focus and no
// click.
std::vector<std::wstring> MnemonicClashes(wxWindow* root)
{
    std::vector<CMnemonicControl> controls;
    std::vector<std::wstring> labels;
    for (wxWindow* window : MnemonicWindows(root)) {
        CMnemonicControl control;
        control.isLabel = IsLabel(window);
        control.mnemonic = LetterOf(window);
        controls.push_back(control);
        labels.push_back(window->GetLabel().ToStdWstring());
    }
    // A frame's menu titles take Alt+letter too; each stands for a menu of its own.
    if (auto* frame = dynamic_cast<wxFrame*>(root); frame && frame->GetMenuBar()) {
        wxMenuBar* bar = frame->GetMenuBar();
        for (std::size_t i = 0; i < bar->GetMenuCount(); ++i) {
            CMnemonicControl control;
            // Each menu title becomes an entry with just a letter, so a control sharing a title's
            // letter is reported as a clash.
            control.mnemonic = MnemonicOf(bar->GetMenuLabel(i).ToStdWstring());
            controls.push_back(control);
            labels.push_back(bar->GetMenuLabel(i).ToStdWstring());
        }
    }
    std::vector<std::wstring> clashes;
    for (const std::vector<int>& clash : FindMnemonicClashes(controls)) {
        // Each clash holds indices into controls; the line starts with the shared letter and a
        // colon, then the labels in quotes, the first after a space and the rest after commas.
        std::wstring line(1, controls[static_cast<std::size_t>(clash.front())].mnemonic);
        line += L":";
        for (std::size_t i = 0; i < clash.size(); ++i)
            line += (i ? L", \"" : L" \"") + labels[static_cast<std::size_t>(clash[i])] + L"\"";
        clashes.push_back(line);
    }
    return clashes;
}

// Passes straight to LetterOf, so it also gives 0 for controls other than labels, buttons and
// boxes.
wchar_t WindowMnemonic(wxWindow* window) { return LetterOf(window); }
