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

// Expands %NAME% references in place.  True when the text changed (ignoring case).
bool ExpandEnvironmentRefs(std::wstring& text);
