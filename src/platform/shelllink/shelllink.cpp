/*
 * Keeps one parsed link in memory and maps the link-object operations onto it. Load reads the
 * bytes, optionally keeping the file open as a lock, and parses them into m_file. Getters read
 * header fields, strings and extra blocks from m_file, and setters edit it in place. Each setter
 * records its status in a per-property slot through Remember, which also drops the memoized target
 * path. Save and SaveToBytes refuse to serialize while any slot holds a failure, and a lock from
 * an exclusive load is handed to the atomic write when saving back to the same path.
 */
#include "platform/shelllink/shelllink.h"

#include "platform/shelllink/linkblocks.h"
#include "platform/shelllink/linkfile.h"
#include "platform/shelllink/linktarget.h"
#include "platform/shelllink/linkansi.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"

namespace {

// Read buffers grown past this (256 KiB, 262144 bytes) are freed after a load instead of being
// kept for the next file.
constexpr std::size_t kKeptReadBuffer = 256u << 10;

// Compares the tail of s with suffix character by character, using UpperChar only when the raw
// characters differ; a string shorter than the suffix never matches.
bool EndsWithNoCase(const std::wstring& s, std::wstring_view suffix)
{
    if (s.size() < suffix.size())
        return false;
    const wchar_t* tail = s.data() + (s.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (tail[i] != suffix[i] && UpperChar(tail[i]) != UpperChar(suffix[i]))
            return false;
    return true;
}

}  // namespace

CShellLink::CShellLink() : m_file(std::make_unique<CLinkFile>(CLinkFile::NewLink())) {}

CShellLink::~CShellLink() = default;

void CShellLink::Clear()
{
    m_targetMemo.valid = false;
    // The lock goes before m_file is reset, so an emptied object holds no file open.
    ReleaseLock();
    m_file->Reset();
    m_path.clear();
    for (HRESULT& pending : m_hrPending)
        pending = S_OK;
}

// Only failures are kept: a success clears whatever failure the same setter left before, so
// retrying a setter with a storable value lets Save go ahead again.
HRESULT CShellLink::Remember(int slot, HRESULT hr)
{
    m_targetMemo.valid = false;  // every change of the target is remembered here
    m_hrPending[slot] = FAILED(hr) ? hr : S_OK;
    return hr;
}

// Gives the first failing slot in enum order (path, then working directory, description,
// arguments, icon), or S_OK when none failed.
HRESULT CShellLink::PendingFailure() const
{
    for (HRESULT hr : m_hrPending)
        if (FAILED(hr))
            return hr;
    return S_OK;
}

HRESULT CShellLink::Load(const std::wstring& path, std::uint32_t mode)
{
    m_targetMemo.valid = false;
    // m_bytes is reused from one load to the next, so a later link reads into the buffer an
    // earlier one already grew.
    std::vector<std::uint8_t>& data = m_bytes;
    ReleaseLock();
    m_path.clear();
    for (HRESULT& pending : m_hrPending)
        pending = S_OK;
    HRESULT hr = S_OK;
    // Plain read mode reads and lets go of the file; any other mode keeps the opened CWinFile in
    // m_lock, and drops it on any failure, so a failed load holds nothing.
    if (mode == STGM_READ_) {
        hr = ReadWholeFile(path, data, kMaxLinkFileSize);
    } else {
        m_lock = std::make_unique<CWinFile>();
        hr = OpenForUpdate(*m_lock, path, IsWritingLoad(mode));
        if (SUCCEEDED(hr))
            hr = m_lock->ReadAll(data, kMaxLinkFileSize);
        if (FAILED(hr))
            ReleaseLock();
    }
    if (hr == HR_INVALID_DATA)
        hr = HR_FILE_TOO_LARGE;  // the read stops at the most a link can be
    // A failed read leaves an empty link, just as a failed parse does.
    if (FAILED(hr)) {
        m_file->Reset();
        return hr;
    }
    hr = LoadFromBytes(data.data(), data.size());
    if (FAILED(hr))
        ReleaseLock();
    // Links are a few kilobytes: a buffer grown for some larger file is not kept.
    if (data.capacity() > kKeptReadBuffer)
        std::vector<std::uint8_t>().swap(data);
    // m_path is set only after a successful parse, so an empty-path Save after a failed load
    // returns E_INVALIDARG.
    if (SUCCEEDED(hr))
        m_path = path;
    return hr;
}

HRESULT CShellLink::LoadFromBytes(const std::uint8_t* data, std::size_t size)
{
    m_targetMemo.valid = false;
    HRESULT hr = m_file->Parse(data, size);
    if (FAILED(hr))
        m_file->Reset();
    // Pending failures belong to the content that was replaced, so they are cleared even when the
    // parse fails.
    for (HRESULT& pending : m_hrPending)
        pending = S_OK;
    return hr;
}

std::vector<std::uint8_t> CShellLink::SaveToBytes() const
{
    std::vector<std::uint8_t> out;
    // An empty vector stands for failure, whether from a pending setter failure or from
    // serialization.
    if (FAILED(PendingFailure()) || FAILED(m_file->Serialize(out)))
        out.clear();
    return out;
}

HRESULT CShellLink::Save(const std::wstring& path, bool remember)
{
    // An empty path saves back to the loaded file; with neither path, nothing is written.
    const std::wstring& where = path.empty() ? m_path : path;
    if (where.empty())
        return E_INVALIDARG;
    HRESULT hr = PendingFailure();
    if (FAILED(hr))
        return hr;
    std::vector<std::uint8_t> bytes;
    hr = m_file->Serialize(bytes);
    if (FAILED(hr))
        return hr;
    // Our own lock stands for the lock the write takes; it ends with the save.
    const bool ours = m_lock && EqualsNoCase(m_lock->Path(), where);
    hr = WriteFileAtomic(where, bytes, ours ? m_lock.get() : nullptr);
    // The lock is released whether the write succeeded or not; remember updates m_path only on
    // success, so a failed save-as keeps the old path.
    if (ours)
        ReleaseLock();
    if (SUCCEEDED(hr) && remember)
        m_path = where;
    return hr;
}

void CShellLink::ReleaseLock() { m_lock.reset(); }

const std::wstring& CShellLink::TargetPath(std::uint32_t flags) const
{
    // There is one memo entry: a call with different flags recomputes and replaces it, so
    // alternating flags recomputes every time, and the returned reference changes with the next
    // recompute.
    if (!m_targetMemo.valid || m_targetMemo.flags != flags) {
        m_targetMemo.path = LinkTargetPath(*m_file, flags);
        m_targetMemo.flags = flags;
        m_targetMemo.valid = true;
    }
    return m_targetMemo.path;
}

HRESULT CShellLink::GetPath(std::wstring& out, std::uint32_t flags) const
{
    out = TargetPath(flags);
    // A link to a shell object (Control Panel, a library) has no file-system path.
    return out.empty() ? S_FALSE : S_OK;
}

HRESULT CShellLink::GetWorkingDirectory(std::wstring& out) const
{
    out = m_file->strings[LS_WORKING_DIR].value;
    return S_OK;
}

HRESULT CShellLink::GetDescription(std::wstring& out) const
{
    out = m_file->strings[LS_NAME].value;
    return S_OK;
}

HRESULT CShellLink::GetArguments(std::wstring& out) const
{
    out = m_file->strings[LS_ARGUMENTS].value;
    return S_OK;
}

HRESULT CShellLink::GetIconLocation(std::wstring& out, int& index) const
{
    // The icon environment block holds the location as it was given, references
    // unexpanded; the string beside it is only its expansion on the machine that wrote
    // the link, so the block wins as it does on Windows.
    out.clear();
    // The block is read only when the header flag says it is there; a block that fails to read or
    // reads as empty falls back to the string.
    const CExtraBlock* block = m_file->Has(linkflags::HasExpIcon) ? m_file->FindBlock(linkblock::IconEnvironment) : nullptr;
    if (!(block && ReadStringBlock(*block, out) && !out.empty()))
        out = m_file->strings[LS_ICON_LOCATION].value;
    index = m_file->header.iconIndex;
    return S_OK;
}

HRESULT CShellLink::GetHotkey(std::uint16_t& hotkey) const
{
    hotkey = m_file->header.hotKey;
    return S_OK;
}

HRESULT CShellLink::GetShowCmd(int& showCmd) const
{
    // Only maximized and minimized mean something; every other value is a normal window.
    std::uint32_t v = m_file->header.showCommand;
    // For example, a stored 0 or 2 reads as 1, while the header keeps its own value.
    showCmd = (v == 3 || v == 7) ? static_cast<int>(v) : 1;
    return S_OK;
}

HRESULT CShellLink::SetPath(const std::wstring& target)
{
    // Setting back what the link already says keeps its every structure.
    CLinkTargets now = ReadLinkTargets(*m_file);
    // Matching either spelling GetPath returns, or the unexpanded environment target, leaves the
    // file untouched while still clearing an earlier SetPath failure.
    if (target == LinkTargetPath(*m_file, SLGP_UNCPRIORITY_) || target == LinkTargetPath(*m_file, 0) ||
        (!now.env.empty() && target == now.env))
        return Remember(kSetPath, S_OK);
    // m_path, used for the relative path, is empty until a load succeeds or a save remembers a
    // path.
    return Remember(kSetPath, RewriteLinkTarget(*m_file, target, m_path));
}

HRESULT CShellLink::SetText(int which, int slot, const std::wstring& value)
{
    // The length is checked for the encoding the string would be written in: Unicode when the file
    // already is, or when LinkFitsAnsi rejects the value.
    const bool unicode = m_file->Has(linkflags::IsUnicode) || !LinkFitsAnsi(value);
    HRESULT hr = CheckStringLength(value, unicode);
    if (FAILED(hr))
        return Remember(slot, hr);
    m_file->SetString(static_cast<ELinkString>(which), value);
    return Remember(slot, S_OK);
}

HRESULT CShellLink::SetWorkingDirectory(const std::wstring& dir)
{
    return SetText(LS_WORKING_DIR, kSetWorkDir, dir);
}

HRESULT CShellLink::SetDescription(const std::wstring& text)
{
    return SetText(LS_NAME, kSetDescription, text);
}

HRESULT CShellLink::SetArguments(const std::wstring& args)
{
    return SetText(LS_ARGUMENTS, kSetArguments, args);
}

HRESULT CShellLink::SetIconLocation(const std::wstring& path, int index)
{
    std::wstring oldPath;
    int oldIndex = 0;
    // The comparison uses the effective location, block first, so setting back what
    // GetIconLocation returned changes only the index.
    GetIconLocation(oldPath, oldIndex);
    if (path != oldPath) {
        HRESULT hr = SetText(LS_ICON_LOCATION, kSetIcon, path);
        // SetText has already recorded this failure in the kSetIcon slot.
        if (FAILED(hr))
            return hr;
        // The icon environment block wins over the string on Windows: keep it in step
        // with the new location, or drop it.
        std::vector<std::uint8_t> block;
        // A location holding % that BuildStringBlock cannot store loses its block and keeps only
        // the string.
        if (path.find(L'%') != std::wstring::npos && BuildStringBlock(linkblock::IconEnvironment, path, block)) {
            m_file->PutBlock(linkblock::IconEnvironment, std::move(block));
            m_file->SetFlag(linkflags::HasExpIcon, true);
        } else {
            m_file->RemoveBlock(linkblock::IconEnvironment);
            m_file->SetFlag(linkflags::HasExpIcon, false);
        }
    }
    m_file->header.iconIndex = index;
    return Remember(kSetIcon, S_OK);
}

HRESULT CShellLink::SetHotkey(std::uint16_t hotkey)
{
    m_file->header.hotKey = hotkey;
    return S_OK;
}

HRESULT CShellLink::SetShowCmd(int showCmd)
{
    int now = 1;
    GetShowCmd(now);
    // The comparison uses the normalized value: with a stored 0 and showCmd 1, now is 1 and the
    // header keeps 0, so the saved bytes do not change.
    if (showCmd != now)
        m_file->header.showCommand = static_cast<std::uint32_t>(showCmd);
    return S_OK;
}

HRESULT CShellLink::GetIconLocationForExtract(std::uint32_t flags, std::wstring& location, int& index) const
{
    GetIconLocation(location, index);
    if (!location.empty())
        return S_OK;
    // Without an explicit location, the target itself serves as the icon source at index 0, when
    // it is a file with one of the listed extensions.
    index = 0;
    const std::wstring& target = TargetPath(SLGP_UNCPRIORITY_);
    // 0x10 is the directory bit of the header's file attributes; a folder target is never used as
    // its own icon source here.
    const bool isFolder = (m_file->header.fileAttributes & 0x10) != 0;
    if (!target.empty() && !isFolder) {
        for (const wchar_t* ext : {L".exe", L".dll", L".ico", L".cpl", L".ocx"}) {
            if (EndsWithNoCase(target, ext)) {
                location = target;
                return S_OK;
            }
        }
    }
    location.clear();
    // S_FALSE covers an empty target, a folder, or any other extension.
    return S_FALSE;
}

CLinkDetails CShellLink::Details() const
{
    CLinkDetails d;
    // Every recorded location is read fresh here, without the memo.
    CLinkTargets t = ReadLinkTargets(*m_file);
    d.localPath = t.local;
    d.networkPath = t.network;
    d.idListPath = t.idList;
    d.relativePath = t.relative;
    d.envTarget = t.env;
    d.linkFlags = m_file->header.linkFlags;
    d.fileAttributes = m_file->header.fileAttributes;
    d.fileSize = m_file->header.fileSize;
    d.writeTime = static_cast<std::int64_t>(m_file->header.writeTime);
    // Signatures are listed in file order, duplicates included.
    for (const CExtraBlock& b : m_file->blocks)
        d.blockSignatures.push_back(b.signature);
    return d;
}
