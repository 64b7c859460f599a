#include "enum/filelist.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cwchar>

#include "app/langmodule_text.h"
#include "app/messagepump.h"
#include "app/messageids.h"
#include "app/messages.h"
#include "app/pathnormalizer.h"
#include "enum/filesort.h"
#include "enum/startpaths.h"
#include "platform/findfile.h"
#include "platform/profile.h"
#include "platform/savetemp.h"
#include "platform/writefence.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"

namespace {

bool IsAbsoluteWindowsPath(const std::wstring& p)
{
    const auto sep = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    if (p.size() >= 3 && p[1] == L':' && sep(p[2]))
        return true;
    return p.size() >= 2 && p[0] == L'\\' && p[1] == L'\\';
}

// The walk's form of a start path.  Absolute Windows paths stay exactly as written; a
// path typed in host form ("/home/ann/Links") or relative to the current directory is
// made absolute first, since the listing has no current directory of its own.
std::wstring WalkRoot(const std::wstring& start)
{
    // "C:" is listed as "C:\*", the drive's root, like any path the walk completes
    // with a backslash.
    if (IsAbsoluteWindowsPath(start) || (start.size() == 2 && start[1] == L':'))
        return start;
    // An empty text is completed to "\", the root of the current drive.
    std::wstring full = MakeFullPath(start.empty() ? std::wstring(L"\\") : start);
    if (start.empty() || start.back() == L'\\' || start.back() == L'/')
        full = winpath::AddBackslash(full);
    return full;
}

std::wstring DirectoryForm(std::wstring path)
{
    for (auto& c : path)
        if (c == L'/')
            c = L'\\';
    if (path.empty() || path.back() != L'\\')
        path.push_back(L'\\');
    return path;
}

} // namespace

CFileList::CFileList() : m_pGuard(std::make_unique<CWalkGuard>()) {}

CFileList::~CFileList()
{
    m_rules.clear();
    m_records.clear();
    m_names.Free();
}

int CFileList::Build(const std::wstring& pathText, const std::wstring& maskText, int bSubdirs,
                     TextWnd textWnd)
{
    m_names.Free();
    m_records.clear();
    m_listedRegular.clear();
    m_nNext = 0;
    m_nFiles = 0;
    m_walkRoots.clear();
    m_bOutOfMemory = false;
    m_unsearched.clear();
    m_removedTemps.clear();
    m_notes.clear();
    m_pTextWnd = std::move(textWnd);
    m_textTime.reset();
    m_strCountFormat = m_pTextWnd ? LoadMessage(msg::kFoundFilesInDirs) : std::wstring();

    std::vector<std::wstring> starts = SplitStartPaths(pathText);
    if (starts.empty())
        starts.push_back(pathText);

    for (const auto& start : starts) {
        if (StopRequested() || m_bOutOfMemory)
            break;
        m_strRoot = WalkRoot(start);
        m_walkRoots.push_back(m_strRoot);
        m_nRootSkip = RootSkip(m_strRoot);
        ParseMaskText(maskText, true, m_rules);
        m_nDirs = 1;
        m_nDepth = -1;
        m_nMaxDepth = Profile().GetInt(L"Settings", L"Directory Depth", 0);
        if (m_nMaxDepth < 0) {
            // No depth at all is no limit a user means: every level is searched, and
            // the run says that the setting was not taken.
            if (bSubdirs && m_notes.empty())
                m_notes.push_back(TrFormat("The setting \"Directory Depth\" (%1) is not a depth: 0 searches every "
                                           "level, a positive number that many; every level was searched.",
                                           std::to_wstring(m_nMaxDepth)));
            m_nMaxDepth = 0;
        }
        // Each start path is walked on its own: a folder listed twice in the path text
        // is walked twice, as written; only loops within one walk are cut.
        m_pGuard->Reset();
        const std::wstring dir = DirectoryForm(m_strRoot);
        if (m_pGuard->Enter(dir))
            WalkDirectory(dir, bSubdirs);
        else  // a start path on a pseudo file system is not searched either
            NoteUnsearched(dir, true, E_ACCESSDENIED);
        m_strRoot.clear();
    }

    m_names.Rewind();
    if (m_nSortKey != SORT_NONE)
        Sort();
    m_pTextWnd = nullptr;
    return m_nFiles;
}

void CFileList::WalkDirectory(const std::wstring& path, int bSubdirs)
{
    ++m_nDepth;
    const std::wstring dir = DirectoryForm(path);
    std::vector<std::wstring> subdirs;

    CFindFile finder;
    // Without a sort only names and kinds are needed, which the listing gives for free.
    finder.SetBasicInfo(m_nSortKey == SORT_NONE);
    CFindData entry;
    bool more = finder.First(dir + L"*", entry);
    // Only an empty drive or share root lists nothing at all.
    if (!more)
        NoteUnsearched(dir, m_nDepth == 0);
    for (; more; more = finder.Next(entry)) {
        PumpMessages();
        if (StopRequested())
            break;
        // A name holding a backslash cannot be written as a Windows path: any path
        // made from it would name some other file.  It is passed over, and said so.
        if (entry.name.find(L'\\') != std::wstring::npos) {
            const bool folder = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY_) != 0;
            std::wstring matchName = entry.name;
            if (matchName.find(L'.') == std::wstring::npos)
                matchName.push_back(L'.');
            // Only what the run would have taken: a file the masks accept, a folder it
            // would have entered.
            if (folder ? bSubdirs != 0 : IsFileAccepted(m_rules, dir, matchName, m_nRootSkip))
                m_notes.push_back(TrFormat("Not searched: \"%1\" in %2 (a name holding a backslash cannot be part "
                                           "of a Windows path)",
                                           entry.name, dir));
            continue;
        }
        if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY_) {
            if (bSubdirs && entry.name != L"." && entry.name != L".." &&
                (m_nMaxDepth == 0 || m_nDepth < m_nMaxDepth))
                subdirs.push_back(dir + entry.name + L'\\');
            continue;
        }
        const std::wstring_view name = entry.name;
        // A save's temporary file is never a shortcut of the run, whatever the masks
        // say; one that a killed run left behind is cleared away by a run that writes.
        if (SaveTempKind(name) != ESaveTemp::None) {
            if (m_bClearStaleTemps)
                RemoveStaleTemp(dir, entry.name);
            continue;
        }
        std::wstring dotted;
        std::wstring_view matchName = name;
        if (name.find(L'.') == std::wstring_view::npos) {
            // "readme." matches a file readme, "*." every file without an extension.
            dotted.assign(name).push_back(L'.');
            matchName = dotted;
        }
        if (!IsFileAccepted(m_rules, dir, matchName, m_nRootSkip))
            continue;
        const std::int64_t offset = m_names.m_nLength;
        if (!m_names.Add(dir, name)) {
            m_bOutOfMemory = true;
            break;
        }
        m_nFiles = m_names.m_nFiles;
        AddKind(entry.attributes);
        if (m_nSortKey != SORT_NONE) {
            CMiniFileData record;
            record.m_dwAttributes = entry.attributes;
            record.m_ftLastWrite = entry.lastWrite;
            record.m_nSize = entry.size;
            record.m_pNames = &m_names;
            record.m_nOffset = offset;
            m_records.push_back(record);
        }
        if (m_pTextWnd) {
            const auto now = m_textInterval.count() > 0 ? std::chrono::steady_clock::now()
                                                        : std::chrono::steady_clock::time_point();
            if (m_textInterval.count() == 0 || !m_textTime || now - *m_textTime >= m_textInterval) {
                m_textTime = now;
                m_pTextWnd(FormatMessageText(m_strCountFormat, m_nFiles, m_nDirs));
            }
        }
    }
    finder.Close();

    if (bSubdirs) {
        for (const auto& sub : subdirs) {
            if (StopRequested() || m_bOutOfMemory)
                break;
            // Folders on pseudo file systems and folders already entered (a directory
            // symlink loop) are not walked, so every walk ends.
            if (!m_pGuard->Enter(sub)) {
                NoteUnsearched(sub, false);  // a loop or a pseudo file system is no failure
                continue;
            }
            ++m_nDirs;
            WalkDirectory(sub, bSubdirs);
        }
    }
    --m_nDepth;
}

void CFileList::RemoveStaleTemp(const std::wstring& dir, const std::wstring& name)
{
    // Only beneath the start path being walked, reached from it through no symbolic
    // link.
    std::string host, root;
    CPathNamespace& ns = CPathNamespace::Get();
    if (!ns.Resolve(dir + name, host) || !ns.Resolve(m_strRoot, root))
        return;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    char* real = realpath(root.c_str(), nullptr);
    if (!real)
        return;
    const std::string realRoot = real;
    std::free(real);
    if (host.size() <= root.size() || host.compare(0, root.size(), root) != 0 || (root != "/" && host[root.size()] != '/'))
        return;
    const std::string below = root == "/" ? host : host.substr(root.size());
    const CWriteFence fence({realRoot}, CWriteFence::EMode::Exact);
    CFencedFolder folder;
    if (SUCCEEDED(CWriteFence::OpenFolder((realRoot == "/" ? "" : realRoot) + below, folder)) &&
        RemoveStaleSaveTemp(folder.Fd(), folder.Name())) {
        ns.InvalidateHostFolder(host.substr(0, host.rfind('/')));
        m_removedTemps.push_back(dir + name);
    }
}

bool CFileList::NoteUnsearched(const std::wstring& dir, bool bStartPath, HRESULT ifListable)
{
    HRESULT status = FolderListingStatus(dir);
    if (SUCCEEDED(status))
        status = ifListable;
    if (SUCCEEDED(status))
        return true;
    m_unsearched.push_back(CUnsearchedFolder{dir, status, bStartPath});
    return false;
}

void CFileList::AddKind(std::uint32_t attributes)
{
    m_listedRegular.push_back((attributes & (FILE_ATTRIBUTE_DIRECTORY_ | FILE_ATTRIBUTE_SYSTEM_ |
                                             FILE_ATTRIBUTE_REPARSE_POINT_)) == 0);
}

void CFileList::NextName(std::wstring& strName)
{
    bool listedRegular;
    NextName(strName, listedRegular);
}

void CFileList::NextName(std::wstring& strName, bool& bListedRegular)
{
    m_names.Next(strName);
    bListedRegular = !strName.empty() && m_nNext < m_listedRegular.size() && m_listedRegular[m_nNext];
    if (!strName.empty())
        ++m_nNext;
}

bool CFileList::Lists(const std::wstring& winPath) const
{
    CPathNamespace& ns = CPathNamespace::Get();
    std::string host;
    struct stat target;
    if (!ns.Resolve(winPath, host) || stat(host.c_str(), &target) != 0 || S_ISDIR(target.st_mode))
        return false;
    // Only paths that end in the same name (as given, or as the file system spells
    // the file) are looked at: a run may hold a million.
    const auto tail = [](std::wstring_view path) {
        const std::size_t cut = path.find_last_of(L"\\/");
        return cut == std::wstring_view::npos ? path : path.substr(cut + 1);
    };
    const std::wstring given(tail(winPath));
    const std::wstring onDisk = Utf8ToWide(host.substr(host.rfind('/') + 1));
    const std::int64_t end = std::max(m_names.m_nEnd, m_names.m_nLength);
    for (std::int64_t pos = 0; m_names.m_pBuffer && pos < end;) {
        const std::wstring_view path(m_names.PathAt(pos));
        pos += static_cast<std::int64_t>(path.size()) + 1;
        const std::wstring_view name = tail(path);
        if (!EqualsNoCase(std::wstring(name), given) && !EqualsNoCase(std::wstring(name), onDisk))
            continue;
        std::string listed;
        struct stat st;
        if (ns.Resolve(std::wstring(path), listed) && stat(listed.c_str(), &st) == 0 && st.st_dev == target.st_dev &&
            st.st_ino == target.st_ino)
            return true;
    }
    return false;
}

void CFileList::Sort()
{
    SortFileRecords(m_records, m_nSortKey, m_bAscending);
    CNameBuffer sorted;
    sorted.m_nMaxCapacity = m_names.m_nMaxCapacity;
    std::vector<std::int64_t> offsets;
    offsets.reserve(m_records.size());
    for (const auto& record : m_records) {
        offsets.push_back(sorted.m_nLength);
        if (!sorted.Add(m_names.PathAt(record.m_nOffset))) {
            // Keep the walk order rather than lose paths.
            m_bOutOfMemory = true;
            return;
        }
    }
    m_names.TakeFrom(sorted);
    m_names.Rewind();
    m_listedRegular.clear();
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        m_records[i].m_pNames = &m_names;
        m_records[i].m_nOffset = offsets[i];
        AddKind(m_records[i].m_dwAttributes);
    }
}
