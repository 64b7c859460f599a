#include "enum/namebuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

CNameBuffer::~CNameBuffer() { Free(); }

void CNameBuffer::Free()
{
    std::free(m_pBuffer);
    m_pBuffer = nullptr;
    m_nLength = m_nCapacity = m_nLastOffset = m_nEnd = 0;
    m_nFiles = 0;
}

bool CNameBuffer::Add(std::wstring_view dir, std::wstring_view name)
{
    const std::int64_t l = static_cast<std::int64_t>(dir.size() + name.size());
    const std::int64_t needed = m_nLength + l + 2;
    if (m_nCapacity < needed) {
        // Grow by whole steps, as many as this path needs: one path longer than a
        // step must still fit.
        const std::int64_t steps = (needed - m_nCapacity + kGrowStep - 1) / kGrowStep;
        std::int64_t newCapacity = m_nCapacity + steps * kGrowStep;
        if (newCapacity > m_nMaxCapacity)
            return false;
        // Half as much again as the block holds, where the system grants it: the
        // list of a big tree is then moved a few times while it grows, not once per
        // step.  Nothing is written beyond the paths, so room not yet used costs no
        // memory of its own.
        const std::int64_t ample = (m_nCapacity + m_nCapacity / 2 + kGrowStep - 1) / kGrowStep * kGrowStep;
        newCapacity = std::max(newCapacity, std::min(ample, m_nMaxCapacity / kGrowStep * kGrowStep));
        void* grown = std::realloc(m_pBuffer, static_cast<std::size_t>(newCapacity) * sizeof(wchar_t));
        if (!grown)
            return false;  // the old block is still valid and untouched
        m_pBuffer = static_cast<wchar_t*>(grown);
        m_nCapacity = newCapacity;
    }
    wchar_t* at = m_pBuffer + m_nLength;
    if (!dir.empty())
        std::wmemcpy(at, dir.data(), dir.size());
    if (!name.empty())
        std::wmemcpy(at + dir.size(), name.data(), name.size());
    at[l] = 0;
    at[l + 1] = 0;
    m_nLastOffset = m_nLength;
    m_nLength += l + 1;
    m_nEnd = m_nLength;
    ++m_nFiles;
    return true;
}

void CNameBuffer::Rewind()
{
    m_nLength = 0;
    m_nLastOffset = 0;
}

void CNameBuffer::Next(std::wstring& out)
{
    if (!m_pBuffer || m_nLength >= m_nEnd) {
        out.clear();
        return;
    }
    const wchar_t* p = m_pBuffer + m_nLength;
    const std::size_t n = std::wcslen(p);
    out.assign(p, n);
    m_nLength += static_cast<std::int64_t>(n) + 1;
}

void CNameBuffer::TakeFrom(CNameBuffer& other)
{
    if (&other == this)
        return;
    Free();
    m_pBuffer = other.m_pBuffer;
    m_nLength = other.m_nLength;
    m_nCapacity = other.m_nCapacity;
    m_nLastOffset = other.m_nLastOffset;
    m_nFiles = other.m_nFiles;
    m_nEnd = other.m_nEnd;
    other.m_pBuffer = nullptr;
    other.Free();
}
