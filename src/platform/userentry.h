#pragma once
// This user's entry of the password database.  getpwuid hands out one static record
// that every caller on every thread overwrites; these read it with getpwuid_r into
// storage of their own, so a run's workers may ask at the same time.
#include <string>

// The home folder and the login name; empty when the database has no entry.
std::string OwnPasswdHome();
std::string OwnPasswdName();

// The user's home folder on this host: $HOME when it names an absolute folder, else
// the password database's, else the root.
std::string HostHomeDir();
