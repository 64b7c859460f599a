#pragma once
// Little-endian reading and writing for the shell-link codec.  The reader never
// trusts a size or an offset taken from the file: every read is checked against the
// bytes that are really there, and a failed read leaves the value untouched.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace linkbytes {

inline bool Fits(std::size_t size, std::size_t offset, std::size_t count)
{
    return offset <= size && count <= size - offset;
}

inline std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t U32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint64_t U64(const std::uint8_t* p)
{
    return static_cast<std::uint64_t>(U32(p)) | (static_cast<std::uint64_t>(U32(p + 4)) << 32);
}

// A bounded view of bytes.
class CByteView {
public:
    CByteView() = default;
    CByteView(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    explicit CByteView(const std::vector<std::uint8_t>& v) : m_data(v.data()), m_size(v.size()) {}

    std::size_t Size() const { return m_size; }
    const std::uint8_t* Data() const { return m_data; }
    bool Has(std::size_t offset, std::size_t count) const { return Fits(m_size, offset, count); }

    bool Get8(std::size_t offset, std::uint8_t& v) const
    {
        if (!Has(offset, 1)) return false;
        v = m_data[offset];
        return true;
    }
    bool Get16(std::size_t offset, std::uint16_t& v) const
    {
        if (!Has(offset, 2)) return false;
        v = U16(m_data + offset);
        return true;
    }
    bool Get32(std::size_t offset, std::uint32_t& v) const
    {
        if (!Has(offset, 4)) return false;
        v = U32(m_data + offset);
        return true;
    }
    bool Get64(std::size_t offset, std::uint64_t& v) const
    {
        if (!Has(offset, 8)) return false;
        v = U64(m_data + offset);
        return true;
    }
    CByteView Sub(std::size_t offset, std::size_t count) const
    {
        if (!Has(offset, count)) return {};
        return {m_data + offset, count};
    }
    std::vector<std::uint8_t> Copy(std::size_t offset, std::size_t count) const
    {
        if (!Has(offset, count)) return {};
        return {m_data + offset, m_data + offset + count};
    }

    // A NUL-terminated single-byte string starting at `offset`; false when no
    // terminator lies inside the view.
    bool CString(std::size_t offset, std::string& out) const;
    // The same, as a view of the bytes (valid as long as they are).
    bool CStringView(std::size_t offset, std::string_view& out) const;
    // A NUL-terminated UTF-16LE string starting at `offset` (unpaired surrogates kept).
    bool WString(std::size_t offset, std::wstring& out) const;
    // Whether WString would find one there.
    bool HasWString(std::size_t offset) const;

private:
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

inline void Put8(std::vector<std::uint8_t>& out, std::uint8_t v) { out.push_back(v); }
inline void Put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void Put64(std::vector<std::uint8_t>& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutBytes(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}
inline void Set16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v)
{
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Set32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// NUL-terminated forms.
void PutCString(std::vector<std::uint8_t>& out, const std::string& s);
void PutWString(std::vector<std::uint8_t>& out, const std::wstring& s);

// Text up to its first NUL: what a caller reading into a buffer sees.
std::wstring UpToNul(const std::wstring& s);

}  // namespace linkbytes
