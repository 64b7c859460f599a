// The codec against shell links written by real Windows systems.
#include <gtest/gtest.h>

#include "platform/shelllink/shelllink.h"
#include "platform/wstrings.h"
#include "shelllink_oracle.h"
#include "support/testutil.h"

namespace {

using shelllinktest::AsPrinted;

// Keeps what follows the last slash. A path without a slash comes back whole, because npos plus
// one wraps to zero.
std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

class ShellLinkCorpus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test in this fixture is skipped when the sample folder cannot be found.
        if (CorpusDir("lnk").empty())
            GTEST_SKIP() << "sample corpus not present (../shared/corpus)";
    }
};

TEST_F(ShellLinkCorpus, EveryLinkAgreesWithLnkinfo)
{
    if (!shelllinktest::HaveLnkinfo())
        GTEST_SKIP() << "lnkinfo (liblnk-utils) not installed";
    // Each sample is parsed by the codec and by lnkinfo, and the two must print the same values
    // for the fields below.
    for (const std::string& file : CorpusFiles("lnk")) {
        SCOPED_TRACE(BaseName(file));
        std::vector<std::uint8_t> bytes = ReadHostFile(file);
        CShellLink link;
        ASSERT_EQ(S_OK, link.LoadFromBytes(bytes.data(), bytes.size()));
        shelllinktest::CLnkinfo want = shelllinktest::RunLnkinfo(file);
        ASSERT_TRUE(want.ok) << "lnkinfo could not read the sample";

        CLinkDetails d = link.Details();
        std::wstring workDir, args, description, icon;
        int iconIndex = 0;
        link.GetWorkingDirectory(workDir);
        link.GetArguments(args);
        link.GetDescription(description);
        link.GetIconLocation(icon, iconIndex);
        const std::pair<const char*, std::wstring> ours[] = {
            {"Local path", d.localPath},
            {"Network path", d.networkPath},
            {"Working directory", workDir},
            {"Command line arguments", args},
            {"Description", description},
            {"Relative path", d.relativePath},
            {"Environment variables location", d.envTarget},
            {"Icon location", icon},
        };
        for (const auto& [key, value] : ours) {
            // A value the oracle cannot render is left out here; SurrogatesSurviveAsWritten checks
            // those against fixed strings instead.
            if (shelllinktest::OracleCanRead(value)) {
                EXPECT_EQ(want.Field(key), AsPrinted(value)) << key;
            }
        }
        // The ID-list path is compared only when bit 0x1 of the link flags is set and the oracle
        // can print that path.
        if ((d.linkFlags & 0x1) && shelllinktest::OracleCanRead(d.idListPath)) {
            EXPECT_EQ(want.idListPath, AsPrinted(d.idListPath)) << "path of the ID list";
        }
    }
}

// Texts the oracle cannot read (see OracleCanRead), checked against what the samples hold.
TEST_F(ShellLinkCorpus, SurrogatesSurviveAsWritten)
{
    // The expected strings are assembled with wchar_t casts: one holds a lone 0xD800 surrogate,
    // and the other holds the character 0x1F370, which a 32-bit wchar_t stores as a single unit.
    struct {
        const char* file;
        std::wstring local;
    } cases[] = {
        {"plaso__unpaired_surrogate.lnk", std::wstring(L"C:\\test\\unicode_U+0000d800_") + wchar_t(0xD800) + L".exe"},
        {"pylnk3__local_emoji.lnk", std::wstring(L"C:\\Users\\Public\\Downloads\\test\u2764\uFE0Fand") + wchar_t(0x1F370) + L".txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::uint8_t> bytes = ReadHostFile(CorpusDir("lnk") + "/" + c.file);
        CShellLink link;
        ASSERT_EQ(S_OK, link.LoadFromBytes(bytes.data(), bytes.size()));
        CLinkDetails d = link.Details();
        EXPECT_EQ(c.local, d.localPath);
        EXPECT_EQ(c.local, d.idListPath);
        // The relative path is ".\" followed by everything after the last backslash of the local
        // path, for example ".\" followed by the .exe name in the first case.
        EXPECT_EQ(L".\\" + c.local.substr(c.local.rfind(L'\\') + 1), d.relativePath);
        // Saving the link again must reproduce every byte, so these unusual texts are written back
        // exactly as they were read.
        EXPECT_EQ(bytes, link.SaveToBytes());
    }
}

TEST_F(ShellLinkCorpus, EveryLinkHasAPathOrIsAShellObject)
{
    for (const std::string& file : CorpusFiles("lnk")) {
        SCOPED_TRACE(BaseName(file));
        std::vector<std::uint8_t> bytes = ReadHostFile(file);
        CShellLink link;
        ASSERT_EQ(S_OK, link.LoadFromBytes(bytes.data(), bytes.size()));
        std::wstring path;
        HRESULT hr = link.GetPath(path, SLGP_UNCPRIORITY_);
        CLinkDetails d = link.Details();
        // S_FALSE means the link has no target at all, so every path form must also be empty.
        if (hr == S_FALSE) {
            EXPECT_TRUE(path.empty());
            EXPECT_TRUE(d.localPath.empty() && d.networkPath.empty() && d.idListPath.empty());
            continue;
        }
        ASSERT_EQ(S_OK, hr);
        // The network form first, then the local one, then the decoded ID list.
        const std::wstring& expected = !d.networkPath.empty() ? d.networkPath
                                       : !d.localPath.empty() ? d.localPath
                                       : !d.idListPath.empty() ? d.idListPath
                                                               : d.envTarget;
        // envTarget is the last fallback, used only when the network, local and ID-list paths are
        // all empty.
        EXPECT_EQ(expected, path);
    }
}

TEST_F(ShellLinkCorpus, UnchangedSaveIsByteIdentical)
{
    for (const std::string& file : CorpusFiles("lnk")) {
        SCOPED_TRACE(BaseName(file));
        std::vector<std::uint8_t> bytes = ReadHostFile(file);
        CShellLink link;
        ASSERT_EQ(S_OK, link.LoadFromBytes(bytes.data(), bytes.size()));
        EXPECT_EQ(bytes, link.SaveToBytes());
    }
}

TEST_F(ShellLinkCorpus, SettingEveryPropertyToItsOwnValueChangesNothing)
{
    for (const std::string& file : CorpusFiles("lnk")) {
        SCOPED_TRACE(BaseName(file));
        std::vector<std::uint8_t> bytes = ReadHostFile(file);
        CShellLink link;
        ASSERT_EQ(S_OK, link.LoadFromBytes(bytes.data(), bytes.size()));
        std::wstring target, dir, text, args, icon;
        int index = 0, show = 0;
        std::uint16_t hotkey = 0;
        link.GetPath(target, SLGP_UNCPRIORITY_);
        link.GetWorkingDirectory(dir);
        link.GetDescription(text);
        link.GetArguments(args);
        link.GetIconLocation(icon, index);
        link.GetHotkey(hotkey);
        link.GetShowCmd(show);
        // SetPath is skipped when no target was reported, so a link without a path is not given an
        // empty one.
        if (!target.empty())
            link.SetPath(target);
        link.SetWorkingDirectory(dir);
        link.SetDescription(text);
        link.SetArguments(args);
        link.SetIconLocation(icon, index);
        link.SetHotkey(hotkey);
        link.SetShowCmd(show);
        // Each setter receives its own getter's value, and the saved bytes must be exactly those
        // that were loaded.
        EXPECT_EQ(bytes, link.SaveToBytes());
    }
}

TEST_F(ShellLinkCorpus, NotALinkFailsCleanly)
{
    std::string bad = CorpusDir("bad") + "/ezlnk__Bad__I2GXWHL.lnk";
    std::vector<std::uint8_t> bytes = ReadHostFile(bad);
    ASSERT_FALSE(bytes.empty());
    CShellLink link;
    // A failed load leaves no target behind: GetPath then reports S_FALSE with an empty path.
    EXPECT_EQ(E_FAIL, link.LoadFromBytes(bytes.data(), bytes.size()));
    std::wstring path;
    EXPECT_EQ(S_FALSE, link.GetPath(path, SLGP_UNCPRIORITY_));
    EXPECT_TRUE(path.empty());
}

TEST_F(ShellLinkCorpus, CutExtraDataKeepsWhatIsIntact)
{
    std::string cut = CorpusDir("bad") + "/lnkparse3__extra_data.lnk";
    std::vector<std::uint8_t> bytes = ReadHostFile(cut);
    ASSERT_FALSE(bytes.empty());
    CShellLink link;
    // The extra-data section of this sample is cut short, yet the load succeeds and keeps the
    // target.
    ASSERT_EQ(S_OK, link.LoadFromBytes(bytes.data(), bytes.size()));
    std::wstring path;
    EXPECT_EQ(S_OK, link.GetPath(path, SLGP_UNCPRIORITY_));
    EXPECT_FALSE(path.empty());

    // What is written back is a whole link again, with the same target and no
    // trace of the cut block.
    std::vector<std::uint8_t> saved = link.SaveToBytes();
    ASSERT_FALSE(saved.empty());
    CShellLink again;
    ASSERT_EQ(S_OK, again.LoadFromBytes(saved.data(), saved.size()));
    std::wstring path2;
    again.GetPath(path2, SLGP_UNCPRIORITY_);
    EXPECT_EQ(path, path2);
    // The signatures match only if the cut block was left out when the link was loaded, and it
    // therefore did not reappear after the save.
    EXPECT_EQ(link.Details().blockSignatures, again.Details().blockSignatures);
    // A complete link ends its extra data with four zero bytes; the OR of the last four bytes is
    // zero only if each one is zero.
    EXPECT_EQ(0, saved[saved.size() - 1] | saved[saved.size() - 2] | saved[saved.size() - 3] |
                     saved[saved.size() - 4]);
}

// Everything the object tells about the link it holds, as one text.
std::wstring Everything(const CShellLink& link)
{
    std::wstring out, text;
    int number = 0;
    std::uint16_t hotkey = 0;
    // GetPath is called with three flag values, and each line records the returned HRESULT as well
    // as the text, so a differing status also shows up.
    for (std::uint32_t flags : {0u, SLGP_UNCPRIORITY_, SLGP_RAWPATH_}) {
        out += std::to_wstring(link.GetPath(text, flags)) + L"|" + text + L"\n";
    }
    link.GetWorkingDirectory(text);
    out += text + L"\n";
    link.GetDescription(text);
    out += text + L"\n";
    link.GetArguments(text);
    out += text + L"\n";
    link.GetIconLocation(text, number);
    out += text + L"," + std::to_wstring(number) + L"\n";
    out += std::to_wstring(link.GetIconLocationForExtract(GIL_OPENICON_, text, number)) + L"|" + text + L"," +
           std::to_wstring(number) + L"\n";
    link.GetHotkey(hotkey);
    link.GetShowCmd(number);
    out += std::to_wstring(hotkey) + L"," + std::to_wstring(number) + L"\n";
    CLinkDetails d = link.Details();
    out += d.localPath + L"|" + d.networkPath + L"|" + d.idListPath + L"|" + d.relativePath + L"|" + d.envTarget +
           L"|" + std::to_wstring(d.linkFlags) + L"|" + std::to_wstring(d.fileAttributes) + L"|" +
           std::to_wstring(d.fileSize) + L"|" + std::to_wstring(d.writeTime) + L"\n";
    for (std::uint32_t sig : d.blockSignatures)
        out += std::to_wstring(sig) + L" ";
    // The saved size is followed by every byte as one character, so any single byte that differs
    // changes the text.
    std::vector<std::uint8_t> bytes = link.SaveToBytes();
    out += L"\n" + std::to_wstring(bytes.size()) + L":";
    for (std::uint8_t b : bytes)
        out += static_cast<wchar_t>(b);
    return out;
}

// A run loads file after file into one link object, reusing its buffers: what it
// then holds must be the last file alone, nothing left over from those before,
// whether they were richer, poorer or no link at all.
TEST_F(ShellLinkCorpus, OneObjectLoadedAgainHoldsOnlyTheLastFile)
{
    std::vector<std::string> files = CorpusFiles("lnk");
    for (const std::string& bad : CorpusFiles("bad"))
        files.push_back(bad);
    // Every file is followed by the whole list in reverse, so each one is loaded after both its
    // earlier and its later neighbours. The sequence also includes the bad files, so failed loads
    // are part of it.
    std::vector<std::string> order = files;
    order.insert(order.end(), files.rbegin(), files.rend());

    CShellLink reused;
    for (const std::string& file : order) {
        SCOPED_TRACE(BaseName(file));
        std::vector<std::uint8_t> bytes = ReadHostFile(file);
        CShellLink fresh;
        // A reused object must return the same HRESULT as a fresh one, and after that it must
        // report exactly the same state.
        EXPECT_EQ(fresh.LoadFromBytes(bytes.data(), bytes.size()), reused.LoadFromBytes(bytes.data(), bytes.size()));
        EXPECT_EQ(Everything(fresh), Everything(reused));
    }
    // Clear must bring the object back to the state of a newly constructed one.
    reused.Clear();
    EXPECT_EQ(Everything(CShellLink()), Everything(reused));
}

}  // namespace
