#pragma once
// Alt+letter in the program's windows, by the dialog manager's rules (mainwnd/mnemonics):
// GTK hands a label's letter to the label itself, which cannot take the focus, and gives
// its stock OK and Cancel buttons letters of their own ("_OK", "_Cancel") that the
// window's labels may also carry.  A window that enables these keys answers Alt+letter
// itself and its OK and Cancel buttons carry no letter (Enter and Escape are theirs).
#include <string>
#include <vector>

class wxKeyEvent;
class wxWindow;

// The windows under `root` that take part, in tab order: every control, with the
// children of panels and group boxes in their place and only the shown page of a
// notebook.  Hidden windows are left out.
std::vector<wxWindow*> MnemonicWindows(wxWindow* root);

// Alt+`key` over the controls of `root`: the focus to the control the letter names,
// clicked when it alone has the letter.  False when no control has it.
bool DoDialogMnemonic(wxWindow* root, wchar_t key);

// The letter an Alt key event stands for, or 0 when it is no Alt+letter.
wchar_t AltLetterOf(const wxKeyEvent& event);

// Binds Alt+letter on `window` over its own controls and takes GTK's letters off its
// OK and Cancel buttons.  Call once its controls exist.
void EnableDialogMnemonics(wxWindow* window);

// Takes the stock letter off every OK and Cancel button under `root`.
void PlainOkCancelButtons(wxWindow* root);

// The letters that name more than one control of `root` (or one of its menu bar's
// menus, for a frame), each as `X: "label", "label"`; empty when every letter names
// one thing.
std::vector<std::wstring> MnemonicClashes(wxWindow* root);

// The letter `window`'s own label carries (a label, button or box), or 0.
wchar_t WindowMnemonic(wxWindow* window);
