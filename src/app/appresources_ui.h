#pragma once
// The program's resources by number, as the windows load them: the main window's
// controls (dialog 102), menus 112, 109 and 102, the toolbar image strips 119 and 120,
// the application icon 2 and the command strings ("menu prompt\ntooltip").  Texts come
// through the message catalog when one is loaded.
#include <string>

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/iconbndl.h>
#include <wx/string.h>

class wxMenu;
class wxMenuBar;
class wxMenuItem;
class wxPanel;
class wxWindow;

// Registers the compiled-in resources and the image handlers; safe to call again.
void InitAppResources();

// Dialog 102's controls on a new panel, or null.
wxPanel* LoadDialogPanel(wxWindow* parent, unsigned id);

// Menu 112 (the menu bar), or a popup menu (109: the results list's, 102: the
// toolbar's, 103: a hyperlink's), with window ids from WxCommandId and the prompts as
// help strings; items carry the pictures of toolbar 119 when `withImages`.
wxMenuBar* LoadMenuBarResource(unsigned id, bool withImages = true);
wxMenu* LoadPopupMenuResource(unsigned id, bool withImages = true);

// A menu item put into a menu after the menu was made: shows its picture (GTK hides
// them unless told) and, for F2, Delete and Ctrl+C, the key beside it.
void FinishMenuItem(wxMenuItem* item);

// Toolbar resource 119 (16 x 15) or 120 (32 x 30): the whole strip, or null.
wxBitmap LoadToolbarStrip(unsigned id);
// The entries of toolbar resource 119 / 120 in order: command numbers, 0 for a separator.
const unsigned* ToolbarCommands(std::size_t& count);
// The picture of a command in a toolbar strip (null bitmap when it has none).
wxBitmap ToolbarImage(unsigned stripId, unsigned command);
// The freedesktop icon name of a toolbar command's picture ("edit-delete"), or null.
const char* CommandIconName(unsigned command);
// A toolbar command's picture as the toolbar and the menus show it, square, `size`
// pixels at normal scale and twice that for a screen at 200 %: the desktop icon
// theme's picture of that name where the theme has one, else our own from the strips.
// Empty for a command without a picture.
wxBitmapBundle CommandPicture(unsigned command, int size);

// Icon 2 in every size (16 to 128).
wxIconBundle LoadAppIcon();

// The command string's parts: up to the first line feed (the status bar prompt, at
// most 255 characters), after the first line feed (the tooltip, at most 80), and
// after the last one (the button's name in the toolbar's customize list).
std::wstring CommandPrompt(unsigned command);
std::wstring CommandTooltip(unsigned command);
std::wstring CommandButtonText(unsigned command);

// The folder that holds the program's data (help book, language catalogs): the
// executable's folder in the build tree, <prefix>/share/quorvel when installed,
// unless set (tests point it at the build's program folder).
wxString AppDataDir();
void SetAppDataDir(const wxString& dir);

// Version of the program, "major.minor.build.revision".
std::wstring ProgramFileVersion();
