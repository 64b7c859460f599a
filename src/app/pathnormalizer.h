#pragma once
// Making typed paths absolute: the process-wide current directory kept per drive, as
// Windows keeps it, and the path normaliser that turns a typed, relative or drive-only
// path into an absolute directory path ending in a backslash.
#include <map>
#include <string>

class CCurrentDirectory {
public:
    // The process-wide current directory, first taken from the host's working folder.
    static CCurrentDirectory& Get();

    // The current directory: "C:\Links" (no trailing backslash except at a root such
    // as "C:\" or "\\server\share\").
    std::wstring GetCurrent() const { return m_strCurrent; }
    // The current folder of a drive: the current directory when it lies on that
    // drive, else the folder last made current there, else the drive's root.
    std::wstring GetForDrive(wchar_t letter) const;
    // The root of the current directory: "C:" or "\\server\share".
    std::wstring GetCurrentRoot() const;

    // Makes an existing folder current.  The path may be relative, drive-relative or
    // host form; "." and ".." are resolved and the name is stored as the file system
    // spells it.  False (nothing changes) when the folder does not exist.
    bool Set(const std::wstring& path);
    // What Set would make current, without changing anything.
    bool Canonicalize(const std::wstring& path, std::wstring& out) const;

    // Takes the host's working folder again (through the drive table).
    void ResetFromHost();

private:
    CCurrentDirectory();
    std::wstring m_strCurrent;
    std::map<wchar_t, std::wstring> m_perDrive;  // upper-case letter -> folder
};

// The absolute form of a path, as the system's full-path call gives it: host-form
// paths go through the drive table, relative and drive-relative paths are joined to
// the current directory, "." and ".." are resolved.  An empty path stays empty.
std::wstring MakeFullPath(const std::wstring& path);

// The path normaliser (rewrites the path in place):
//  "C:\Links", "C:x", "\\srv\share"  -> a backslash is appended;
//  "C:"                              -> that drive's current folder;
//  "\Links"                          -> current drive + "\Links\";
//  "..\Links", "Links", ""           -> joined to the current directory; when that
//                                       folder exists, its canonical name + "\".
// Host-form paths ("/home/ann/Links") are first written as Windows paths.
void NormalizePath(std::wstring& path);
