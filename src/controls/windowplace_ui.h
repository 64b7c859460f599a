#pragma once
// A top-level window's first place on the screen, where the program puts it.
//
// An X window manager keeps a new window where the program put it only when the window
// says so (its size hints carry a program position); otherwise it places the window by
// its own rules.  wxGTK loses that position twice: it asks GTK for none when the one
// set equals the one it assumed (0,0 for a window never shown), and it maps the first
// frame of a program only once the window manager has told the frame's border sizes,
// from an X window GTK made at 0,0, so the position asked for before never reaches it.
#include <wx/gdicmn.h>

class wxTopLevelWindow;

// Before the window is first shown: it asks for `at` (the top left corner of its
// frame), 0,0 included.
void AskFirstPosition(wxTopLevelWindow* window, const wxPoint& at);

// Right after the window's first Show(): a window still waiting for its frame's sizes
// is put at `at` before the window manager sees it.
void KeepFirstPosition(wxTopLevelWindow* window, const wxPoint& at);

// Whether the window's frame has `size` on the X server now (what wx reports may still
// be the size asked for, or one on the way to it).
bool FrameHasSize(wxTopLevelWindow* window, const wxSize& size);
