#pragma once
// The English machine names of the JSON lines: what a result line is about (its
// kind and the field it concerns) and why a folder could not be searched.  They never
// depend on the language of the message catalog, so scripts may match on them.
#include <string>
#include <vector>

#include "platform/hresult.h"

struct CFindingNote;

struct CFindingKind {
    const char* m_pszName;   // "target_not_found"
    const char* m_pszField;  // "target"; null when the line is about the file as a whole
    bool m_bProblem;         // false for the lines "show all" adds for files without findings
};

// The kind of a result line from its note (null: a line nobody noted, "other").
// An Internet shortcut's target is its URL: the field is then "url".
CFindingKind FindingKindOf(const CFindingNote* note, bool isUrl);

// Every kind name FindingKindOf can give, for the schema's list.
std::vector<std::string> AllFindingKindNames();

// Why a folder could not be searched: "path_not_found", "access_denied", ...
const char* UnsearchedReasonName(HRESULT reason);
