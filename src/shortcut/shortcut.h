#pragma once
// One shell link file under work: its path, the seven properties of the link, the
// icons shown for it and the per-run settings the processing run copies into it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/hresult.h"
#include "platform/icons.h"
#include "results/markup.h"
#include "shortcut/confirmstate.h"
#include "shortcut/processflags.h"

class CFindingNotes;
class CShellLink;

class CShortcut {
public:
    // An empty object (prompt flag 1, field mask 15).
    CShortcut();
    // An object for `path`; with bLoad the file is loaded (callers test whether the
    // target came out non-empty).
    CShortcut(const std::wstring& path, bool bLoad);
    virtual ~CShortcut();
    CShortcut(const CShortcut&) = delete;
    CShortcut& operator=(const CShortcut&) = delete;

    // Checks (PF_CHECK) or searches and replaces (PF_FIND) in the file at `path`;
    // `result` receives the result text (lines each begun by "\n"; empty = nothing
    // to report).  `confirmer` answers replace confirmations (may be null when
    // prompting is off).
    virtual void Process(const std::wstring& path, unsigned flags, std::wstring& result,
                         IReplaceConfirmer* confirmer, const std::vector<std::wstring>* findList,
                         const std::vector<std::wstring>* replaceList);
    // Writes the file when the dirty flag is set; false when it could not (m_hrSave
    // says why), true when it did or had nothing to write.
    virtual bool Save();
    virtual bool Load();

    // Reads the icon location and index and extracts the icons.
    bool ReadIcon();
    // Resolves the link in `path` and writes the found target; appends
    // "\nChanged target: " + target to `result`.  True when the last call succeeded.
    bool Resolve(const std::wstring& path, std::wstring& result);

    // Clears every field (and the per-shortcut confirmation flags).
    void Clear();
    // Whether `path` lies under an entry of the ignore list.
    bool IsIgnored(const std::wstring& path) const;

    int m_bPrompt = 1;          // copy of "Prompt on replace"
    int m_nSearchFields = 15;   // copy of "Search fields"
    int m_bDirty = 0;
    std::wstring m_strFile;
    // The file Save starts from when the shortcut moves to a new m_strFile, so that
    // the moved file keeps everything the old one held; empty: m_strFile itself.
    std::wstring m_strSource;
    std::wstring m_strTarget;
    std::wstring m_strWorkDir;
    std::wstring m_strDescription;
    std::wstring m_strIconLocation;
    std::wstring m_strArguments;
    int m_nIconIndex = 0;
    CIconHandle m_hLargeIcon;
    CIconHandle m_hSmallIcon;
    std::uint16_t m_wHotkey = 0;
    int m_nShowCmd = 1;
    std::vector<std::wstring> m_ignoreList;  // upper-cased entries
    // Process made a change it could not write (the result text says why).
    int m_bNotSaved = 0;
    // Why the last Save wrote nothing it should have (S_OK: it did, or had nothing to).
    HRESULT m_hrSave = S_OK;
    // Process wrote a change (in a dry run: would have written it).
    int m_bChanged = 0;
    // Replacements Process did not make because the new path does not exist.
    int m_nMissingNew = 0;
    // When set, Process notes what each of its result lines is about.
    CFindingNotes* m_pNotes = nullptr;

protected:
    // The open link while Load, Process or ReadIcon work on it.
    std::unique_ptr<CShellLink> m_pLink;

    // Part of Process: the check and the find/replace pass on the opened link.
    void Check(std::wstring& result, HRESULT targetStatus);
    // The icon line of the check (after another line): the location ReadIcon would
    // leave, tested for existence, without loading the images where they cannot
    // change the answer.
    void CheckIcon(std::wstring& result);
    // The icons of m_strIconLocation / m_nIconIndex; when it holds none, the small icon
    // of the target itself, which then becomes the location shown.
    void ExtractShownIcons();
    void FindReplace(const std::wstring& path, unsigned flags, std::wstring& result,
                     IReplaceConfirmer* confirmer, const std::vector<std::wstring>& findList,
                     const std::vector<std::wstring>& replaceList);
};

// The result line for a change that could not be written (status `hr` of the save).
std::wstring SaveFailureLine(HRESULT hr);

// Internet shortcut (.url): the target field holds the URL.
class CInternetShortcut : public CShortcut {
public:
    CInternetShortcut();
    CInternetShortcut(const std::wstring& path, bool bLoad);
    // Returns through the base's void; the matched pair index is kept in m_nMatchedPair.
    void Process(const std::wstring& path, unsigned flags, std::wstring& result,
                 IReplaceConfirmer* confirmer, const std::vector<std::wstring>* findList,
                 const std::vector<std::wstring>* replaceList) override;
    bool Save() override;
    bool Load() override;
    int m_nMatchedPair = -1;
};
