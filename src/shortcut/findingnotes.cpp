#include "shortcut/findingnotes.h"

#include "shortcut/splittext.h"

CFindingNote& CFindingNotes::Add(const std::wstring& result, unsigned id)
{
    CFindingNote& note = m_notes.emplace_back();
    note.m_nOffset = result.size();
    note.m_nId = id;
    return note;
}

int CFindingNotes::DropFrom(std::size_t offset)
{
    int changes = 0;
    while (!m_notes.empty() && m_notes.back().m_nOffset >= offset) {
        changes += m_notes.back().m_bChange ? 1 : 0;
        m_notes.pop_back();
    }
    return changes;
}

std::vector<CNotedLine> CFindingNotes::Lines(const std::wstring& result) const
{
    std::vector<CNotedLine> lines;
    auto note = m_notes.begin();
    ForEachResultLine(result, [&](std::size_t start, std::size_t length) {
        CNotedLine& line = lines.emplace_back();
        line.m_strText.assign(result, start, length);
        // A message begins with its line break or, first in the result, without:
        // the note at or just before the line's start is the line's.
        while (note != m_notes.end() && note->m_nOffset + 1 < start)
            ++note;
        if (note != m_notes.end() && note->m_nOffset <= start) {
            line.m_pNote = &*note;
            ++note;
        }
    });
    return lines;
}
