/*
 * Splits a ";" path text at its last separator into the paths that stay and the one the picker
 * replaces, and joins them back.
 */
#include "enum/folderpath.h"

void CFolderPath::SetPath(const std::wstring& text)
{
    m_strPrefix.clear();
    m_strFolder = text;
    // For example, "C:\A;D:\B" keeps "C:\A" as the prefix and starts at "D:\B"; text without a ";"
    // is all folder.
    std::size_t semi = text.rfind(L';');
    if (semi == std::wstring::npos)
        return;
    m_strPrefix = text.substr(0, semi);
    m_strFolder = text.substr(semi + 1);
    if (m_strFolder.empty()) {
        // "C:\A;" starts at C:\A, and a chosen folder is added after it.
        std::size_t last = m_strPrefix.rfind(L';');
        m_strFolder = last == std::wstring::npos ? m_strPrefix : m_strPrefix.substr(last + 1);
    }
}

std::wstring CFolderPath::GetPath() const
{
    return m_strPrefix.empty() ? m_strFolder : m_strPrefix + L";" + m_strFolder;
}

std::wstring CFolderPath::StartFolder() const
{
    std::wstring folder = m_strFolder;
    if (folder.size() > 3 && folder.back() == L'\\')
        folder.pop_back();
    return folder;
}
