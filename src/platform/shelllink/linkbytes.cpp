/*
 * Implements the view's string reads and the NUL-terminated writes. Every scan stays inside the
 * view's bounds.
 */
#include "platform/shelllink/linkbytes.h"

#include <cstring>

#include "platform/wstrings.h"

namespace linkbytes {

bool CByteView::CString(std::size_t offset, std::string& out) const
{
    std::string_view view;
    if (!CStringView(offset, view))
        return false;
    out.assign(view);
    return true;
}

bool CByteView::CStringView(std::size_t offset, std::string_view& out) const
{
    // An offset at or past the end fails rather than giving an empty string.
    if (offset >= m_size)
        return false;
    const void* nul = std::memchr(m_data + offset, 0, m_size - offset);
    if (!nul)
        return false;
    out = std::string_view(reinterpret_cast<const char*>(m_data + offset),
                           static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - (m_data + offset)));
    return true;
}

bool CByteView::HasWString(std::size_t offset) const
{
    if (offset >= m_size)
        return false;
    // Pairs are tested in steps of 2 from offset, so the scan stays aligned even at an odd offset.
    // A lone last byte is never part of a terminator.
    for (std::size_t i = offset; i + 1 < m_size; i += 2)
        if (m_data[i] == 0 && m_data[i + 1] == 0)
            return true;
    return false;
}

bool CByteView::WString(std::size_t offset, std::wstring& out) const
{
    if (offset >= m_size)
        return false;
    for (std::size_t i = offset; i + 1 < m_size; i += 2) {
        if (m_data[i] == 0 && m_data[i + 1] == 0) {
            // A terminator at offset + 6 gives (6) / 2 = 3 units.
            out = Utf16LeToWide(m_data + offset, (i - offset) / 2);
            return true;
        }
    }
    return false;
}

void PutCString(std::vector<std::uint8_t>& out, const std::string& s)
{
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

void PutWString(std::vector<std::uint8_t>& out, const std::wstring& s)
{
    PutBytes(out, WideToUtf16Le(s));
    Put16(out, 0);
}

std::wstring UpToNul(const std::wstring& s)
{
    std::size_t n = s.find(L'\0');
    // A string with no NUL is returned whole.
    return n == std::wstring::npos ? s : s.substr(0, n);
}

}  // namespace linkbytes
