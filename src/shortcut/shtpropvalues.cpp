/*
 * Moves a shortcut's fields into the dialog's box values and back again. ValuesFromShortcut fills
 * a CShtPropValues, expanding %NAME% references in four path fields while CShownField keeps each
 * stored text beside it. ApplyShtPropValues copies the edited values into the shortcut, marking it
 * dirty only where a field differs, then saves it. ProposeLocation fills blanks for a new shortcut
 * and picks a free file name. ComposeHotkey packs the modifier boxes and the key item back into
 * one 16-bit hot key, and SaveFailureReason probes the host file system to explain a failed save.
 */
#include "shortcut/shtpropvalues.h"

#include <sys/stat.h>

#include <cstdlib>
#include <unistd.h>

#include "journal/runjournal.h"
#include "platform/environment.h"
#include "platform/icons.h"
#include "platform/pathexists.h"
#include "platform/shellfolders.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "shortcut/hotkeylist.h"
#include "shortcut/shortcut.h"

namespace {

// The text the box shows; `field` keeps the stored text beside it.
std::wstring Shown(const std::wstring& stored, CShtPropValues::CShownField& field)
{
    // Both texts are recorded so that AsSaved can later return `stored` when the box still holds
    // exactly `shown`; only `shown` is expanded, so the %NAME% form survives for that case.
    field.stored = stored;
    field.shown = stored;
    ExpandEnvironmentRefs(field.shown);
    return field.shown;
}

template <typename T>
void CopyField(T& field, const T& value, int& dirty)
{
    // The field is assigned only on a real difference, and case counts because std::wstring
    // compares exactly. Dirty is set to 1 then and is never reset here, so a shortcut that is
    // already dirty stays dirty.
    if (field != value) {
        field = value;
        dirty = 1;
    }
}

} // namespace

bool IsUrlText(const std::wstring& target)
{
    const std::wstring lower = LowerCase(target);
    return lower.find(L"http://") != std::wstring::npos || lower.find(L"ftp://") != std::wstring::npos ||
           lower.find(L"www") != std::wstring::npos;
}

CShtPropValues ValuesFromShortcut(const CShortcut& shortcut)
{
    CShtPropValues values;
    values.location = Shown(shortcut.m_strFile, values.shownLocation);
    values.target = Shown(shortcut.m_strTarget, values.shownTarget);
    values.workDir = Shown(shortcut.m_strWorkDir, values.shownWorkDir);
    values.iconLocation = Shown(shortcut.m_strIconLocation, values.shownIcon);
    values.description = shortcut.m_strDescription;
    values.arguments = shortcut.m_strArguments;
    values.iconIndex = shortcut.m_nIconIndex;
    // Show commands 1, 2 and 3 map to "Run:" items 0, 1 and 2. Any other value, such as 7, gives
    // showIndex -1 and is kept in unlistedShowCmd, so ApplyShtPropValues can write it back
    // unchanged.
    if (shortcut.m_nShowCmd >= 1 && shortcut.m_nShowCmd <= 3) {
        values.showIndex = shortcut.m_nShowCmd - 1;
    } else {
        values.showIndex = -1;
        values.unlistedShowCmd = shortcut.m_nShowCmd;
    }
    // The high byte holds the modifier flags and the low byte holds the key code. For example,
    // 0x0341 splits into modifiers 0x03 and code 0x41.
    const int modifiers = shortcut.m_wHotkey >> 8;
    const int code = shortcut.m_wHotkey & 0xFF;
    values.alt = (modifiers & HOTKEYF_ALT_) != 0;
    values.control = (modifiers & HOTKEYF_CONTROL_) != 0;
    values.shift = (modifiers & HOTKEYF_SHIFT_) != 0;
    values.keyIndex = HotkeyCodeItem(code);
    // When HotkeyCodeItem gives item 0 for a nonzero code, the list has no entry for that key. The
    // whole hot-key word is kept so ComposeHotkey can return it untouched.
    if (code != 0 && values.keyIndex == 0)
        values.unlistedHotkey = shortcut.m_wHotkey;
    return values;
}

std::uint16_t ComposeHotkey(const CShtPropValues& values)
{
    const int code = HotkeyItemCode(values.keyIndex);
    // For code 0, item 0 returns the kept unlisted hot key, which is 0 when none was kept; any
    // other item that maps to code 0 gives no hot key. In both cases the modifier boxes are
    // ignored.
    if (code == 0)
        return values.keyIndex == 0 ? values.unlistedHotkey : 0;
    int modifiers = 0;
    if (values.alt)
        modifiers |= HOTKEYF_ALT_;
    if (values.control)
        modifiers |= HOTKEYF_CONTROL_;
    if (values.shift)
        modifiers |= HOTKEYF_SHIFT_;
    // This is the inverse of the split in ValuesFromShortcut: modifiers go in the high byte and
    // the key code in the low byte.
    return static_cast<std::uint16_t>((modifiers << 8) | code);
}

std::vector<std::wstring> ProposeLocation(CShtPropValues& values, const std::wstring& prefix)
{
    const std::wstring& target = values.target;
    // These blanks are filled even when a location already exists, so an existing shortcut with an
    // empty icon or start folder also gets them from the target.
    if (values.iconLocation.empty())
        values.iconLocation = target;
    if (values.workDir.empty())
        values.workDir = winpath::DirectoryOf(target);
    std::vector<std::wstring> proposals;
    // A location that is already present is kept: no proposals are returned and nothing below
    // runs.
    if (!values.location.empty())
        return proposals;

    std::wstring name;
    std::wstring extension = L".lnk";
    // A URL target takes the text after the last "/" and the ".url" extension. A file target takes
    // the text after the last backslash, and a target without a backslash contributes an empty
    // name.
    if (IsUrlText(target)) {
        extension = L".url";
        const std::size_t slash = target.rfind(L'/');
        name = slash == std::wstring::npos ? target : target.substr(slash + 1);
    } else {
        const std::size_t slash = target.rfind(L'\\');
        name = slash == std::wstring::npos ? std::wstring() : target.substr(slash + 1);
    }

    static const ESpecialFolder kFolders[] = {ESpecialFolder::Desktop, ESpecialFolder::Documents,
                                              ESpecialFolder::StartMenu, ESpecialFolder::CommonPrograms,
                                              ESpecialFolder::CommonStartMenu};
    std::wstring desktop;
    // Folders that GetSpecialFolder cannot resolve are skipped. Each other folder yields one
    // proposal, and only the desktop's proposal becomes the location.
    for (ESpecialFolder folder : kFolders) {
        std::wstring path;
        if (!GetSpecialFolder(folder, path))
            continue;
        path = winpath::AddBackslash(path);
        proposals.push_back(path + prefix + name + extension);
        if (folder == ESpecialFolder::Desktop) {
            desktop = path;
            values.location = proposals.back();
        }
    }
    // A user without a desktop folder still gets a place to put the shortcut: the home
    // folder, in its Windows form.
    if (proposals.empty()) {
        // Only an absolute host path is used; it is mapped into the Windows namespace and
        // canonicalized. If that fails, there is no proposal and the location stays empty.
        const char* home = std::getenv("HOME");
        std::wstring folder;
        if (home && *home == '/' &&
            CPathNamespace::Get().Canonicalize(CPathNamespace::Get().FromHost(home), folder)) {
            desktop = winpath::AddBackslash(folder);
            proposals.push_back(desktop + prefix + name + extension);
            values.location = proposals.back();
        }
    }
    // While the chosen file exists, the name is rebuilt in the same folder with a counter:
    // "Shortcut to a.lnk" becomes "Shortcut to (2) a.lnk", then "(3)". Each attempt starts from
    // the bare name, so numbers do not accumulate.
    for (int number = 2; !values.location.empty() && PathExists(values.location, true); ++number)
        values.location = desktop + prefix + L"(" + std::to_wstring(number) + L") " + name + extension;
    return proposals;
}

void SplitForFileDialog(const std::wstring& text, std::wstring& folder, std::wstring& name)
{
    const std::size_t slash = text.rfind(L'\\');
    if (slash == std::wstring::npos) {
        folder.clear();
        name = text.find(L'/') == std::wstring::npos ? text : std::wstring();
        return;
    }
    // The folder keeps its trailing backslash: "C:\a\b.lnk" splits into "C:\a\" and "b.lnk".
    folder = text.substr(0, slash + 1);
    name = text.substr(slash + 1);
}

std::unique_ptr<CShortcut> NewShortcutFor(const std::wstring& target)
{
    if (IsUrlText(target))
        return std::make_unique<CInternetShortcut>();
    return std::make_unique<CShortcut>();
}

EShtPropSave ApplyShtPropValues(CShtPropValues& values, CShortcut& shortcut)
{
    // The old path is captured before m_strFile is overwritten. It drives both the m_strSource
    // record and the deletion after a successful save.
    const std::wstring remembered = shortcut.m_strFile;
    int& dirty = shortcut.m_bDirty;
    CopyField(shortcut.m_strFile, values.shownLocation.AsSaved(values.location), dirty);
    CopyField(shortcut.m_strTarget, values.shownTarget.AsSaved(values.target), dirty);
    CopyField(shortcut.m_strWorkDir, values.shownWorkDir.AsSaved(values.workDir), dirty);

    // An icon location of "*" always counts as chosen. Without iconChosen, the shortcut's icon
    // location and index are left exactly as they were.
    if (values.iconLocation == L"*") {
        values.iconChosen = true;
    } else if (PathExists(values.iconLocation, false)) {
        // An index past the file's icons names none: the first one is taken.  An icon
        // file this machine does not have is left as the shortcut names it.
        const int count = CountIcons(values.iconLocation);
        // Casting both sides to unsigned makes a negative index compare as a huge value, so it is
        // reset to 0 too; a negative count is treated as 0.
        if (static_cast<unsigned>(values.iconIndex) > static_cast<unsigned>(count < 0 ? 0 : count)) {
            values.iconIndex = 0;
            values.iconChosen = true;
        }
    }
    if (values.iconChosen) {
        CopyField(shortcut.m_strIconLocation, values.shownIcon.AsSaved(values.iconLocation), dirty);
        CopyField(shortcut.m_nIconIndex, values.iconIndex, dirty);
    }

    CopyField(shortcut.m_strDescription, values.description, dirty);
    // A listed item i saves show command i+1. With no item, a kept unlisted command goes back, and
    // otherwise 1 is saved.
    const int showCmd = values.showIndex >= 0 ? values.showIndex + 1
                                              : (values.unlistedShowCmd != 0 ? values.unlistedShowCmd : 1);
    CopyField(shortcut.m_nShowCmd, showCmd, dirty);
    CopyField(shortcut.m_strArguments, values.arguments, dirty);
    const std::uint16_t hotkey = ComposeHotkey(values);
    CopyField(shortcut.m_wHotkey, hotkey, dirty);

    // The source is recorded only when a previous path existed and the path has changed; a failed
    // save clears it again.
    if (!remembered.empty() && remembered != shortcut.m_strFile)
        shortcut.m_strSource = remembered;
    // A save and a move are one run: an undo puts the shortcut back where it was.
    const CJournalledRun journal("Properties: " + WideToUtf8(shortcut.m_strFile));
    // Save runs while the journal object is alive. On failure, the old file is not deleted.
    if (!shortcut.Save()) {
        shortcut.m_strSource.clear();
        return EShtPropSave::SaveFailed;
    }
    // A change of case only is the same file: it was written in place.
    if (!remembered.empty() && !EqualsNoCase(remembered, shortcut.m_strFile))
        DeleteWinFile(remembered);
    return EShtPropSave::Saved;
}

std::wstring SaveFailureReason(const std::wstring& location)
{
    if (location.empty())
        return L"No location was given.";
    // The folder is the text before the last backslash. A location without a backslash has no
    // folder and is reported as a missing folder under its full text.
    const std::size_t slash = location.rfind(L'\\');
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : location.substr(0, slash);
    const CPathNamespace& paths = CPathNamespace::Get();
    std::string hostFolder, hostFile;
    struct stat info {};
    // The folder is resolved with a trailing backslash to a host path and must be an existing
    // directory. hostFolder is reused for the write check at the end.
    if (folder.empty() || !paths.Resolve(folder + L"\\", hostFolder) || ::stat(hostFolder.c_str(), &info) != 0 ||
        !S_ISDIR(info.st_mode))
        return L"The folder " + (folder.empty() ? location : folder) + L" does not exist.";
    // An existing entry at the location is examined in this order: not a regular file, then not
    // writable. Otherwise it is a writable file that still did not take the save.
    if (paths.Resolve(location, hostFile) && ::stat(hostFile.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return L"Something that is not a file is in its place.";
        if (::access(hostFile.c_str(), W_OK) != 0)
            return L"The file is read-only or not writable for this user.";
        return L"Another file that is not a shortcut has this name.";
    }
    // This is reached when nothing exists at the location: the folder's write permission is
    // checked, and if that passes the generic message is returned.
    if (::access(hostFolder.c_str(), W_OK) != 0)
        return L"The folder " + folder + L" is not writable for this user.";
    return L"The file could not be written.";
}
