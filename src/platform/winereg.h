#pragma once
// The per-user registry of a Wine prefix, read from its text file (user.reg): what
// the program reads of HKEY_CURRENT_USER (the Shell Folders values) comes from there
// when the drive table maps a prefix.  Read only; nothing is ever written back.
#include <string>
#include <string_view>

// A string value (REG_SZ or REG_EXPAND_SZ, in either of the file's spellings) of one
// key of a registry file's text.  `key` is relative to the file's root
// ("Software\Microsoft\..."); key and value names compare without regard to case.
// False when the key or the value is missing or the value is no string.
bool FindRegistryString(std::string_view fileText, const std::wstring& key,
                        const std::wstring& name, std::wstring& value);

// The host folder of the Wine prefix behind drive C:, when C: is a prefix's
// "drive_c" and the prefix holds a user.reg.
bool GetMappedWinePrefix(std::string& hostDir);

// A string value of HKEY_CURRENT_USER\<key> from the mapped prefix's user.reg; false
// without a prefix, a readable file, the key or the value.
bool ReadUserRegistryString(const std::wstring& key, const std::wstring& name, std::wstring& value);
