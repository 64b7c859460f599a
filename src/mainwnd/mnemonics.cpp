/*
 * Finds the letter a label carries and decides which control an Alt+letter press reaches, and
 * which letters several controls share; both map a label to the control after it.
 */
#include "mainwnd/mnemonics.h"

#include <map>
#include <set>

#include "platform/wstrings.h"

wchar_t MnemonicOf(const std::wstring& label)
{
    // The loop stops before the last character, so a trailing "&" gives 0; in "Save && &Close" the
    // pair is passed over and 'C' is returned.
    for (std::size_t i = 0; i + 1 < label.size(); ++i) {
        if (label[i] != L'&')
            continue;
        if (label[i + 1] != L'&')
            return UpperChar(label[i + 1]);
        ++i;  // "&&" is an ampersand
    }
    return 0;
}

CMnemonicTarget FindMnemonicTarget(const std::vector<CMnemonicControl>& controls, int focus, wchar_t key)
{
    const int n = static_cast<int>(controls.size());
    key = UpperChar(key);
    // The control each match stands for: a label's is the next one that takes the focus.
    auto targetOf = [&](int i) {
        if (!controls[i].isLabel)
            return controls[i].canFocus ? i : -1;
        for (int j = i + 1; j < n; ++j) {
            if (controls[j].isLabel)
                continue;
            return controls[j].canFocus ? j : -1;
        }
        return -1;
    };
    std::vector<int> matches;
    for (int i = 0; i < n; ++i)
        if (key && controls[i].mnemonic == key && targetOf(i) >= 0)
            matches.push_back(i);
    CMnemonicTarget result;
    if (matches.empty())
        return result;
    // The search starts after the focus and wraps round.
    int chosen = matches.front();
    // With targets 1, 4 and 7 and the focus on 4, the first target above it, 7, wins; with the
    // focus on 7 none is above it, so the first match, 1, is taken.
    for (int i : matches)
        if (targetOf(i) > focus) {
            chosen = i;
            break;
        }
    result.index = targetOf(chosen);
    result.click = matches.size() == 1 && !controls[chosen].isLabel && controls[chosen].clickable;
    return result;
}

std::vector<std::vector<int>> FindMnemonicClashes(const std::vector<CMnemonicControl>& controls)
{
    const int n = static_cast<int>(controls.size());
    // The control a letter stands for: a label's is the next control that is no label.
    auto named = [&](int i) {
        if (!controls[i].isLabel)
            return i;
        for (int j = i + 1; j < n; ++j)
            if (!controls[j].isLabel)
                return j;
        return i;
    };
    std::map<wchar_t, std::vector<int>> owners;
    std::map<wchar_t, std::set<int>> targets;
    for (int i = 0; i < n; ++i) {
        if (!controls[i].mnemonic)
            continue;
        owners[controls[i].mnemonic].push_back(i);
        // A set of targets, not of carriers, decides a clash, so a label and the control it names
        // on one letter are not reported.
        targets[controls[i].mnemonic].insert(named(i));
    }
    std::vector<std::vector<int>> clashes;
    for (const auto& [letter, indices] : owners)
        if (targets[letter].size() > 1)
            clashes.push_back(indices);
    return clashes;
}
