#include "platform/shelllink/linkbytes.h"

#include "platform/wstrings.h"

namespace linkbytes {

bool CByteView::CString(std::size_t offset, std::string& out) const
{
    if (offset >= m_size)
        return false;
    for (std::size_t i = offset; i < m_size; ++i) {
        if (m_data[i] == 0) {
            out.assign(reinterpret_cast<const char*>(m_data + offset), i - offset);
            return true;
        }
    }
    return false;
}

bool CByteView::WString(std::size_t offset, std::wstring& out) const
{
    if (offset >= m_size)
        return false;
    for (std::size_t i = offset; i + 1 < m_size; i += 2) {
        if (m_data[i] == 0 && m_data[i + 1] == 0) {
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
    return n == std::wstring::npos ? s : s.substr(0, n);
}

}  // namespace linkbytes
