#pragma once
#include <string>

class CFindingNotes;

// Switches a network shell link between tracking and non-tracking by flipping the
// one header bit (link flags 0x100, ForceNoLinkInfo) in place.  Returns 1 when the
// file is a local link and was left alone, 2 when it is in that state already, -1
// when a change could not be written (in a dry run: would be refused), else 0 (the
// change was made, or nothing could be read); `result` says why a file was passed
// over (no shell link, unreadable) or not written.  With `notes`, a switch that is
// made (or would be, in a dry run) and every line of `result` are noted.
int SetTracking(const std::wstring& path, std::wstring& result, bool bNonTracking, CFindingNotes* notes = nullptr);
