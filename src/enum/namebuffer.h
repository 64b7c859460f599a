#pragma once
// The accepted full paths of a file list, stored one after another in a single block:
// path 1, a zero, path 2, a zero, ..., and one more zero after the last path.  One
// block instead of one allocation per file keeps a walk over a big tree cheap.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

class CNameBuffer {
public:
    // The block grows by whole steps of this many characters: half its size again, or
    // as many steps as one path needs.
    static constexpr std::int64_t kGrowStep = 32000;

    CNameBuffer() = default;
    ~CNameBuffer();
    CNameBuffer(const CNameBuffer&) = delete;
    CNameBuffer& operator=(const CNameBuffer&) = delete;

    // Appends directory + name as one path.  False, with everything stored so far kept
    // as it was, when the block cannot grow.
    bool Add(std::wstring_view dir, std::wstring_view name);
    bool Add(std::wstring_view path) { return Add(path, std::wstring_view()); }

    // Frees the block; length, last offset and count become 0.
    void Free();
    // Starts reading at the first path.
    void Rewind();
    // Copies the path at the read position and moves past it; empty when there is no
    // block or every path has been read.
    void Next(std::wstring& out);
    // The zero-terminated path stored at `offset`.
    const wchar_t* PathAt(std::int64_t offset) const { return m_pBuffer + offset; }
    // Moves the contents of `other` into this buffer (other ends empty).
    void TakeFrom(CNameBuffer& other);

    wchar_t* m_pBuffer = nullptr;
    std::int64_t m_nLength = 0;      // in use while adding; the read position afterwards
    std::int64_t m_nCapacity = 0;    // characters in the block
    std::int64_t m_nLastOffset = 0;  // offset of the path stored last
    int m_nFiles = 0;                // paths stored
    std::int64_t m_nEnd = 0;         // end of the stored paths (reading stops there)
    // Upper bound on the block size in characters; stands for the memory the system
    // would grant (tests lower it to see what happens when growing fails).
    std::int64_t m_nMaxCapacity = std::numeric_limits<std::int64_t>::max() / 8;
};
