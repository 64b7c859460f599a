#pragma once
// The command numbers of the menus, the toolbar and the string table, and the window
// ids that stand for them.  wxWidgets refuses menu item ids from 0x7FFF up, and most
// command numbers (40004, 57670, 59392 ...) lie above it, so every number from 30000 up
// is shifted down by 30000 for the window system: 40004 is item 10004, 57670 is 27670.
// Control ids (1002, 1008 ...) stay as they are; window ids from 2000 up are shifted
// command numbers.  No wx needed: the core may use it.

namespace cmd {
constexpr unsigned kCancel = 2;              // Escape
constexpr unsigned kCopy = 40002;            // Edit / Copy to Clipboard
constexpr unsigned kCheck = 40004;
constexpr unsigned kFindReplace = 40005;
constexpr unsigned kResolve = 40006;
constexpr unsigned kExit = 40007;
constexpr unsigned kOptions = 40011;
constexpr unsigned kHelpSearch = 40013;
constexpr unsigned kAbout = 40014;
constexpr unsigned kEmptyRecent = 40018;
constexpr unsigned kDelete = 40019;
constexpr unsigned kAdd = 40020;
constexpr unsigned kEdit = 40021;
constexpr unsigned kUndoLastRun = 40022;
constexpr unsigned kCustomizeToolbar = 32770;
// The hyperlink's context menu (menu 103).
constexpr unsigned kLinkCopy = 32771;
constexpr unsigned kLinkAddToFavorites = 32774;
constexpr unsigned kLinkAddToDesktop = 32775;
constexpr unsigned kLinkOpen = 32776;
constexpr unsigned kHelpContents = 57670;  // "&Contents\tF1"
constexpr unsigned kViewToolbar = 59392;
constexpr unsigned kViewStatusBar = 59393;
}  // namespace cmd

// Resource numbers.
namespace res {
constexpr unsigned kAppIcon = 2;
constexpr unsigned kMainDialog = 102;
constexpr unsigned kAboutDialog = 100;
constexpr unsigned kToolbarMenu = 102;   // the toolbar's context menu
constexpr unsigned kLinkMenu = 103;      // a hyperlink's context menu
constexpr unsigned kListMenu = 109;      // the results list's context menu
constexpr unsigned kMainMenu = 112;
constexpr unsigned kToolbarSmall = 119;  // 16 x 15 images
constexpr unsigned kToolbarLarge = 120;  // 32 x 30 images
}  // namespace res

// Command number -> window id, and back.
constexpr int WxCommandId(unsigned command)
{
    return command >= 30000u ? static_cast<int>(command - 30000u) : static_cast<int>(command);
}
constexpr unsigned CommandFromWxId(int id)
{
    return id >= 2000 && id < 32768 ? static_cast<unsigned>(id) + 30000u : static_cast<unsigned>(id);
}
