// Alt+letter in the main window.  GTK gives a label's mnemonic to the label itself,
// which cannot take the focus, so the window follows the dialog manager's rules
// itself over the controls of its panel.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include "mainwnd/mnemonics.h"
#include "mainwnd/promptdlg.h"

// Handles Alt+letter by describing each shown child of the panel for FindMnemonicTarget and acting
// on the child it picks. Labels carry a mnemonic but cannot take the focus, while buttons and
// check boxes carry one and can be clicked. The picked window gets the focus, and a click toggles
// a check box or sends a button event. Returns false when there is no panel or no target.
bool CPromptDlg::DoMnemonic(wchar_t key)
{
    if (!m_pPanel)
        return false;
    // Both vectors grow together, so target.index picks the matching window.
    std::vector<wxWindow*> windows;
    std::vector<CMnemonicControl> controls;
    wxWindow* focus = FindFocus();
    int focusIndex = -1;
    for (wxWindow* child : m_pPanel->GetChildren()) {
        if (!child->IsShown())
            continue;
        CMnemonicControl control;
        control.isLabel = dynamic_cast<wxStaticText*>(child) != nullptr;
        control.clickable = dynamic_cast<wxButton*>(child) || dynamic_cast<wxCheckBox*>(child);
        if (control.isLabel || control.clickable)
            control.mnemonic = MnemonicOf(child->GetLabel().ToStdWstring());
        control.canFocus = !control.isLabel && child->IsEnabled();
        // Focus inside a child, such as a combo's text part, counts as that child.
        if (focus && (focus == child || child->IsDescendant(focus)))
            focusIndex = static_cast<int>(windows.size());
        windows.push_back(child);
        controls.push_back(control);
    }
    const CMnemonicTarget target = FindMnemonicTarget(controls, focusIndex, key);
    if (target.index < 0)
        return false;
    wxWindow* window = windows[static_cast<std::size_t>(target.index)];
    window->SetFocus();
    if (!target.click)
        return true;
    if (auto* box = dynamic_cast<wxCheckBox*>(window)) {
        // SetValue sends no event, so the click's event is built and sent by hand.
        box->SetValue(!box->GetValue());
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetInt(box->GetValue() ? 1 : 0);
        event.SetEventObject(box);
        box->ProcessWindowEvent(event);
    } else {
        wxCommandEvent event(wxEVT_BUTTON, window->GetId());
        event.SetEventObject(window);
        window->ProcessWindowEvent(event);
    }
    return true;
}
