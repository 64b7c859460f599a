#pragma once
// The files a run has processed, by device and inode, so that a file reached under
// several names is processed once.  A run over a million shortcuts keeps a million
// identities: they are held in one open-addressed table (16 bytes a slot, at most
// half full) instead of a tree node each.
#include <cstddef>
#include <vector>

#include "platform/winfile.h"

class CFileIdSet {
public:
    // True when `id` was not in the set (it is now).
    bool Insert(const CFileId& id);
    // Room for `count` identities without growing (a run knows its files' count).
    void Reserve(std::size_t count);
    std::size_t Size() const { return m_nSize + (m_bHasZero ? 1 : 0); }
    void Clear();

private:
    void Grow();
    void Rehash(std::size_t slots);  // a power of two
    std::size_t SlotOf(const CFileId& id) const;

    // A slot holding dev 0 and ino 0 is empty; that identity itself is a flag.
    std::vector<CFileId> m_slots;
    std::size_t m_nSize = 0;
    bool m_bHasZero = false;
};
