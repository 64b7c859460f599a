// The main window's label mnemonics, pressed as keys: each moves the focus to its
// control as the dialog manager does on Windows.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/uiaction.h>

#include "mainwnd/pathcombo_ui.h"
#include "openboxfixture.h"

namespace {

using guitest::OpenboxPromptFixture;
using guitest::RunLoopUntil;
using guitest::Settle;

// Under a window manager, which gives the keyboard to the active window: without one
// the X server sends keys to whatever window is under the pointer.
class MainWindowMnemonicTest : public OpenboxPromptFixture {
protected:
    bool HasFocus(wxWindow* control) const
    {
        wxWindow* focus = wxWindow::FindFocus();
        return focus && (focus == control || control->IsDescendant(focus));
    }
};

TEST_F(MainWindowMnemonicTest, EachLabelLetterMovesTheFocusToItsControl)
{
    Open();
    Dlg()->Move(20, 20);
    Dlg()->Raise();
    ASSERT_TRUE(RunLoopUntil([this] { return Dlg()->IsActive(); }, 5000)) << "the window never got the focus";
    Dlg()->GetResultsList()->SetFocus();
    Settle(200);
    wxWindow* path = Dlg()->GetPathBox();
    wxWindow* subdirs = Dlg()->GetSubdirsBox();
    wxWindow* list = Dlg()->GetResultsList();
    const bool subdirsBefore = Dlg()->GetSubdirsBox()->GetValue();
    // "&Path:", "Search &Subdirectories" and "Search Res&ults:": one letter each; the
    // check box is the only control with S, so its letter ticks it.
    struct {
        char key;
        wxWindow* control;
        const char* name;
    } presses[] = {
        {'p', path, "path box"}, {'u', list, "results list"}, {'s', subdirs, "Search Subdirectories"},
        {'u', list, "results list"}, {'p', path, "path box"},
    };
    wxUIActionSimulator sim;
    for (const auto& press : presses) {
        sim.Char(press.key, wxMOD_ALT);
        EXPECT_TRUE(RunLoopUntil([&] { return HasFocus(press.control); }, 3000))
            << "Alt+" << press.key << " should reach the " << press.name;
    }
    EXPECT_EQ(Dlg()->GetSubdirsBox()->GetValue(), !subdirsBefore);
    // A letter no label has leaves the focus where it is.
    sim.Char('q', wxMOD_ALT);
    Settle(100);
    EXPECT_TRUE(HasFocus(path));
}

}  // namespace
