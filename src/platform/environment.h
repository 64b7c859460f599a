#pragma once
// Environment variables as the program sees them: the process environment, plus the
// standard Windows variables (SystemRoot, USERPROFILE, APPDATA, ProgramFiles, TEMP,
// ...) derived from the Wine prefix when one is mapped, else from host equivalents.
// The process environment wins where it defines a name.  Names compare without
// regard to case.
#include <string>

bool GetEnvironmentVar(const std::wstring& name, std::wstring& value);
// Tests set or remove variables without touching the process environment
// (an empty optional value removes the override).
void SetEnvironmentOverride(const std::wstring& name, const std::wstring& value);
void ClearEnvironmentOverrides();

// Expands %NAME% references in place, as Windows does: a name that is not set, and a
// "%" without a partner, stay as they are.  True when the text changed (ignoring
// case).
bool ExpandEnvironmentRefs(std::wstring& text);

// While one of these lives, each variable's value is worked out once and remembered.
// A processing run holds one: the environment, the drive table and the special
// folders do not change under it, and working out a standard variable means turning
// host folders into Windows paths (a realpath per folder) for every shortcut that
// names %SystemRoot% or %USERPROFILE%.  Nested scopes share the outermost one's
// memory; an override set meanwhile forgets it.
class CEnvironmentCache {
public:
    CEnvironmentCache();
    ~CEnvironmentCache();
    CEnvironmentCache(const CEnvironmentCache&) = delete;
    CEnvironmentCache& operator=(const CEnvironmentCache&) = delete;
};
