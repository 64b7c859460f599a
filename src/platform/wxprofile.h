#pragma once
// The profile store backed by wxConfig: on Linux a per-user file under the XDG config
// folder ($XDG_CONFIG_HOME/Quorvel.conf); on Windows it would be the registry under
// HKEY_CURRENT_USER\Software\Tallowby Software Inc.\Quorvel\.
#include <memory>
#include <string>

#include "platform/profile.h"

class CWxConfigProfile : public IProfileStore {
public:
    // Empty path: the per-user default location.  Otherwise that file.
    explicit CWxConfigProfile(const std::string& filePath = {});
    ~CWxConfigProfile() override;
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
    bool Flush() override;
    std::string FilePath() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
