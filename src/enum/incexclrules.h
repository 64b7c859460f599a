#pragma once
// The include/exclude dialog's editor without its window: the mask text as a list of
// rule lines, the edit fields of one rule, and the actions of the dialog's buttons.
// The dialog copies its controls into `m_fields` before an action and shows the
// fields, the lines and the selection afterwards.
#include <string>
#include <vector>

// The fields of one rule as the dialog shows them.
struct CIncExclFields {
    int m_nDirMode = -1;     // 0 "All", 1 "Use match", -1 neither chosen
    int m_nType = -1;        // 0 include, 1 exclude, -1 neither chosen
    int m_bAnyLevels = 0;    // the directory may lie at any depth under the start
    int m_bAlsoSubdirs = 0;  // the rule also covers the directory's subdirectories
    std::wstring m_strDirMatch;
    std::wstring m_strFiles;

    bool operator==(const CIncExclFields&) const = default;
};

// One rule line -> its fields ("~\*\Temp\*\*.tmp" -> exclude, use match, "\Temp\",
// both boxes, "*.tmp").  A line that is a single space counts as empty.
CIncExclFields RuleFieldsFromText(const std::wstring& line);

// The fields -> one rule line (empty when the fields give no rule).  A directory of
// one backslash clears both directory boxes in `fields`, as the dialog shows it.
std::wstring RuleTextFromFields(CIncExclFields& fields);

// The mask text cut at every ";" without trimming (a ";" at the very end adds no
// line), and the lines joined again (placeholder lines left out).
std::vector<std::wstring> SplitMaskLines(const std::wstring& mask);
std::wstring JoinMaskLines(const std::vector<std::wstring>& lines);

class CIncExclEditor {
public:
    // Fills the list from the mask text and loads the first line.
    explicit CIncExclEditor(const std::wstring& mask);

    // ---- the dialog's actions
    void Add();
    void Insert();
    void Apply();
    void Delete();
    void Up();
    void Down();
    // The user selected line `j` of the list.
    void SelectLine(int j);
    // OK: stores the fields and joins the list; the result is then Mask().
    void Ok();

    // A placeholder line stands for a new rule that is still empty.
    static const std::wstring kPlaceholder;

    CIncExclFields m_fields;
    const std::vector<std::wstring>& Lines() const { return m_lines; }
    int GetSel() const { return m_nSel; }
    int GetCurSel() const { return m_nCurSel; }
    const std::wstring& Mask() const { return m_strMasks; }

    // Which buttons are enabled for the current selection.
    bool CanDelete() const { return m_nSel >= 0; }
    bool CanApply() const { return m_nSel >= 0; }
    bool CanMoveUp() const { return m_nSel > 0; }
    bool CanMoveDown() const { return m_nSel >= 0 && m_nSel + 1 < static_cast<int>(m_lines.size()); }

private:
    void Load();
    // Writes the fields into the selected line; true when the line was removed because
    // the fields give no rule.
    bool Store();
    void Select(int index);

    std::wstring m_strMasks;
    std::vector<std::wstring> m_lines;
    int m_nSel = -1;     // the list's selection
    int m_nCurSel = -1;  // the line the fields belong to
};
