#pragma once
// The console runner speaks the user's language with the window program's catalog.
#include <ostream>
#include <string>

// Finds the catalog for the user's language beside the program (installed: in
// <prefix>/share/locale), checks that it was made for `programVersion` and installs it
// for the numbered messages and the other texts.  A catalog for another version is
// refused with message 3018 on `err`.  True when a catalog is in use.
bool LoadCliLanguage(const std::string& exeDir, const std::string& programVersion, std::ostream& err);
// The folder the running program lies in.
std::string ProgramDir();
// Stops translating.
void UnloadCliLanguage();
