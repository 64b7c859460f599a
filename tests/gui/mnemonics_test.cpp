// The main window's label mnemonics, pressed as keys: each moves the focus to its
// control as the dialog manager does on Windows.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/uiaction.h>

#include "mainwnd/pathcombo.h"
#include "promptfixture.h"

namespace {

using guitest::PromptFixture;
using guitest::RunLoopUntil;
using guitest::Settle;

class MainWindowMnemonicTest : public PromptFixture {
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
    Dlg()->GetResultsList()->SetFocus();
    Settle(200);
    wxWindow* path = Dlg()->GetPathBox();
    wxWindow* subdirs = Dlg()->GetSubdirsBox();
    wxWindow* list = Dlg()->GetResultsList();
    const bool subdirsBefore = Dlg()->GetSubdirsBox()->GetValue();
    // "&Path:", "Search S&ubdirectories" and "Search Res&ults:"; the two U's take
    // turns and tick nothing.
    struct {
        char key;
        wxWindow* control;
        const char* name;
    } presses[] = {
        {'p', path, "path box"}, {'u', subdirs, "Search Subdirectories"}, {'u', list, "results list"},
        {'u', subdirs, "Search Subdirectories"}, {'p', path, "path box"},
    };
    wxUIActionSimulator sim;
    for (const auto& press : presses) {
        sim.Char(press.key, wxMOD_ALT);
        EXPECT_TRUE(RunLoopUntil([&] { return HasFocus(press.control); }, 3000))
            << "Alt+" << press.key << " should reach the " << press.name;
    }
    EXPECT_EQ(Dlg()->GetSubdirsBox()->GetValue(), subdirsBefore);
    // A letter no label has leaves the focus where it is.
    sim.Char('q', wxMOD_ALT);
    Settle(100);
    EXPECT_TRUE(HasFocus(path));
}

}  // namespace
