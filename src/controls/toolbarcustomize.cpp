/*
 * Holds the Customize Toolbar state as command numbers, with 0 as a separator.
 * NormalizeToolbarLayout cleans a layout against the resource's buttons, and the model keeps the
 * resource list and the shown layout. Available is worked out again from those two on every call.
 * Add, Remove, MoveUp, MoveDown and Reset change only m_current. Each Can check holds the bounds
 * its action tests, so a caller can enable buttons by it, and an Available index is good only
 * until the next change.
 */
#include "controls/toolbarcustomize.h"

#include <algorithm>
#include <utility>

// Separators stay wherever they stand, even side by side; unknown commands and repeats after the
// first are dropped. Example: buttons {5,0,7} and layout {7,0,9,7,5} give {7,0,5}.
std::vector<unsigned> NormalizeToolbarLayout(const std::vector<unsigned>& buttons,
                                             const std::vector<unsigned>& layout)
{
    std::vector<unsigned> result;
    for (unsigned command : layout) {
        if (command == 0) {
            result.push_back(0);
            continue;
        }
        const bool known = std::find(buttons.begin(), buttons.end(), command) != buttons.end();
        const bool shown = std::find(result.begin(), result.end(), command) != result.end();
        if (known && !shown)
            result.push_back(command);
    }
    return result;
}

// The initialiser of m_current reads m_buttons, which works only because m_buttons is declared
// first in the class; swapping those fields would normalise against an unconstructed vector.
CToolbarCustomizeModel::CToolbarCustomizeModel(std::vector<unsigned> buttons, const std::vector<unsigned>& layout)
    : m_buttons(std::move(buttons)), m_current(NormalizeToolbarLayout(m_buttons, layout))
{
}

bool CToolbarCustomizeModel::IsCurrent(unsigned command) const
{
    return std::find(m_current.begin(), m_current.end(), command) != m_current.end();
}

std::vector<unsigned> CToolbarCustomizeModel::Available() const
{
    // Index 0 is always a separator, so the list is never empty; the find below keeps a command
    // listed twice in the resource from showing twice.
    std::vector<unsigned> available{0};
    for (unsigned command : m_buttons)
        if (command != 0 && !IsCurrent(command) &&
            std::find(available.begin(), available.end(), command) == available.end())
            available.push_back(command);
    return available;
}

bool CToolbarCustomizeModel::CanAdd(int avail) const
{
    // Available() is rebuilt here, so `avail` is checked against the list as it stands after the
    // last change.
    return avail >= 0 && static_cast<std::size_t>(avail) < Available().size();
}

int CToolbarCustomizeModel::Add(int avail, int before)
{
    if (!CanAdd(avail))
        return -1;
    // Example: resource {5,0,7,9} and current {7,0,5} give Available {0,9}; Add(1, 0) makes
    // current {9,7,0,5} and returns 0, and Add(0, -1) appends a separator and returns 4.
    const unsigned command = Available()[static_cast<std::size_t>(avail)];
    std::size_t at = m_current.size();
    if (before >= 0 && static_cast<std::size_t>(before) < m_current.size())
        at = static_cast<std::size_t>(before);
    m_current.insert(m_current.begin() + static_cast<std::ptrdiff_t>(at), command);
    return static_cast<int>(at);
}

bool CToolbarCustomizeModel::CanRemove(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < m_current.size();
}

bool CToolbarCustomizeModel::Remove(int index)
{
    if (!CanRemove(index))
        return false;
    // A removed separator goes nowhere, since Available always offers one.
    m_current.erase(m_current.begin() + index);
    return true;
}

bool CToolbarCustomizeModel::CanMoveUp(int index) const
{
    // The first entry cannot move up, and -1 (no selection) fails here.
    return index > 0 && static_cast<std::size_t>(index) < m_current.size();
}

bool CToolbarCustomizeModel::CanMoveDown(int index) const
{
    // Adding 1 to the size_t index means the last entry and an empty list both fail.
    return index >= 0 && static_cast<std::size_t>(index) + 1 < m_current.size();
}

int CToolbarCustomizeModel::MoveUp(int index)
{
    if (!CanMoveUp(index))
        return -1;
    // The new index is returned so the caller can keep the moved entry selected.
    std::swap(m_current[static_cast<std::size_t>(index)], m_current[static_cast<std::size_t>(index) - 1]);
    return index - 1;
}

int CToolbarCustomizeModel::MoveDown(int index)
{
    if (!CanMoveDown(index))
        return -1;
    std::swap(m_current[static_cast<std::size_t>(index)], m_current[static_cast<std::size_t>(index) + 1]);
    return index + 1;
}

void CToolbarCustomizeModel::Reset(const std::vector<unsigned>& layout)
{
    // Normalising again drops commands in the given layout that the resource no longer has.
    m_current = NormalizeToolbarLayout(m_buttons, layout);
}
