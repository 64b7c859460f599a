#pragma once
// The drive and share tables as the "Drives" page edits them: copies of the path
// namespace's tables, the checks of a new or changed entry, the defaults that can be
// put back, and the way back into the namespace.
#include <string>
#include <vector>

#include "platform/winpath.h"

struct CDriveEntry {
    std::wstring m_strName;    // "C:" or "\\server\share"
    std::wstring m_strFolder;  // the host folder

    bool operator==(const CDriveEntry&) const = default;
};

class CDriveTable {
public:
    // The namespace's tables now, with its defaults beside them.
    static CDriveTable FromNamespace(const CPathNamespace& names, CPathNamespace::CDefaultTables defaults);

    // Checks an entry about to take place `editing` of its table (-1 for a new one) and
    // brings its name into the table's form ("c" -> "C:", "//srv/x" -> "\\srv\x");
    // the message to show when it is refused, else empty.
    std::wstring CheckDrive(CDriveEntry& entry, int editing) const;
    std::wstring CheckShare(CDriveEntry& entry, int editing) const;

    // Whether an entry is exactly one of the defaults.
    bool IsDefaultDrive(const CDriveEntry& entry) const;
    bool IsDefaultShare(const CDriveEntry& entry) const;

    // Puts every default back (a default's name taken over by another folder gets the
    // default folder again); the user's own entries stay.
    void RestoreDefaults();

    // Replaces the namespace's tables by these.
    void ApplyTo(CPathNamespace& names) const;
    // Puts both tables in name order again (after an entry was added or renamed).
    void Sort();

    std::vector<CDriveEntry> m_drives;  // sorted by letter
    std::vector<CDriveEntry> m_shares;  // sorted by name
    CPathNamespace::CDefaultTables m_defaults;
};
