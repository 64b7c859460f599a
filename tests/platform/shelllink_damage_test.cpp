// Damaged links: a clean status, never a crash, a hang or a runaway allocation.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "platform/shelllink/idlist.h"
#include "platform/shelllink/linkbytes.h"
#include "platform/shelllink/linkfile.h"
#include "platform/shelllink/linkinfo.h"
#include "platform/shelllink/shelllink.h"
#include "support/testutil.h"

namespace {

using linkbytes::Set16;
using linkbytes::Set32;

// Where the structures of a link lie, to aim damage at them.
struct CLayout {
    std::size_t idList = 0;     // the IDListSize field
    std::size_t linkInfo = 0;   // LinkInfoSize
    std::size_t strings = 0;    // first StringData count
    std::size_t blocks = 0;     // first extra-data block
    std::size_t end = 0;        // end of StringData
};

// Offsets are summed in file order from the parsed structures. The header comes first, then the
// two-byte IDListSize field plus the list, then LinkInfo, then each present string. For example, a
// 100-byte ID list puts linkInfo at kLinkHeaderSize + 102.
CLayout LayoutOf(const CLinkFile& f)
{
    CLayout l;
    l.idList = kLinkHeaderSize;
    // The 2 is the IDListSize field itself, which f.idList does not include; a structure whose
    // flag is clear takes no room.
    l.linkInfo = l.idList + (f.Has(linkflags::HasLinkTargetIDList) ? 2 + f.idList.size() : 0);
    l.strings = l.linkInfo + (f.Has(linkflags::HasLinkInfo) ? f.linkInfo.size() : 0);
    l.end = l.strings;
    // Absent strings add nothing, so end falls just past the last string written and is where the
    // extra-data blocks begin.
    for (const CLinkString& s : f.strings)
        l.end += s.present ? s.raw.size() : 0;
    l.blocks = l.end;
    return l;
}

// A link with every structure: ID list, LinkInfo with local and network parts,
// Unicode strings, an environment block, a tracker block.
std::vector<std::uint8_t> RichLink(CLayout& layout)
{
    CLinkFile f = CLinkFile::NewLink();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_TRUE(BuildIdList(L"C:\\Data\\report.txt", nullptr, f.idList));
    CLinkInfoData info;
    // Both parts are present, which lets UNC-priority lookups take the network name while the
    // local path stays in the data.
    info.flags = linkinfoflags::VolumeIDAndLocalBasePath | linkinfoflags::CommonNetworkRelativeLinkAndPathSuffix;
    info.driveType = linkinfoflags::DriveRemote;
    info.localBasePath = L"C:\\Data\\";
    info.netName = L"\\\\SERVER\\DATA";
    info.deviceName = L"C:";
    info.commonPathSuffix = L"report.txt";
    f.linkInfo = BuildLinkInfo(info);
    // LayoutOf decides from these flags whether the ID list and LinkInfo take room, so the flags
    // and the data must agree.
    f.header.linkFlags |= linkflags::HasLinkTargetIDList | linkflags::HasLinkInfo;
    f.SetString(LS_NAME, L"Report");
    f.SetString(LS_WORKING_DIR, L"C:\\Data");
    f.SetString(LS_ARGUMENTS, L"/view");
    // The block's first field repeats its length (0x314), the second holds its signature, and the
    // byte at offset 8 gives it non-empty contents.
    std::vector<std::uint8_t> env(0x314, 0);
    Set32(env, 0, 0x314);
    Set32(env, 4, linkblock::Environment);
    env[8] = 'X';
    f.PutBlock(linkblock::Environment, env);
    std::vector<std::uint8_t> tracker(0x60, 0);
    Set32(tracker, 0, 0x60);
    Set32(tracker, 4, linkblock::Tracker);
    // 0x58 is the block length less its 8-byte size-and-signature prefix.
    Set32(tracker, 8, 0x58);
    f.PutBlock(linkblock::Tracker, tracker);
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(S_OK, f.Serialize(bytes));
    // Serialize encodes the strings; parse again to learn their sizes.
    CLinkFile parsed;
    EXPECT_EQ(S_OK, parsed.Parse(bytes.data(), bytes.size()));
    layout = LayoutOf(parsed);
    return bytes;
}

// Loads, and when the load succeeds, reads everything and writes it back.
HRESULT Exercise(const std::vector<std::uint8_t>& bytes, std::wstring* path = nullptr)
{
    // The load status is kept but every getter runs anyway, so accessors are exercised on a link
    // whose load failed too.
    CShellLink link;
    HRESULT hr = link.LoadFromBytes(bytes.data(), bytes.size());
    std::wstring text;
    int n = 0;
    std::uint16_t key = 0;
    link.GetPath(text, SLGP_UNCPRIORITY_);
    // Only the first GetPath is reported, because the later calls reuse text.
    if (path)
        *path = text;
    link.GetPath(text, SLGP_RAWPATH_);
    link.GetWorkingDirectory(text);
    link.GetDescription(text);
    link.GetArguments(text);
    link.GetIconLocation(text, n);
    link.GetHotkey(key);
    link.GetShowCmd(n);
    link.GetIconLocationForExtract(GIL_OPENICON_, text, n);
    link.Details();
    // A loaded link must also survive a round trip: its saved bytes must load again with S_OK.
    if (SUCCEEDED(hr)) {
        std::vector<std::uint8_t> again = link.SaveToBytes();
        EXPECT_FALSE(again.empty());
        CShellLink reread;
        EXPECT_EQ(S_OK, reread.LoadFromBytes(again.data(), again.size()));
    }
    return hr;
}

TEST(ShellLinkDamage, TruncatedAtEveryOffset)
{
    CLayout layout;
    const std::vector<std::uint8_t> full = RichLink(layout);
    std::wstring fullPath;
    ASSERT_EQ(S_OK, Exercise(full, &fullPath));
    // UNC priority makes the path come from the LinkInfo network part, \\SERVER\DATA joined with
    // report.txt.
    ASSERT_EQ(L"\\\\SERVER\\DATA\\report.txt", fullPath);
    for (std::size_t n = 0; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        // n runs from 0 (an empty input) to one byte short of the whole link.
        std::vector<std::uint8_t> cut(full.begin(), full.begin() + n);
        std::wstring path;
        HRESULT hr = Exercise(cut, &path);
        // The boundary is layout.end. Any cut inside the header, ID list, LinkInfo or strings
        // fails and yields no path. A cut at or after end only loses extra data; at n == end the
        // blocks are missing entirely, yet the load succeeds with the full path.
        if (n < layout.end) {
            EXPECT_EQ(E_FAIL, hr);  // a structure before the extra data is incomplete
            EXPECT_EQ(L"", path);
        } else {
            EXPECT_EQ(S_OK, hr);    // the extra data is cut: what is whole is kept
            EXPECT_EQ(fullPath, path);
        }
    }
}

TEST(ShellLinkDamage, RealSamplesTruncatedAtEveryOffset)
{
    if (CorpusDir("lnk").empty())
        GTEST_SKIP() << "sample corpus not present (../shared/corpus)";
    for (const char* name : {"ezlnk__Misc__local.file.env.lnk", "ezlnk__Misc__native.xp.20.lnk",
                             "pylnk3__net_folder1_file1.lnk"}) {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> full = ReadHostFile(CorpusDir("lnk") + "/" + name);
        CLinkFile parsed;
        ASSERT_EQ(S_OK, parsed.Parse(full.data(), full.size()));
        // Each sample's boundary comes from its own parse, since its structures differ from
        // RichLink's.
        const std::size_t end = LayoutOf(parsed).end;
        for (std::size_t n = 0; n < full.size(); ++n) {
            std::vector<std::uint8_t> cut(full.begin(), full.begin() + n);
            EXPECT_EQ(n < end ? E_FAIL : S_OK, Exercise(cut)) << n;
        }
    }
}

// One named mutation of a fresh RichLink, given the layout to aim at, with the status Exercise
// must then return.
struct CDamage {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&, const CLayout&)> apply;
    HRESULT expected;
};

TEST(ShellLinkDamage, SizesCountsAndOffsetsThatPointAnywhere)
{
    // Damage before the extra data must fail the load. Damaged blocks still load, as in the
    // truncation test, and so does a damaged LinkInfo once the header says to ignore it.
    const CDamage cases[] = {
        {"header size", [](auto& b, auto&) { Set32(b, 0, 0x4D); }, E_FAIL},
        {"class identifier", [](auto& b, auto&) { b[19] ^= 0xFF; }, E_FAIL},
        {"every flag", [](auto& b, auto&) { Set32(b, 20, 0xFFFFFFFF); }, E_FAIL},
        {"ID list size past the end", [](auto& b, auto& l) { Set16(b, l.idList, 0xFFFF); }, E_FAIL},
        {"item size past the list", [](auto& b, auto& l) { Set16(b, l.idList + 2, 0x7FFF); }, E_FAIL},
        {"item size of one byte", [](auto& b, auto& l) { Set16(b, l.idList + 2, 1); }, E_FAIL},
        {"LinkInfo size huge", [](auto& b, auto& l) { Set32(b, l.linkInfo, 0xFFFFFFFF); }, E_FAIL},
        {"LinkInfo size tiny", [](auto& b, auto& l) { Set32(b, l.linkInfo, 3); }, E_FAIL},
        {"LinkInfo header past its end", [](auto& b, auto& l) { Set32(b, l.linkInfo + 4, 0x10000); }, E_FAIL},
        {"volume offset outside", [](auto& b, auto& l) { Set32(b, l.linkInfo + 12, 0xFFFFFFF0); }, E_FAIL},
        {"volume size huge", [](auto& b, auto& l) { Set32(b, l.linkInfo + 0x1C, 0x7FFFFFFF); }, E_FAIL},
        {"local path offset outside", [](auto& b, auto& l) { Set32(b, l.linkInfo + 16, 0x8000); }, E_FAIL},
        {"network part offset outside", [](auto& b, auto& l) { Set32(b, l.linkInfo + 20, 0xFFFFFFFF); }, E_FAIL},
        {"suffix offset outside", [](auto& b, auto& l) { Set32(b, l.linkInfo + 24, 0x10000000); }, E_FAIL},
        {"string count huge", [](auto& b, auto& l) { Set16(b, l.strings, 0xFFFF); }, E_FAIL},
        {"block size huge", [](auto& b, auto& l) { Set32(b, l.blocks, 0xFFFFFFFF); }, S_OK},
        {"block size too small to hold a signature", [](auto& b, auto& l) { Set32(b, l.blocks, 5); }, S_OK},
        {"ignored LinkInfo is damaged",
         [](auto& b, auto& l) {
             // ForceNoLinkInfo is ORed into the existing flags, so LinkInfo is still in the file.
             // The suffix damage below is the same one that fails above.
             Set32(b, 20, linkbytes::U32(&b[20]) | linkflags::ForceNoLinkInfo);
             Set32(b, l.linkInfo + 24, 0x10000000);
         },
         S_OK},
    };
    for (const CDamage& c : cases) {
        SCOPED_TRACE(c.what);
        CLayout layout;
        // Each case rebuilds the link so damage never accumulates between cases.
        std::vector<std::uint8_t> bytes = RichLink(layout);
        c.apply(bytes, layout);
        std::wstring path;
        EXPECT_EQ(c.expected, Exercise(bytes, &path));
        // A load that succeeds must still yield some path.
        if (c.expected == S_OK) {
            EXPECT_FALSE(path.empty());
        }
    }
}

TEST(ShellLinkDamage, NetworkNameOutsideItsPart)
{
    CLayout layout;
    std::vector<std::uint8_t> bytes = RichLink(layout);
    // The network part's absolute position is LinkInfo's start plus the offset stored at LinkInfo
    // + 20, the field the "network part offset outside" case damages.
    const std::size_t net = layout.linkInfo + linkbytes::U32(&bytes[layout.linkInfo + 20]);
    // The three values written at net + 8 are zero, a huge number and the 32-bit value stored at
    // the network part's own start.
    for (std::uint32_t bad : {0x0u, 0x7FFFFFFFu, linkbytes::U32(&bytes[net])}) {
        std::vector<std::uint8_t> b = bytes;
        Set32(b, net + 8, bad);
        EXPECT_EQ(E_FAIL, Exercise(b)) << bad;
    }
}

TEST(ShellLinkDamage, RandomlyFlippedBytesNeverCrash)
{
    CLayout layout;
    const std::vector<std::uint8_t> full = RichLink(layout);
    // A fixed seed makes a failing round repeat with the same number.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> b = full;
        // Each round sets 1 to 4 bytes, possibly the same position twice, to random values.
        int flips = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < flips; ++i)
            b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
        HRESULT hr = Exercise(b);
        // Any status other than these two counts as a failure, as does a crash or hang.
        EXPECT_TRUE(hr == S_OK || hr == E_FAIL) << round;
    }
}

}  // namespace
