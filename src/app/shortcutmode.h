#pragma once
// The command-line shortcut mode: "link target [arguments]" creates or retargets one
// shell link without any window.
#include <string>

enum class EShortcutMode {
    NotForIt,  // the command line is not "link target [arguments]": the program goes on
    Done,      // the link was handled; the program ends
    Refused,   // a link file was named but its target does not exist: nothing was written
};

struct CShortcutModeResult {
    EShortcutMode m_eState = EShortcutMode::NotForIt;
    // Refused: what to tell the user.  A dry run: what would have been done.
    std::wstring m_strMessage;
    // A change was due but could not be written, and why (a line of its own).
    bool m_bNotSaved = false;
    std::wstring m_strNotSavedReason;
    // The link file named, in Windows form (Done and Refused).
    std::wstring m_strLink;
    // Whether the caller ends here (the mode handled or refused the command line).
    explicit operator bool() const { return m_eState != EShortcutMode::NotForIt; }
};

// Reads up to three tokens from `cmdLine` (the text after the program's name).  When
// the first two are given and the second names an existing file or folder, the link
// named by the first is loaded (or started empty), given that target and those
// arguments, and saved when anything differs.  When the target does not exist and the
// first token names a .lnk or .url file, the command line was meant for this mode and
// is refused with a message.  Otherwise nothing is done.  Failures to load or set are
// silent; a change that could not be saved (a read-only link, a folder the user cannot
// write, a pipe) sets m_bNotSaved.  With bDryRun nothing is written and the message
// says what would have been.  Paths may be typed in host form ("/home/ann/x.lnk") or
// relative to the current folder.
CShortcutModeResult RunShortcutMode(const std::wstring& cmdLine, bool bDryRun = false);

// The shortcut file a command line of one word names, in Windows form: the file a
// file manager hands over when the user opens a .lnk or .url file with the program.
// Empty unless the one word names an existing .lnk or .url file (a slash option or
// a second word means some other start).
std::wstring ShortcutFileToOpen(const std::wstring& cmdLine);

// A path as typed on the command line, in Windows form: host paths are converted and
// relative ones are taken from the current folder.
std::wstring CommandLinePath(const std::wstring& typed);
