/*
 * Records each file identity once, in an open-addressed table with linear probing whose size is
 * always a power of two. An identity with both fields zero would read as an empty slot, so it is
 * kept in a flag instead. Insert grows the table before it would pass half full, and Rehash moves
 * every stored identity into the new table.
 */
#include "run/fileidset.h"

#include <cstdint>

namespace {

bool IsEmpty(const CFileId& id) { return id.dev == 0 && id.ino == 0; }

// Inode numbers of one folder are often consecutive: mixed so that they spread.
std::uint64_t Mix(const CFileId& id)
{
    std::uint64_t h = id.ino * 0x9E3779B97F4A7C15ull ^ (id.dev + 0x632BE59BD9B4E019ull);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return h;
}

} // namespace

std::size_t CFileIdSet::SlotOf(const CFileId& id) const
{
    // The mask works only because the size is a power of two, and the probe ends only because
    // Insert leaves some slot empty.
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = static_cast<std::size_t>(Mix(id)) & mask;
    while (!IsEmpty(m_slots[i]) && !(m_slots[i] == id))
        i = (i + 1) & mask;
    return i;
}

void CFileIdSet::Reserve(std::size_t count)
{
    // Example: count 1000 needs 2002 slots, so 1024 doubles once, to 2048.
    std::size_t slots = m_slots.empty() ? 1024 : m_slots.size();
    while (slots < 2 * (count + 1))
        slots *= 2;
    if (slots > m_slots.size())
        Rehash(slots);
}

void CFileIdSet::Grow() { Rehash(m_slots.empty() ? 1024 : m_slots.size() * 2); }

void CFileIdSet::Rehash(std::size_t slots)
{
    std::vector<CFileId> old;
    old.swap(m_slots);
    m_slots.assign(slots, CFileId{});
    for (const CFileId& id : old)
        if (!IsEmpty(id))
            m_slots[SlotOf(id)] = id;
}

bool CFileIdSet::Insert(const CFileId& id)
{
    if (IsEmpty(id)) {
        const bool added = !m_bHasZero;
        m_bHasZero = true;
        return added;
    }
    // On an empty table (size 0) this grows it to 1024 slots before the first insert.
    if ((m_nSize + 1) * 2 > m_slots.size())
        Grow();
    CFileId& slot = m_slots[SlotOf(id)];
    // A filled slot here already holds this same identity, so it is a duplicate.
    if (!IsEmpty(slot))
        return false;
    slot = id;
    ++m_nSize;
    return true;
}

void CFileIdSet::Clear()
{
    std::vector<CFileId>().swap(m_slots);
    m_nSize = 0;
    m_bHasZero = false;
}
