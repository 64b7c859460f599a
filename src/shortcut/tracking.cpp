#include "shortcut/tracking.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/langmodule_text.h"
#include "app/messageids.h"
#include "app/messages.h"
#include "platform/netfiles.h"
#include "platform/shelllink/shelllink.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "platform/writejournal.h"
#include "platform/wstrings.h"
#include "results/markup.h"
#include "shortcut/findingnotes.h"
#include "shortcut/searchreplace.h"

namespace {

// The framework-style message for a file error; the path follows it in the line.
std::wstring FileErrorText(HRESULT hr)
{
    switch (hr) {
    case HR_FILE_NOT_FOUND:
    case HR_PATH_NOT_FOUND: return TrText(L"The file was not found: ");
    case E_ACCESSDENIED: return TrText(L"Access to the file was denied: ");
    case HR_STOPPED_ON_SYMLINK: return TrText(L"The file was not changed: it lies outside the searched folders: ");
    case HR_CANT_ACCESS_FILE: return TrText(L"The file is no regular file (a pipe or a device): ");
    case HR_SHARING_VIOLATION: return TrText(L"A sharing violation occurred while accessing the file: ");
    case HR_DISK_FULL: return TrText(L"The disk is full while accessing the file: ");
    case HR_FILE_REPLACED:
        return Utf8ToWide(TrText("The file was not changed: it or a folder on its way was moved or replaced "
                                 "while it was processed: "));
    case HR_LINKS_OUTSIDE:
        return TrText(L"The file was not changed: it has other names (hard links) outside the searched folders: ");
    case HR_FILE_TOO_LARGE: return TrText(L"The file is far too large to be a shortcut; it was not read: ");
    case HR_JOURNAL_NO_FOLDER:
        return TrText(L"The file was not changed: the run journal, which keeps its original, has no folder: ");
    case HR_JOURNAL_UNWRITABLE:
        return Utf8ToWide(TrText("The file was not changed: the run journal's folder, which keeps its original, "
                                 "cannot be written: "));
    default: return TrText(L"An unexpected error occurred while accessing the file: ");
    }
}

} // namespace

ETracking SetTracking(const std::wstring& path, std::wstring& result, bool bNonTracking, CFindingNotes* notes)
{
    constexpr std::size_t kFlagsByte = 21;  // bits 8-15 of the header's link flags
    constexpr std::size_t kHeaderSize = 0x4C;
    // A file that cannot be read is reported and passed over; a change that cannot be
    // written is a failure.
    auto report = [&](HRESULT hr, ETracking status) {
        if (notes) {
            // A switch that cannot be written is no longer a change.
            const int lost = notes->DropFrom(result.size());
            CFindingNote& note = notes->Add(result, status == ETracking::NotWritten ? kNoteNotWritten : kNoteFileError);
            note.m_hr = hr;
            note.m_strBefore = path;
            note.m_nUnwritten = status == ETracking::NotWritten ? std::max(lost, 1) : 0;
        }
        result += FileErrorText(hr) + MARK_FOUND_BEGIN + path + MARK_FOUND_END;
        return status;
    };
    auto fail = [&](HRESULT hr) { return report(hr, ETracking::Done); };
    auto notWritten = [&](HRESULT hr) { return report(hr, ETracking::NotWritten); };

    // Read first, under the lock that lasts to the write: only a change needs write
    // access, which the open takes where the file gives it.
    CWinFile file;
    HRESULT hr = OpenForUpdate(file, path);
    if (hr == HR_SHARING_VIOLATION)  // locked by someone else: a change not made
        return notWritten(hr);
    if (FAILED(hr))
        return fail(hr);
    std::vector<std::uint8_t> head(4096);
    long long got = file.Read(head.data(), head.size());
    if (got < 0)
        return fail(file.LastError());
    head.resize(static_cast<std::size_t>(got));

    // The bit is flipped in place, so the file must really be a shell link: anything
    // else that carries the name (a text, a damaged file) is left byte for byte.
    if (head.size() < kHeaderSize || !HasShellLinkSignature(head.data(), head.size())) {
        if (notes)
            notes->Add(result, msg::kNotAShellLink);
        result += LoadMessage(msg::kNotAShellLink);
        return ETracking::Done;
    }

    const bool isNonTracking = (head[kFlagsByte] & 0x01) != 0;
    if (isNonTracking == bNonTracking)
        return ETracking::AlreadySo;

    // A UNC path stored in 8-bit characters marks a network link; anything else is
    // local and left alone.
    bool network = false;
    for (std::size_t i = 0; i + 1 < head.size(); ++i)
        if (head[i] == 0x5C && head[i + 1] == 0x5C) {
            network = true;
            break;
        }
    if (!network)
        return ETracking::LocalLink;
    if (notes) {
        CFindingNote& change = notes->Add(result, bNonTracking ? msg::kMadeNonTracking : msg::kMadeTracking);
        change.m_strBefore = isNonTracking ? L"non-tracking" : L"tracking";
        change.m_strAfter = bNonTracking ? L"non-tracking" : L"tracking";
        change.m_bChange = true;
    }

    if (g_bDryRun) {
        // The write a real run would make must be allowed for the dry run to say it
        // is made.
        hr = DryRunWriteStatus(path);
        return FAILED(hr) ? notWritten(hr) : ETracking::Done;
    }
    if (!file.CanWrite()) {
        // Opened again for writing, which asks for the permission the change needs;
        // the lock is taken afresh, so the header is read again before the byte is
        // written.
        file.Close();
        hr = OpenForUpdate(file, path, true);
        if (FAILED(hr))
            return notWritten(hr);
        std::uint8_t now[kHeaderSize];
        if (file.Read(now, sizeof now) != static_cast<long long>(sizeof now) ||
            std::memcmp(now, head.data(), sizeof now) != 0)
            return notWritten(HR_SHARING_VIOLATION);
    }
    std::uint8_t byte = bNonTracking ? static_cast<std::uint8_t>(head[kFlagsByte] | 0x01)
                                     : static_cast<std::uint8_t>(head[kFlagsByte] & ~0x01);
    if (NetFilesFor(path)) {
        // On a server the file is saved whole, in place and journalled, once it is
        // found still holding what was read here.
        std::vector<std::uint8_t> after;
        if (!file.Seek(0) || FAILED(file.ReadAll(after, 64u << 20)) || after.size() <= kFlagsByte)
            return notWritten(file.LastError());
        after[kFlagsByte] = byte;
        hr = WriteFileAtomic(path, after, &file);
        return FAILED(hr) ? notWritten(hr) : ETracking::Done;
    }
    // The journal keeps the whole file as it was before the byte changes.
    IWriteJournal* journal = CurrentWriteJournal();
    std::string host;
    if (journal) {
        std::vector<std::uint8_t> before;
        if (!file.Seek(0) || FAILED(file.ReadAll(before, 64u << 20)) || before.size() <= kFlagsByte)
            return notWritten(file.LastError());
        std::vector<std::uint8_t> after = before;
        after[kFlagsByte] = byte;
        if (!CPathNamespace::Get().Resolve(path, host))
            return notWritten(HR_FILE_NOT_FOUND);
        hr = journal->Record(path, host, &before, &after);
        if (FAILED(hr))
            return notWritten(hr);
    }
    if (!file.Seek(static_cast<long long>(kFlagsByte)) || !file.Write(&byte, 1))
        return notWritten(file.LastError());
    file.Close();
    if (journal)
        journal->Done(path, host);
    return ETracking::Done;
}
