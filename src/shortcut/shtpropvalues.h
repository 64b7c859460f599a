#pragma once
// What the Shortcut Properties dialog shows and saves, without its window: the values
// of its boxes, filled from a shortcut, the proposed location of a new one, the test
// for a URL target, and OK's rules (what is copied, what makes the shortcut dirty,
// the save and the move of a shortcut whose location changed).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CShortcut;

struct CShtPropValues {
    std::wstring location;     // full path of the shortcut file
    std::wstring target;
    std::wstring workDir;
    std::wstring description;
    std::wstring arguments;
    std::wstring iconLocation;
    int iconIndex = 0;
    int showIndex = 0;         // "Run:" item (show command - 1); -1: none fits
    int keyIndex = 0;          // "Shortcut Key:" item
    bool alt = false;
    bool control = false;
    bool shift = false;
    bool iconChosen = false;
    // A hot key whose key the list does not name; kept while the key box is not
    // touched (the dialog clears it when the user picks a key).
    std::uint16_t unlistedHotkey = 0;
    // The show command of a shortcut whose command has no "Run:" item.
    int unlistedShowCmd = 0;

    // A box that shows a field with its %NAME% references expanded: the field as
    // the file stores it and as it was shown.  A box the user leaves as it was shown
    // saves the stored text, so that OK never writes an expansion nobody typed.
    struct CShownField {
        std::wstring stored;
        std::wstring shown;
        const std::wstring& AsSaved(const std::wstring& value) const { return value == shown ? stored : value; }
    };
    CShownField shownLocation, shownTarget, shownWorkDir, shownIcon;
};

// True when a lower-cased copy holds "http://", "ftp://" or "www".
bool IsUrlText(const std::wstring& target);

// The values of a loaded shortcut (file path, target, working folder and icon file
// shown with their %NAME% references expanded; the stored texts are kept beside).
CShtPropValues ValuesFromShortcut(const CShortcut& shortcut);

// The hot key the values stand for.
std::uint16_t ComposeHotkey(const CShtPropValues& values);

// Fills an empty icon location and working folder from the target and, when the
// location is empty, proposes one in each special folder (returned in order, for
// the location box's list); the desktop's becomes the location, numbered "(2) ",
// "(3) " ... while a file of that name exists.
std::vector<std::wstring> ProposeLocation(CShtPropValues& values, const std::wstring& prefix);

// Splits a path typed in a box for a file dialog: the folder up to and including the
// last backslash and the name after it.  Without a backslash there is no folder, and
// the whole text is the name unless it holds "/" (a URL names no file).
void SplitForFileDialog(const std::wstring& text, std::wstring& folder, std::wstring& name);

// A new, empty shortcut for the target: an Internet shortcut for a URL.
std::unique_ptr<CShortcut> NewShortcutFor(const std::wstring& target);

enum class EShtPropSave { Saved, SaveFailed };

// OK: copies the values into the shortcut (dirty where a value differs, case
// counting; a box left as it was shown gives the stored text), saves it, and when the
// location changed other than in case, removes the file at the old location.
// `values.iconChosen` may be set by the icon rule.
EShtPropSave ApplyShtPropValues(CShtPropValues& values, CShortcut& shortcut);

// Why a shortcut could not be saved at `location`, for the message that keeps the
// dialog open: no location, a folder that is not there, a file or folder this user
// may not write, or another file that is no shortcut in its place.
std::wstring SaveFailureReason(const std::wstring& location);
