/*
 * Turns a finding note into the fixed English kind and field names of the JSON lines, and a
 * folder's search error into a reason name. FindingKindOf looks the note's message id up in
 * kKinds, with its own answers for a missing note, a note holding the system's text and the target
 * of an Internet shortcut. AllFindingKindNames walks the same table and adds the two kinds kept
 * outside it, so the schema's list and FindingKindOf's answers come from one source.
 */
#include "cli/jsonlkinds.h"

#include <cstring>
#include <iterator>

#include "shortcut/findingnotes.h"

namespace {

// One table row: the note's message id and the kind a line with that id is given.
struct CKindRow {
    unsigned m_nId;
    CFindingKind m_kind;
};

// One row per message a result line can be built from.
constexpr CKindRow kKinds[] = {
    {2102, {"no_occurrences", nullptr, false}},
    {2210, {"url_not_checked", nullptr, false}},
    {2211, {"valid", nullptr, false}},
    {2233, {"local_link_left_alone", "tracking", false}},
    {2215, {"target_changed", "target", true}},
    {2216, {"target_unreadable", "target", true}},
    {2217, {"new_target_not_found", "target", true}},
    {2218, {"target_found", "target", true}},
    {2219, {"target_not_found", "target", true}},
    {2220, {"working_dir_not_found", "working_dir", true}},
    {2221, {"working_dir_unreadable", "working_dir", true}},
    {2222, {"description_unreadable", "description", true}},
    {2223, {"arguments_unreadable", "arguments", true}},
    {2224, {"hotkey_unreadable", "hotkey", true}},
    {2225, {"show_command_unreadable", "show_command", true}},
    {2226, {"icon_not_found", "icon_location", true}},
    {2227, {"icon_unreadable", "icon_location", true}},
    {2228, {"out_of_memory", nullptr, true}},
    {2229, {"load_failed", nullptr, true}},
    {2231, {"made_tracking", "tracking", true}},
    {2232, {"made_non_tracking", "tracking", true}},
    {2234, {"arguments_found", "arguments", true}},
    {2235, {"arguments_changed", "arguments", true}},
    {2236, {"working_dir_changed", "working_dir", true}},
    {2237, {"working_dir_found", "working_dir", true}},
    {2238, {"icon_location_found", "icon_location", true}},
    {2239, {"icon_location_changed", "icon_location", true}},
    {2250, {"not_saved", nullptr, true}},
    {2251, {"not_saved_outside_folders", nullptr, true}},
    {2252, {"not_a_shell_link", nullptr, true}},
    {3242, {"new_working_dir_not_found", "working_dir", true}},
    {3243, {"new_icon_location_not_found", "icon_location", true}},
    {3247, {"already_tracking", "tracking", false}},
    {3248, {"already_non_tracking", "tracking", false}},
    {kNoteFileError, {"file_unreadable", nullptr, true}},
    {kNoteNotWritten, {"not_saved", nullptr, true}},
};

// The system's reason stands in a line of its own where a file could not be loaded.
constexpr CFindingKind kNotRegularFile{"not_a_regular_file", nullptr, true};
// The kind for a missing note and for any id that no row of kKinds holds.
constexpr CFindingKind kOther{"other", nullptr, true};

} // namespace

CFindingKind FindingKindOf(const CFindingNote* note, bool isUrl)
{
    if (!note)
        return kOther;
    // A note with the system's text is never looked up in the table: its HRESULT alone chooses
    // between not_a_regular_file and load_failed.
    if (note->m_nId == kNoteSystemText)
        return note->m_hr == HR_CANT_ACCESS_FILE ? kNotRegularFile : CFindingKind{"load_failed", nullptr, true};
    // Linear search in table order; the first row with the note's id gives the kind.
    for (const CKindRow& row : kKinds) {
        if (row.m_nId != note->m_nId)
            continue;
        // The row is copied, so the field can be renamed without touching the constant table.
        CFindingKind kind = row.m_kind;
        // For example, target_not_found on a .url file keeps its name but gets the field "url";
        // the working_dir or icon_location rows stay as they are.
        if (isUrl && kind.m_pszField && std::strcmp(kind.m_pszField, "target") == 0)
            kind.m_pszField = "url";
        return kind;
    }
    return kOther;
}

std::vector<std::string> AllFindingKindNames()
{
    std::vector<std::string> names;
    // Keeps each name once in first-seen order: "not_saved" stands in two rows (2250 and
    // kNoteNotWritten) and is listed once.
    auto add = [&](const char* name) {
        for (const std::string& n : names)
            if (n == name)
                return;
        names.emplace_back(name);
    };
    for (const CKindRow& row : kKinds)
        add(row.m_kind.m_pszName);
    // The two kinds outside the table come last, after every table name.
    add(kNotRegularFile.m_pszName);
    add(kOther.m_pszName);
    return names;
}

const char* UnsearchedReasonName(HRESULT reason)
{
    switch (reason) {
    // A missing file and a missing path both give path_not_found; any HRESULT not listed here
    // gives "other".
    case HR_FILE_NOT_FOUND:
    case HR_PATH_NOT_FOUND: return "path_not_found";
    case HR_INVALID_DRIVE: return "drive_not_found";
    case HR_BAD_NETPATH: return "network_path_not_found";
    case E_ACCESSDENIED: return "access_denied";
    case HR_FILENAME_TOO_LONG: return "name_too_long";
    default: return "other";
    }
}
