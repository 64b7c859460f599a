#pragma once
// The per-user profile: the framework's four profile calls plus binary values, given
// a section and a value name.  The program uses one process-wide store (Profile()).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class IProfileStore {
public:
    virtual ~IProfileStore() = default;
    // A missing value (or, for strings, a value stored as a number) gives `def`.
    virtual std::wstring GetString(const std::wstring& section, const std::wstring& entry,
                                   const std::wstring& def = L"") = 0;
    // A missing value (or one stored as a string) gives `def`.
    virtual int GetInt(const std::wstring& section, const std::wstring& entry, int def) = 0;
    virtual bool WriteString(const std::wstring& section, const std::wstring& entry,
                             const std::wstring& value) = 0;
    virtual bool WriteInt(const std::wstring& section, const std::wstring& entry, int value) = 0;
    virtual bool GetBinary(const std::wstring& section, const std::wstring& entry,
                           std::vector<std::uint8_t>& value) = 0;
    virtual bool WriteBinary(const std::wstring& section, const std::wstring& entry,
                             const std::vector<std::uint8_t>& value) = 0;
    virtual bool DeleteEntry(const std::wstring& section, const std::wstring& entry) = 0;
    virtual bool Flush() { return true; }
};

// In-memory store for tests; keeps the kind (string, number, bytes) of each value.
class CMemoryProfile : public IProfileStore {
public:
    std::wstring GetString(const std::wstring& section, const std::wstring& entry,
                           const std::wstring& def = L"") override;
    int GetInt(const std::wstring& section, const std::wstring& entry, int def) override;
    bool WriteString(const std::wstring& section, const std::wstring& entry,
                     const std::wstring& value) override;
    bool WriteInt(const std::wstring& section, const std::wstring& entry, int value) override;
    bool GetBinary(const std::wstring& section, const std::wstring& entry,
                   std::vector<std::uint8_t>& value) override;
    bool WriteBinary(const std::wstring& section, const std::wstring& entry,
                     const std::vector<std::uint8_t>& value) override;
    bool DeleteEntry(const std::wstring& section, const std::wstring& entry) override;

private:
    struct Value;
    std::map<std::wstring, std::shared_ptr<Value>> m_values; // key: UPPER(section) "\" UPPER(entry)
};

// The store the program uses.  Until one is installed, a process-wide CMemoryProfile.
IProfileStore& Profile();
// Installs a store (not owned; null restores the built-in memory store).
void SetProfile(IProfileStore* store);

// The vendor and application names of the profile location.
constexpr const wchar_t* kVendorName = L"Tallowby Software Inc.";
constexpr const wchar_t* kAppName = L"Quorvel";
