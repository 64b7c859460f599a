/*
 * Counts lines per width in an ordered map, whose last key is the widest width.
 */
#include "results/linewidths.h"

bool CLineWidths::Add(int width)
{
    bool widest = width > Widest();
    ++m_counts[width];
    return widest;
}

bool CLineWidths::Remove(int width)
{
    auto it = m_counts.find(width);
    if (it == m_counts.end())
        return false;
    if (--it->second == 0)
        m_counts.erase(it);
    return width >= Widest();
}
