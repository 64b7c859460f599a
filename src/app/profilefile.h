#pragma once
// The settings file named on the command line with --profile.
#include <string>

// The host path of the file `name` names, taken relative to the current folder when
// it is not absolute.  The file must exist and be a regular file the user can read:
// a settings file that silently starts empty would run with settings the user never
// chose.  On failure the result is empty and `error` says why.
std::string ProfileFileFromOption(const std::string& name, std::string& error);
