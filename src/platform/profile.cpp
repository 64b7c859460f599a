/*
 * Keeps profile values in memory under one key per section and entry, upper-cased, each tagged
 * with the kind it was written with. Reads give the default (or false) when the key is missing or
 * holds another kind. Writes replace whatever the key held, of any kind. Profile() hands out the
 * installed store, or else a function-local static CMemoryProfile; SetProfile only keeps the
 * pointer.
 */
#include "platform/profile.h"

#include "platform/wstrings.h"

// Each value keeps the kind it was written with, as registry values do: the profile
// calls read a value only in their own kind and give the default otherwise.
struct CMemoryProfile::Value {
    enum class EKind { String, Number, Bytes } kind = EKind::String;
    std::wstring text;
    int number = 0;
    std::vector<std::uint8_t> bytes;
};

namespace {

std::wstring KeyOf(const std::wstring& section, const std::wstring& entry)
{
    // Upper-casing both parts makes lookups ignore case: ("Options", "Width") and ("OPTIONS",
    // "width") both become "OPTIONS\WIDTH".
    return UpperCase(section) + L"\\" + UpperCase(entry);
}

} // namespace

std::wstring CMemoryProfile::GetString(const std::wstring& section, const std::wstring& entry,
                                       const std::wstring& def)
{
    auto it = m_values.find(KeyOf(section, entry));
    if (it == m_values.end() || it->second->kind != Value::EKind::String)
        return def;
    return it->second->text;
}

int CMemoryProfile::GetInt(const std::wstring& section, const std::wstring& entry, int def)
{
    auto it = m_values.find(KeyOf(section, entry));
    if (it == m_values.end() || it->second->kind != Value::EKind::Number)
        return def;
    return it->second->number;
}

bool CMemoryProfile::WriteString(const std::wstring& section, const std::wstring& entry,
                                 const std::wstring& value)
{
    // A fresh Value replaces the stored pointer instead of editing the old one. So a key written
    // earlier with WriteInt becomes a string here, and GetInt on it then gives its default.
    auto v = std::make_shared<Value>();
    v->kind = Value::EKind::String;
    v->text = value;
    m_values[KeyOf(section, entry)] = v;
    return true;
}

bool CMemoryProfile::WriteInt(const std::wstring& section, const std::wstring& entry, int value)
{
    auto v = std::make_shared<Value>();
    v->kind = Value::EKind::Number;
    v->number = value;
    m_values[KeyOf(section, entry)] = v;
    return true;
}

bool CMemoryProfile::GetBinary(const std::wstring& section, const std::wstring& entry,
                               std::vector<std::uint8_t>& value)
{
    auto it = m_values.find(KeyOf(section, entry));
    if (it == m_values.end() || it->second->kind != Value::EKind::Bytes)
        return false;
    // The bytes are copied into `value` only on success; on false the caller's vector is left as
    // it was.
    value = it->second->bytes;
    return true;
}

bool CMemoryProfile::WriteBinary(const std::wstring& section, const std::wstring& entry,
                                 const std::vector<std::uint8_t>& value)
{
    auto v = std::make_shared<Value>();
    v->kind = Value::EKind::Bytes;
    v->bytes = value;
    m_values[KeyOf(section, entry)] = v;
    return true;
}

bool CMemoryProfile::DeleteEntry(const std::wstring& section, const std::wstring& entry)
{
    // erase on a map removes at most one key, so false means nothing was stored under that section
    // and entry.
    return m_values.erase(KeyOf(section, entry)) != 0;
}

namespace {

IProfileStore* g_pProfile = nullptr;

CMemoryProfile& BuiltInProfile()
{
    // Built on the first call that finds no store installed. It lives until the process ends, so a
    // reference to it stays valid after SetProfile.
    static CMemoryProfile store;
    return store;
}

} // namespace

// A store installed with SetProfile must outlive every use of this reference, since only the raw
// pointer is kept.
IProfileStore& Profile() { return g_pProfile ? *g_pProfile : BuiltInProfile(); }

void SetProfile(IProfileStore* store) { g_pProfile = store; }
