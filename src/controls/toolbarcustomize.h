#pragma once
// The Customize Toolbar dialog's two lists over command numbers (0 is a separator):
// the buttons the toolbar can still take, and the ones it shows, with the moves
// between them.  No window classes: the dialog shows what this holds.
#include <cstddef>
#include <vector>

// The layout a toolbar can show from `buttons` (every entry of its resource): the
// known commands of `layout` in its order, each once, and its separators.  A damaged
// or foreign profile value thus never yields unknown or doubled buttons.
std::vector<unsigned> NormalizeToolbarLayout(const std::vector<unsigned>& buttons,
                                             const std::vector<unsigned>& layout);

class CToolbarCustomizeModel {
public:
    // `buttons`: every entry of the toolbar resource in resource order; `layout`: what
    // the toolbar shows now.
    CToolbarCustomizeModel(std::vector<unsigned> buttons, const std::vector<unsigned>& layout);

    // A separator first (there is always one to add), then every button of the
    // resource that is not on the toolbar, in resource order.
    std::vector<unsigned> Available() const;
    const std::vector<unsigned>& Current() const { return m_current; }

    // Puts entry `avail` of Available() before entry `before` of Current() (at the end
    // when `before` is past it or negative).  Returns the index it got, or -1.
    int Add(int avail, int before);
    // Takes entry `index` off the toolbar (a button goes back to Available()).
    bool Remove(int index);
    // Swaps entry `index` with its neighbour; returns its new index, or -1.
    int MoveUp(int index);
    int MoveDown(int index);
    bool CanAdd(int avail) const;
    bool CanRemove(int index) const;
    bool CanMoveUp(int index) const;
    bool CanMoveDown(int index) const;

    // Shows `layout` again (the last saved one, or the resource order).
    void Reset(const std::vector<unsigned>& layout);
    const std::vector<unsigned>& Buttons() const { return m_buttons; }

private:
    bool IsCurrent(unsigned command) const;

    std::vector<unsigned> m_buttons;
    std::vector<unsigned> m_current;
};
