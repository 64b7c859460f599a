#pragma once
// One include or exclude rule of a mask text ("*.lnk", "~*Copy*", "\Temp\*\*.lnk"),
// the parser that turns a ";"-separated mask text into rules, and the decision whether
// a file belongs to the list.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CMaskRule {
public:
    std::uint8_t m_bWithDir = 0;   // the rule text held a backslash
    std::uint8_t m_bAnyDepth = 0;  // the directory may lie at any depth under the start path
    std::uint8_t m_bSubdirs = 0;   // the directory pattern also covers everything below it
    std::uint8_t m_bInclude = 1;   // 1 include, 0 exclude
    std::wstring m_strName;        // file-name pattern
    std::wstring m_strDir;         // "\dir\" relative to the start path; empty: any directory

    // Splits a rule text into its directory part and name part and sets the three
    // directory flags (clearing them first).
    void SplitRuleText(const std::wstring& text, std::wstring& dirPart, std::wstring& namePart);

    // Does the rule match a file?  `dir` is the file's directory with its trailing
    // backslash, `name` the file name with "." appended when it has none, `rootSkip`
    // the number of leading characters of `dir` that belong to the start path.
    bool Matches(std::wstring_view dir, std::wstring_view name, std::size_t rootSkip) const;

    // "~" + m_strName, kept so that matching an exclude rule against "~name" needs no
    // allocation per file.
    std::wstring m_strTildeName;
};

using CMaskRules = std::vector<std::unique_ptr<CMaskRule>>;

// Parses a mask text into rules (replacing `rules`).  `withRoot` tells whether the rule
// texts may carry directory parts (true during a walk, where a start path is set).
void ParseMaskText(const std::wstring& mask, bool withRoot, CMaskRules& rules);

// The number of leading characters of a directory path that belong to the start path
// `root`, so that what follows begins with the backslash of the first level.
std::size_t RootSkip(const std::wstring& root);

// The last matching rule decides; a file no rule matches is excluded.
bool IsFileAccepted(const CMaskRules& rules, std::wstring_view dir, std::wstring_view name,
                    std::size_t rootSkip);
