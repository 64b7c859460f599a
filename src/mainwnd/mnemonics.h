#pragma once
// Alt+letter in a dialog, by the rules Windows' dialog manager follows: the letter
// after "&" in a label names a control; a static text's letter names the control
// that follows it in the tab order.  When one control has the letter it is clicked
// (a button pressed, a check box ticked); when several share it, each press moves the
// focus on to the next of them, without clicking.
#include <string>
#include <vector>

struct CMnemonicControl {
    wchar_t mnemonic = 0;    // upper case; 0 when the label has none
    bool isLabel = false;    // a static text: its letter is for the next control
    bool canFocus = false;   // takes the focus (enabled, shown, not a static text)
    bool clickable = false;  // a button or check box
};

struct CMnemonicTarget {
    int index = -1;  // the control to get the focus, or -1: the letter names none
    bool click = false;
};

// The letter after the first single "&" of `label`, upper case; 0 when there is none.
wchar_t MnemonicOf(const std::wstring& label);

// `controls` in tab order; `focus` is the index of the control that has the focus
// (-1: none).
CMnemonicTarget FindMnemonicTarget(const std::vector<CMnemonicControl>& controls, int focus, wchar_t key);

// The letters that name more than one control: for each, the indices of the controls
// (labels included) that carry it.  A label and the control it names count once, and
// so does a disabled control: its letter is taken even while it cannot be reached.
std::vector<std::vector<int>> FindMnemonicClashes(const std::vector<CMnemonicControl>& controls);
