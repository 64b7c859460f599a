#pragma once
// The About box's texts: the machine's memory and the current drive's free space in
// the units the box uses, and the copyright year kept current.  No window classes.
#include <cstdint>
#include <string>

// Below 1024 bytes message 2175 ("%ld bytes"); below 1 MB message 2176 ("%.0lf KB");
// above 1 GB message 2178 ("%.2lf GB"); otherwise message 2177 ("%.2lf MB").
std::wstring DiskSpaceText(std::uint64_t bytes);
// The total memory by the same rules ("15.64 GB").
std::wstring MemoryText(std::uint64_t totalBytes);

// The rows of the box for this machine: empty when the host cannot tell.
std::wstring MachineMemoryText();
// The free space of the current directory's drive (its first three characters, a
// root such as "C:\").
std::wstring CurrentDriveSpaceText();

// Replaces every occurrence of the first of "2008", "2009", "2010" and "2011" that
// `text` contains by `year`; false (nothing changed) when it holds none of them.
bool ReplaceCopyrightYear(std::wstring& text, int year);
