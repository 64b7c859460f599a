#include "enum/maskrule.h"

#include "enum/wildcard.h"
#include "platform/wstrings.h"

void CMaskRule::SplitRuleText(const std::wstring& textIn, std::wstring& dirPart,
                              std::wstring& namePart)
{
    m_bWithDir = m_bAnyDepth = m_bSubdirs = 0;
    dirPart.clear();
    namePart.clear();
    std::wstring text = textIn;
    if (text.empty())
        return;
    if (text.find(L'\\') != std::wstring::npos && text[0] != L'\\')
        text.insert(text.begin(), L'\\');
    if (text[0] != L'\\') {
        namePart = text;
        return;
    }
    text.erase(0, 1);
    m_bWithDir = 1;
    if (text.empty()) {
        namePart = L"*.*";
        dirPart = L"\\";
        return;
    }
    if (text.back() != L'\\') {
        const std::size_t last = text.rfind(L'\\');
        if (last == std::wstring::npos) {
            namePart = text;
            dirPart = L"\\";
            return;
        }
        namePart = text.substr(last + 1);
        text.erase(last + 1);
    }
    if (text.size() >= 2 && text[0] == L'*' && text[1] == L'\\') {
        m_bAnyDepth = 1;
        text.erase(0, 2);
    }
    if (text.size() >= 3 && text.compare(text.size() - 3, 3, L"\\*\\") == 0) {
        m_bSubdirs = 1;
        text.erase(text.size() - 2);
    }
    if (!text.empty()) {
        if (text.front() != L'\\')
            text.insert(text.begin(), L'\\');
        if (text.back() != L'\\')
            text.push_back(L'\\');
        dirPart = text;
    }
    if (namePart.empty())
        namePart = L"*.*";
}

bool CMaskRule::Matches(std::wstring_view dir, std::wstring_view name, std::size_t rootSkip) const
{
    if (!MatchWildcard(m_strName, name)) {
        // An exclusion also covers the same name with a leading "~" (the usual name
        // of a backup copy), so excluding abc.lnk excludes ~abc.lnk as well.
        if (m_bInclude || name.empty() || name[0] != L'~' || !MatchWildcard(m_strTildeName, name))
            return false;
    }
    if (m_strDir.empty())
        return true;
    std::wstring_view rel = rootSkip < dir.size() ? dir.substr(rootSkip) : std::wstring_view(L"\\");
    if (MatchWildcard(m_strDir, rel))
        return true;
    if (!m_bAnyDepth)
        return false;
    // Try every tail that starts at a level boundary: \a\b\c\ -> \b\c\, \c\, \.
    rel.remove_prefix(1);
    for (;;) {
        const std::size_t bs = rel.find(L'\\');
        if (bs == std::wstring_view::npos)
            return false;
        rel.remove_prefix(bs);
        if (MatchWildcard(m_strDir, rel))
            return true;
        rel.remove_prefix(1);
    }
}

namespace {
bool EndsWithBackslash(const std::wstring& s) { return !s.empty() && s.back() == L'\\'; }
} // namespace

void ParseMaskText(const std::wstring& mask, bool withRoot, CMaskRules& rules)
{
    rules.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t semi = mask.find(L';', start);
        std::wstring item = mask.substr(start, semi == std::wstring::npos ? std::wstring::npos
                                                                           : semi - start);
        bool include = true;
        if (!item.empty() && item[0] == L'~') {
            item.erase(0, 1);
            include = false;
        }
        if (!item.empty()) {
            const bool hasDot = item.find(L'.') != std::wstring::npos;
            if (hasDot && item[0] == L'.') {
                item.insert(item.begin(), L'*');
            } else if (!hasDot && item.find(L'*') == std::wstring::npos &&
                       !EndsWithBackslash(TrimWhite(item))) {
                // A plain name means the file of that name without an extension.  A
                // directory-only rule ("\Temp\", no name part) is left alone: the
                // splitter then gives it the name "*.*", every file of that directory,
                // which is what the rules dialog means by a directory without a file
                // pattern (a name "." would match nothing at all).
                item.push_back(L'.');
            }
            auto rule = std::make_unique<CMaskRule>();
            rule->m_bInclude = include ? 1 : 0;
            item = TrimWhite(item);
            std::wstring dirPart;
            std::wstring namePart;
            if (withRoot)
                rule->SplitRuleText(item, dirPart, namePart);
            else
                namePart = item;
            rule->m_strName = namePart;
            rule->m_strTildeName = L"~" + namePart;
            if (!dirPart.empty() && rule->m_bWithDir) {
                rule->m_strDir = dirPart;
                if (rule->m_bSubdirs && dirPart.back() != L'*')
                    rule->m_strDir.push_back(L'*');
            }
            rules.push_back(std::move(rule));
        }
        if (semi == std::wstring::npos)
            break;
        start = semi + 1;
    }
}

std::size_t RootSkip(const std::wstring& root)
{
    // The walk writes "/" as "\", so a root written with a trailing "/" ends in a
    // separator just the same.
    if (!root.empty() && (root.back() == L'\\' || root.back() == L'/'))
        return root.size() - 1;
    return root.size();
}

bool IsFileAccepted(const CMaskRules& rules, std::wstring_view dir, std::wstring_view name,
                    std::size_t rootSkip)
{
    bool included = false;
    for (const auto& rule : rules) {
        // Only a rule that could change the state is worth testing.
        if ((rule->m_bInclude != 0) == included)
            continue;
        if (rule->Matches(dir, name, rootSkip))
            included = rule->m_bInclude != 0;
    }
    return included;
}
