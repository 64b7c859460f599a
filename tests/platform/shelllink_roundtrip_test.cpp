// Changing a link keeps everything the change does not touch.
#include <gtest/gtest.h>

#include <functional>

#include "platform/environment.h"
#include "platform/findfile.h"
#include "platform/shelllink/idlist.h"
#include "platform/shelllink/linkfile.h"
#include "platform/shelllink/linkinfo.h"
#include "platform/shelllink/linktarget.h"
#include "platform/shelllink/shelllink.h"
#include "platform/winpath.h"
#include "shelllink_oracle.h"
#include "support/testutil.h"

namespace {

using shelllinktest::AsPrinted;

// Parses bytes into the structural view that the tests compare field by field. A failed parse is
// recorded as a non-fatal failure, and the partly filled CLinkFile is still returned, so the
// caller goes on and its later comparisons show what differs.
CLinkFile Parsed(const std::vector<std::uint8_t>& bytes)
{
    CLinkFile f;
    EXPECT_EQ(S_OK, f.Parse(bytes.data(), bytes.size()));
    return f;
}

// Returns the stored bytes of one StringData entry rather than its decoded value. This lets a
// comparison catch a changed count, encoding or trailing bytes even when the text decodes the
// same.
std::vector<std::uint8_t> Raw(const CLinkFile& f, ELinkString which)
{
    return f.strings[which].raw;
}

// One row of the property table. change edits a freshly loaded link and verify reads the value
// back from a reloaded copy. The last three fields name the string, header fields and block the
// change may rewrite, so the round-trip test leaves them out of its byte-identity checks.
struct CFieldChange {
    const char* name;
    std::function<void(CShellLink&)> change;
    std::function<void(const CShellLink&)> verify;
    ELinkString string;           // the StringData entry it touches, LS_COUNT for none
    bool touchesHeader;           // header fields other than the flags
    std::uint32_t blockTouched;   // an extra-data block it may rewrite, 0 for none
};

// Builds the table afresh on each call. The lambdas capture the texts by value, so they stay valid
// after this function returns.
std::vector<CFieldChange> FieldChanges()
{
    // The CJK characters at the end cannot be held by a single-byte code page. An ANSI sample
    // given this value must turn Unicode, which is why the round-trip test compares only decoded
    // values when IsUnicode newly appears.
    const std::wstring dir = L"D:\\Work \u00e9t\u00e9\\\u6587\u4ef6";
    const std::wstring args = L"--flag \"quoted value\" /x";
    const std::wstring text = L"A comment \u2014 with a dash";
    return {
        {"working directory", [=](CShellLink& l) { l.SetWorkingDirectory(dir); },
         [=](const CShellLink& l) { std::wstring v; l.GetWorkingDirectory(v); EXPECT_EQ(dir, v); },
         LS_WORKING_DIR, false, 0},
        {"arguments", [=](CShellLink& l) { l.SetArguments(args); },
         [=](const CShellLink& l) { std::wstring v; l.GetArguments(v); EXPECT_EQ(args, v); },
         LS_ARGUMENTS, false, 0},
        {"description", [=](CShellLink& l) { l.SetDescription(text); },
         [=](const CShellLink& l) { std::wstring v; l.GetDescription(v); EXPECT_EQ(text, v); },
         LS_NAME, false, 0},
        {"cleared description", [](CShellLink& l) { l.SetDescription(L""); },
         [](const CShellLink& l) { std::wstring v = L"x"; l.GetDescription(v); EXPECT_EQ(L"", v); },
         LS_NAME, false, 0},
        {"icon", [](CShellLink& l) { l.SetIconLocation(L"C:\\Icons\\app.ico", 3); },
         [](const CShellLink& l) {
             // i starts at 0 and is compared with 3, so a getter that leaves its output untouched
             // is caught.
             std::wstring v; int i = 0; l.GetIconLocation(v, i);
             EXPECT_EQ(L"C:\\Icons\\app.ico", v); EXPECT_EQ(3, i);
         },
         LS_ICON_LOCATION, true, linkblock::IconEnvironment},
        {"icon with a variable", [](CShellLink& l) { l.SetIconLocation(L"%SystemRoot%\\system32\\shell32.dll", 12); },
         [](const CShellLink& l) {
             // The variable must come back unexpanded. The row names IconEnvironment as the block
             // this change may rewrite.
             std::wstring v; int i = 0; l.GetIconLocation(v, i);
             EXPECT_EQ(L"%SystemRoot%\\system32\\shell32.dll", v); EXPECT_EQ(12, i);
         },
         LS_ICON_LOCATION, true, linkblock::IconEnvironment},
        {"hot key", [](CShellLink& l) { l.SetHotkey(0x0641); },
         [](const CShellLink& l) { std::uint16_t v = 0; l.GetHotkey(v); EXPECT_EQ(0x0641, v); },
         LS_COUNT, true, 0},
        {"show command", [](CShellLink& l) { l.SetShowCmd(7); },
         [](const CShellLink& l) { int v = 0; l.GetShowCmd(v); EXPECT_EQ(7, v); },
         LS_COUNT, true, 0},
    };
}

// Every property change on every sample: the property reads back changed, and every
// structure it does not own is byte-identical.
TEST(ShellLinkRoundTrip, OneFieldChangesTheRestStaysByteIdentical)
{
    // The whole test is skipped, not failed, when the sample folder is absent.
    if (CorpusDir("lnk").empty())
        GTEST_SKIP() << "sample corpus not present (../shared/corpus)";
    for (const std::string& file : CorpusFiles("lnk")) {
        const std::vector<std::uint8_t> before = ReadHostFile(file);
        // Parsed once per sample and used as the reference for every change below.
        const CLinkFile old = Parsed(before);
        // Each change starts from a fresh load of the original bytes, so changes never build on
        // one another.
        for (const CFieldChange& c : FieldChanges()) {
            // rfind returns npos when there is no '/', and npos + 1 wraps to 0, so the trace then
            // shows the whole path.
            SCOPED_TRACE(file.substr(file.rfind('/') + 1) + ": " + c.name);
            CShellLink link;
            ASSERT_EQ(S_OK, link.LoadFromBytes(before.data(), before.size()));
            std::wstring target, target2;
            // Resolved before the change and compared after the reload: no property change may
            // alter where the link points.
            link.GetPath(target, SLGP_UNCPRIORITY_);
            c.change(link);
            // An empty result means the save was refused. The ASSERT ends this test at the first
            // such failure.
            std::vector<std::uint8_t> after = link.SaveToBytes();
            ASSERT_FALSE(after.empty());

            // Reloading from the saved bytes checks the change through the public getters, not
            // only through the parsed structures.
            CShellLink again;
            ASSERT_EQ(S_OK, again.LoadFromBytes(after.data(), after.size()));
            c.verify(again);
            again.GetPath(target2, SLGP_UNCPRIORITY_);
            EXPECT_EQ(target, target2);

            // The ID list, LinkInfo and trailing bytes are owned by no property here, so each must
            // match byte for byte.
            const CLinkFile now = Parsed(after);
            EXPECT_EQ(old.idList, now.idList);
            EXPECT_EQ(old.linkInfo, now.linkInfo);
            EXPECT_EQ(old.tail, now.tail);
            // Once an ANSI sample is widened, every string's stored bytes change with the
            // encoding. In that case only the decoded values are compared.
            const bool becameUnicode = !old.Has(linkflags::IsUnicode) && now.Has(linkflags::IsUnicode);
            for (int s = 0; s < LS_COUNT; ++s) {
                // Skips only the string the change owns. LS_COUNT never equals an index in the
                // loop, so a change with no string compares all of them.
                if (s == c.string)
                    continue;
                EXPECT_EQ(old.strings[s].value, now.strings[s].value) << "string " << s;
                if (!becameUnicode) {
                    EXPECT_EQ(Raw(old, ELinkString(s)), Raw(now, ELinkString(s))) << "string " << s;
                }
            }
            // Flags: only the changed string's, the encoding's and the icon block's.
            std::uint32_t mask = linkflags::IsUnicode | linkflags::HasExpIcon | 0x04 | 0x08 | 0x10 | 0x20 | 0x40;
            // Only bits outside the mask must match. A bit inside it may flip freely, so this
            // check does not catch an unrelated change to those bits.
            EXPECT_EQ(old.header.linkFlags & ~mask, now.header.linkFlags & ~mask);
            // Hot key, show command and icon index live in the header. They are compared only for
            // changes that do not write a header field; for example, the icon rows set iconIndex.
            if (!c.touchesHeader) {
                EXPECT_EQ(old.header.hotKey, now.header.hotKey);
                EXPECT_EQ(old.header.showCommand, now.header.showCommand);
                EXPECT_EQ(old.header.iconIndex, now.header.iconIndex);
            }
            // Write time, size and attributes describe the target, so every property change must
            // leave them alone.
            EXPECT_EQ(old.header.writeTime, now.header.writeTime);
            EXPECT_EQ(old.header.fileSize, now.header.fileSize);
            EXPECT_EQ(old.header.fileAttributes, now.header.fileAttributes);
            // Both lists drop blocks with the touched signature and are then compared pair by pair
            // by position. A reordered block therefore fails as surely as a changed one.
            std::vector<CExtraBlock> keptOld, keptNow;
            for (const CExtraBlock& b : old.blocks)
                if (b.signature != c.blockTouched)
                    keptOld.push_back(b);
            for (const CExtraBlock& b : now.blocks)
                if (b.signature != c.blockTouched)
                    keptNow.push_back(b);
            // An ASSERT rather than an EXPECT, so the index loop below cannot run past the end of
            // keptNow.
            ASSERT_EQ(keptOld.size(), keptNow.size());
            for (std::size_t i = 0; i < keptOld.size(); ++i) {
                // std::hex shows the signature of the differing block in hexadecimal in the
                // failure message.
                EXPECT_EQ(keptOld[i].raw, keptNow[i].raw) << std::hex << keptOld[i].signature;
            }
        }
    }
}

TEST(ShellLinkRoundTrip, AnsiLinkTurnsUnicodeOnlyWhenTheCodePageCannotHoldAText)
{
    // A link with ANSI strings, as Windows 95 and some tools write them.
    CLinkFile f = CLinkFile::NewLink();
    // Clearing every flag leaves IsUnicode unset, so Serialize writes the strings set after this
    // in the single-byte form.
    f.header.linkFlags = 0;
    f.SetString(LS_WORKING_DIR, L"C:\\Caf\u00e9");
    f.SetString(LS_ARGUMENTS, L"-v");
    std::vector<std::uint8_t> ansi;
    ASSERT_EQ(S_OK, f.Serialize(ansi));
    // Precondition: the sample really is ANSI before any change is made.
    ASSERT_FALSE(Parsed(ansi).Has(linkflags::IsUnicode));

    CShellLink link;
    ASSERT_EQ(S_OK, link.LoadFromBytes(ansi.data(), ansi.size()));
    // The new description fits the code page, so the saved link must stay ANSI and still decode to
    // the same text.
    link.SetDescription(L"na\u00efve");  // fits Windows-1252
    CLinkFile stillAnsi = Parsed(link.SaveToBytes());
    EXPECT_FALSE(stillAnsi.Has(linkflags::IsUnicode));
    EXPECT_EQ(L"na\u00efve", stillAnsi.strings[LS_NAME].value);

    // This text cannot be held by the code page, so the save must turn the link Unicode.
    link.SetDescription(L"\u65e5\u672c\u8a9e");  // does not
    CShellLink again;
    // After the reload, all three strings are checked. The ones first stored as ANSI must survive
    // the switch to Unicode unchanged.
    std::vector<std::uint8_t> bytes = link.SaveToBytes();
    ASSERT_EQ(S_OK, again.LoadFromBytes(bytes.data(), bytes.size()));
    std::wstring v;
    again.GetDescription(v);
    EXPECT_EQ(L"\u65e5\u672c\u8a9e", v);
    again.GetWorkingDirectory(v);
    EXPECT_EQ(L"C:\\Caf\u00e9", v);
    again.GetArguments(v);
    EXPECT_EQ(L"-v", v);
}

TEST(ShellLinkRoundTrip, CountedTerminatorIsNotPartOfTheValue)
{
    // Some writers count the NUL in a StringData length, or leave a stale tail.
    CLinkFile f = CLinkFile::NewLink();
    f.SetString(LS_ARGUMENTS, L"x");
    // Overwrites the bytes SetString produced. The 16-bit count 4 covers four UTF-16 units, 'a',
    // 'b', NUL and 'z', in 2 + 8 = 10 bytes. The value ends at the NUL, giving "ab", and 'z' is
    // the stale tail.
    f.strings[LS_ARGUMENTS].raw = {4, 0, 'a', 0, 'b', 0, 0, 0, 'z', 0};
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(S_OK, f.Serialize(bytes));
    CShellLink link;
    ASSERT_EQ(S_OK, link.LoadFromBytes(bytes.data(), bytes.size()));
    std::wstring args;
    link.GetArguments(args);
    EXPECT_EQ(L"ab", args);
    // Saving without a change must give back exactly the serialized bytes, counted NUL and stale
    // 'z' included. The loaded link therefore keeps the stored bytes of strings it does not
    // change.
    EXPECT_EQ(bytes, link.SaveToBytes());
}

TEST(ShellLinkRoundTrip, TextsAreNeverCutButRefusedBeyondTheirCount)
{
    CShellLink link;
    // 40000 units fit the 16-bit count of at most 65535, and the value must come back whole, with
    // no cut at some shorter limit.
    const std::wstring longArgs(40000, L'a');
    EXPECT_EQ(S_OK, link.SetArguments(longArgs));
    std::vector<std::uint8_t> bytes = link.SaveToBytes();
    CShellLink again;
    ASSERT_EQ(S_OK, again.LoadFromBytes(bytes.data(), bytes.size()));
    std::wstring v;
    again.GetArguments(v);
    EXPECT_EQ(longArgs, v);

    // 65536 UTF-16 units do not fit the 16-bit count: refused, and the save too,
    // however the caller treated the setter's result.
    const std::wstring tooLong(65536, L'b');
    // 65536 is one unit beyond the 65535 the count can express.
    EXPECT_EQ(E_INVALIDARG, again.SetDescription(tooLong));
    // The refused setter leaves a pending refusal, so SaveToBytes returns empty instead of writing
    // the old or a cut value.
    EXPECT_TRUE(again.SaveToBytes().empty());
    // A later valid value clears the refusal.
    EXPECT_EQ(S_OK, again.SetDescription(L"fine"));
    EXPECT_FALSE(again.SaveToBytes().empty());
    // A character outside the BMP counts two units.
    std::wstring pairs(32768, wchar_t(0x1F600));
    EXPECT_EQ(E_INVALIDARG, again.SetWorkingDirectory(pairs));
}

// Fixture: a temporary tree mapped as drive T:, holding a 1234-byte tool.exe and a Links folder,
// plus a second temporary tree served as \\fileserver\public.
class ShellLinkTarget : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears earlier mappings so none leak into this test. TearDown restores the defaults and
        // drops any environment overrides a test set.
        CPathNamespace::Get().Clear();
        tmp.MakeDir("Apps/Tool");
        // The 1234 bytes are checked later as the header's file size after retargeting.
        tmp.WriteFile("Apps/Tool/tool.exe", std::string(1234, 'x'));
        tmp.MakeDir("Links");
        tmp.MapAsDrive(L'T');
        share.MakeDir("dept/docs");
        share.WriteFile("dept/docs/report.txt", "hello");
        CPathNamespace::Get().MapShare(L"\\\\fileserver\\public", share.Host());
    }
    void TearDown() override
    {
        ClearEnvironmentOverrides();
        CPathNamespace::Get().ResetToDefaults();
    }
    // A corpus sample with tracker, property store and other blocks, copied into T:.
    std::vector<std::uint8_t> Sample(const std::string& name)
    {
        // Returns empty when the sample is missing and writes a copy into T:\Links only when it
        // exists. Callers skip on empty.
        std::vector<std::uint8_t> bytes = ReadHostFile(CorpusDir("lnk") + "/" + name);
        if (!bytes.empty())
            tmp.WriteFile("Links/" + name, bytes);
        return bytes;
    }
    CTempDir tmp;
    CTempDir share;
};

TEST_F(ShellLinkTarget, NewTargetRewritesEveryStructureThatNamesIt)
{
    // Samples with environment, tracker, special and known folder, Vista ID list,
    // console, icon environment and property-store blocks, and the RunAsUser flag.
    for (const std::string name : {"ezlnk__Win7__Windows_Media_Player.lnk", "ezlnk__Win2012__Windows_PowerShell_x86_.lnk",
                                   "ezlnk__Win7__Windows_PowerShell_Modules.lnk", "pylnk3__net_folder1_file1.lnk"}) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> before = Sample(name);
        if (before.empty())
            GTEST_SKIP() << "sample corpus not present";
        // Parsed before the save below overwrites the sample in place.
        const CLinkFile old = Parsed(before);

        CShellLink link;
        // Loading from its path under T: gives the link a folder of its own, which the relative
        // path is recomputed from.
        ASSERT_EQ(S_OK, link.Load(L"T:\\Links\\" + Utf8ToWide(name), STGM_READ_));
        ASSERT_EQ(S_OK, link.SetPath(L"T:\\Apps\\Tool\\tool.exe"));
        // An empty name saves back to the file the link was loaded from, as the read of Links/name
        // below shows.
        ASSERT_EQ(S_OK, link.Save(L"", true));

        std::vector<std::uint8_t> after = tmp.ReadFile("Links/" + name);
        const CLinkFile now = Parsed(after);
        CShellLink again;
        ASSERT_EQ(S_OK, again.LoadFromBytes(after.data(), after.size()));
        CLinkDetails d = again.Details();
        EXPECT_EQ(L"T:\\Apps\\Tool\\tool.exe", d.localPath);
        EXPECT_EQ(L"", d.networkPath);
        EXPECT_EQ(L"T:\\Apps\\Tool\\tool.exe", d.idListPath);
        EXPECT_EQ(L"", d.envTarget);
        EXPECT_FALSE(now.Has(linkflags::HasExpString));
        EXPECT_FALSE(now.Has(linkflags::ForceNoLinkInfo));
        // Recomputed from the link's own folder where the old link had one.
        EXPECT_EQ(old.Has(linkflags::HasRelativePath) ? L"..\\Apps\\Tool\\tool.exe" : L"", d.relativePath);
        // The facts of the new target, not the old one's.
        EXPECT_EQ(1234u, now.header.fileSize);
        // The new target is a file, so the directory attribute must be clear even if the old
        // target was a folder.
        EXPECT_EQ(0u, now.header.fileAttributes & FILE_ATTRIBUTE_DIRECTORY_);
        EXPECT_NE(0u, now.header.writeTime);
        // No block that leads back to the old target; every other block as it was.
        std::vector<CExtraBlock> kept;
        for (const CExtraBlock& b : old.blocks)
            if (b.signature != linkblock::Tracker && b.signature != linkblock::KnownFolder &&
                b.signature != linkblock::SpecialFolder && b.signature != linkblock::VistaIDList &&
                b.signature != linkblock::Environment && b.signature != linkblock::Darwin)
                kept.push_back(b);
        ASSERT_EQ(kept.size(), now.blocks.size());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(kept[i].raw, now.blocks[i].raw) << std::hex << kept[i].signature;
        }
        // The texts are not part of the target, so their stored bytes must match exactly.
        for (int s : {LS_NAME, LS_WORKING_DIR, LS_ARGUMENTS, LS_ICON_LOCATION}) {
            EXPECT_EQ(old.strings[s].raw, now.strings[s].raw);
        }
        // These flags survive a retarget; only the bits listed here are compared.
        const std::uint32_t keptFlags = linkflags::RunAsUser | linkflags::HasExpIcon | linkflags::IsUnicode | 0x02000000u;
        EXPECT_EQ(old.header.linkFlags & keptFlags, now.header.linkFlags & keptFlags);
        EXPECT_EQ(old.header.showCommand, now.header.showCommand);
        EXPECT_EQ(old.header.hotKey, now.header.hotKey);
        EXPECT_EQ(old.header.iconIndex, now.header.iconIndex);
    }
}

TEST_F(ShellLinkTarget, VariablesInTheTargetGoToTheEnvironmentBlock)
{
    // The override is what the link expands %QVTOOLS% with. TearDown clears it.
    SetEnvironmentOverride(L"QVTOOLS", L"T:\\Apps");
    CShellLink link;
    ASSERT_EQ(S_OK, link.SetPath(L"%QVTOOLS%\\Tool\\tool.exe"));
    std::vector<std::uint8_t> bytes = link.SaveToBytes();
    CShellLink again;
    ASSERT_EQ(S_OK, again.LoadFromBytes(bytes.data(), bytes.size()));
    CLinkDetails d = again.Details();
    // The environment block keeps the unexpanded form, while the local path holds the expansion
    // through the override.
    EXPECT_EQ(L"%QVTOOLS%\\Tool\\tool.exe", d.envTarget);
    EXPECT_TRUE(d.linkFlags & linkflags::HasExpString);
    EXPECT_EQ(L"T:\\Apps\\Tool\\tool.exe", d.localPath);
    std::wstring raw;
    // SLGP_RAWPATH_ returns the target without expanding the variable.
    again.GetPath(raw, SLGP_RAWPATH_);
    EXPECT_EQ(L"%QVTOOLS%\\Tool\\tool.exe", raw);

    // Pointing it at a plain path drops the block and its flag.
    ASSERT_EQ(S_OK, again.SetPath(L"T:\\Apps"));
    bytes = again.SaveToBytes();
    CLinkFile f = Parsed(bytes);
    EXPECT_EQ(nullptr, f.FindBlock(linkblock::Environment));
    EXPECT_FALSE(f.Has(linkflags::HasExpString));
}

TEST_F(ShellLinkTarget, NewLinksAreReadBackByLnkinfo)
{
    // Skipped, not failed, when the external reader is not installed.
    if (!shelllinktest::HaveLnkinfo())
        GTEST_SKIP() << "lnkinfo (liblnk-utils) not installed";
    struct {
        const char* file;
        std::wstring target;
        std::string local, network;
    } cases[] = {
        {"local.lnk", L"T:\\Apps\\Tool\\tool.exe", "T:\\Apps\\Tool\\tool.exe", ""},
        {"folder.lnk", L"T:\\Apps\\Tool", "T:\\Apps\\Tool", ""},
        {"unc.lnk", L"\\\\fileserver\\public\\dept\\docs\\report.txt", "", "\\\\fileserver\\public\\dept\\docs\\report.txt"},
        {"share.lnk", L"\\\\fileserver\\public", "", "\\\\fileserver\\public"},
        {"wide.lnk", L"T:\\Apps\\\u00c9t\u00e9 \u6587\u4ef6\\x.exe", "T:\\Apps\\\xc3\x89t\xc3\xa9 \xe6\x96\x87\xe4\xbb\xb6\\x.exe", ""},
    };
    // The reader prints UTF-8, so the expected local and network fields are given as UTF-8 byte
    // strings.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CShellLink link;
        ASSERT_EQ(S_OK, link.SetPath(c.target));
        link.SetWorkingDirectory(L"T:\\Apps");
        link.SetArguments(L"/open \"a b\"");
        link.SetIconLocation(L"T:\\Apps\\Tool\\tool.exe", 2);
        link.SetDescription(L"Made by the tests \u00e9");
        // Saved inside the mapped drive. The reader is then given the host path of the same file.
        const std::wstring where = L"T:\\Links\\" + Utf8ToWide(c.file);
        ASSERT_EQ(S_OK, link.Save(where, true));

        shelllinktest::CLnkinfo got = shelllinktest::RunLnkinfo(tmp.HostPath(std::string("Links/") + c.file));
        ASSERT_TRUE(got.ok);
        EXPECT_EQ(c.local, got.Field("Local path"));
        EXPECT_EQ(c.network, got.Field("Network path"));
        EXPECT_EQ("T:\\Apps", got.Field("Working directory"));
        EXPECT_EQ("/open \"a b\"", got.Field("Command line arguments"));
        EXPECT_EQ("T:\\Apps\\Tool\\tool.exe", got.Field("Icon location"));
        EXPECT_EQ("Made by the tests \xc3\xa9", got.Field("Description"));
        // The ID list path is compared with the target in the printable form AsPrinted gives.
        EXPECT_EQ(AsPrinted(c.target), got.idListPath);
    }
}

TEST_F(ShellLinkTarget, LongPathsAreKeptWhole)
{
    // Starting from 7 characters, the loop adds 26-character segments until the length reaches
    // 1200. 46 segments give 1203 characters, and "\file.txt" makes 1212.
    std::wstring target = L"T:\\Apps";
    while (target.size() < 1200)
        target += L"\\a rather long folder name";
    target += L"\\file.txt";
    CShellLink link;
    ASSERT_EQ(S_OK, link.SetPath(target));
    std::vector<std::uint8_t> bytes = link.SaveToBytes();
    CShellLink again;
    ASSERT_EQ(S_OK, again.LoadFromBytes(bytes.data(), bytes.size()));
    std::wstring got;
    EXPECT_EQ(S_OK, again.GetPath(got, SLGP_UNCPRIORITY_));
    EXPECT_EQ(target, got);
    EXPECT_EQ(target, again.Details().idListPath);

    // A variable target too long for the fixed-size environment block is refused,
    // and the link keeps its old target.
    SetEnvironmentOverride(L"QVTOOLS", L"T:\\Apps");
    // substr(7) drops "T:\Apps", so the variable form expands to the same path. It is refused
    // because the environment block has a fixed size, and the old target must remain.
    EXPECT_EQ(E_INVALIDARG, again.SetPath(L"%QVTOOLS%" + target.substr(7)));
    again.GetPath(got, SLGP_UNCPRIORITY_);
    EXPECT_EQ(target, got);
}

TEST_F(ShellLinkTarget, TargetsThatAreNotFullPathsAreRefused)
{
    CShellLink link;
    ASSERT_EQ(S_OK, link.SetPath(L"T:\\Apps\\Tool\\tool.exe"));
    // A bare name, a relative path, a drive-relative path, a server with no share, and a bare
    // prefix: none of them names a full path.
    for (const wchar_t* bad : {L"tool.exe", L"Apps\\tool.exe", L"T:tool.exe", L"\\\\server", L"\\\\"}) {
        SCOPED_TRACE(AsPrinted(bad));
        EXPECT_EQ(E_INVALIDARG, link.SetPath(bad));
        std::wstring got;
        link.GetPath(got, 0);
        EXPECT_EQ(L"T:\\Apps\\Tool\\tool.exe", got);
        // After each refusal, saving fails until a valid path is set. The link neither writes its
        // old target nor drops the change silently.
        EXPECT_TRUE(link.SaveToBytes().empty());  // the refused change is not silently dropped
    }
    // "." and ".." segments are resolved before the path is stored.
    EXPECT_EQ(S_OK, link.SetPath(L"T:\\Apps\\.\\Tool\\..\\Tool\\tool.exe"));
    std::wstring got;
    link.GetPath(got, 0);
    EXPECT_EQ(L"T:\\Apps\\Tool\\tool.exe", got);
}

TEST(ShellLinkPaths, NetworkFormHasOneBackslashBetweenShareAndSuffix)
{
    struct {
        const wchar_t* net;
        const wchar_t* suffix;
        const wchar_t* expected;
    } cases[] = {
        {L"\\\\srv\\share", L"dir\\f.txt", L"\\\\srv\\share\\dir\\f.txt"},
        {L"\\\\srv\\share\\", L"dir\\f.txt", L"\\\\srv\\share\\dir\\f.txt"},
        {L"\\\\srv\\share\\", L"\\dir\\f.txt", L"\\\\srv\\share\\dir\\f.txt"},
        {L"\\\\srv\\share", L"", L"\\\\srv\\share"},
    };
    for (const auto& c : cases) {
        // Built directly, with only the network part of LinkInfo, so GetPath must join the net
        // name and the suffix itself.
        CLinkFile f = CLinkFile::NewLink();
        CLinkInfoData info;
        info.flags = linkinfoflags::CommonNetworkRelativeLinkAndPathSuffix;
        info.netName = c.net;
        info.commonPathSuffix = c.suffix;
        f.linkInfo = BuildLinkInfo(info);
        // Sets the header flag that announces the LinkInfo structure alongside it.
        f.header.linkFlags |= linkflags::HasLinkInfo;
        std::vector<std::uint8_t> bytes;
        ASSERT_EQ(S_OK, f.Serialize(bytes));
        CShellLink link;
        ASSERT_EQ(S_OK, link.LoadFromBytes(bytes.data(), bytes.size()));
        std::wstring path;
        // SLGP_UNCPRIORITY_ asks for the network form of the path.
        EXPECT_EQ(S_OK, link.GetPath(path, SLGP_UNCPRIORITY_));
        EXPECT_EQ(c.expected, path);
    }
}

TEST(ShellLinkPaths, RelativePathFromTheLinkFolder)
{
    struct {
        const wchar_t* from;
        const wchar_t* target;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\Links", L"C:\\Links\\a.txt", L".\\a.txt"},
        {L"C:\\Links\\", L"C:\\Apps\\x\\a.exe", L"..\\Apps\\x\\a.exe"},
        {L"c:\\links\\deep\\er", L"C:\\Links\\a.txt", L"..\\..\\a.txt"},
        {L"C:\\Links", L"D:\\Links\\a.txt", L""},
        {L"\\\\srv\\share\\links", L"\\\\SRV\\Share\\apps\\a.exe", L"..\\apps\\a.exe"},
        {L"\\\\srv\\share\\links", L"\\\\srv\\other\\a.exe", L""},
    };
    // The cases cover: a target in the same folder gives ".\"; a trailing backslash on the link
    // folder is ignored; drive, folder, server and share names compare without regard to case; a
    // different drive or share gives an empty result.
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, RelativeLinkPath(c.from, c.target)) << AsPrinted(c.from) << " " << AsPrinted(c.target);
    }
}

}  // namespace
