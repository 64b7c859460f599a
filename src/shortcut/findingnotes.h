#pragma once
// A shortcut's result lines as data, for a host that reports findings rather than
// text (the console runner's JSON lines): for each line, the message it was built
// from and the values it concerns.  The notes are kept beside the text, never instead
// of it, so that the two cannot tell different stories.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/hresult.h"

// Lines that carry no message of the program's own: the system's text for m_hr.
constexpr unsigned kNoteSystemText = 1;  // the file could not be loaded
constexpr unsigned kNoteFileError = 2;   // the tracking switch could not read the file
constexpr unsigned kNoteNotWritten = 3;  // the tracking switch could not write it

struct CFindingNote {
    std::size_t m_nOffset = 0;  // where its text begins in the result
    unsigned m_nId = 0;         // the message the line was built from, or a kNote value
    HRESULT m_hr = S_OK;        // the status behind a failure line
    std::wstring m_strBefore;   // the value the line is about, as the file holds it
    std::wstring m_strAfter;    // the new value, when m_bChange
    bool m_bChange = false;     // a value is changed (or would be, in a dry run)
    int m_nUnwritten = 0;       // on a failed save: the changes it lost
};

// One line of a result with its note (null: a line nobody noted).
struct CNotedLine {
    std::wstring m_strText;  // the line with its markup, as it is reported
    const CFindingNote* m_pNote = nullptr;
};

class CFindingNotes {
public:
    void Clear() { m_notes.clear(); }
    bool Empty() const { return m_notes.empty(); }
    // Notes the line that is about to be appended to (or assigned to an empty) `result`.
    CFindingNote& Add(const std::wstring& result, unsigned id);
    // The result was cut back to `offset` (a save failed and its changes went): the
    // notes past it go too.  Returns how many of them were changes.
    int DropFrom(std::size_t offset);
    const std::vector<CFindingNote>& Notes() const { return m_notes; }

    // The lines of `result` as the run reports them (split at "\n", empty ones
    // left out), each with the note of the text it begins with.
    std::vector<CNotedLine> Lines(const std::wstring& result) const;

private:
    std::vector<CFindingNote> m_notes;
};
