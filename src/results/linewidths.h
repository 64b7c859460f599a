#pragma once
// The widths of the lines a list shows, kept so that the widest is known at once
// after any addition or removal.  A list of 100 000 lines gains or loses a line in
// logarithmic time, and removing one of the widest needs no pass over the others.
#include <cstddef>
#include <map>

class CLineWidths {
public:
    // Counts one more line of `width`; true when it is wider than every other line
    // (and than 0, the extent of an empty list).
    bool Add(int width);
    // Forgets one line of `width` (which must have been added); true when it was at
    // least as wide as every line left, i.e. the list's extent has to be set again.
    bool Remove(int width);
    void Clear() { m_counts.clear(); }
    int Widest() const { return m_counts.empty() ? 0 : m_counts.rbegin()->first; }
    bool Empty() const { return m_counts.empty(); }

private:
    std::map<int, std::size_t> m_counts;  // width -> number of lines that wide
};
