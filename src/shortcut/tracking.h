#pragma once
#include <string>

class CFindingNotes;

enum class ETracking {
    Done,        // the change was made, or nothing could be read (`result` says which)
    LocalLink,   // a local link, left alone
    AlreadySo,   // in the asked state already
    NotWritten,  // a change that could not be written (in a dry run: would be refused)
};

// Switches a network shell link between tracking and non-tracking by flipping the
// one header bit (link flags 0x100, ForceNoLinkInfo) in place.  `result` says why a
// file was passed over (no shell link, unreadable) or not written.  With `notes`, a
// switch that is made (or would be, in a dry run) and every line of `result` are
// noted.
ETracking SetTracking(const std::wstring& path, std::wstring& result, bool bNonTracking,
                      CFindingNotes* notes = nullptr);
