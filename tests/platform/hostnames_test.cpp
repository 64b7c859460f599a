// Host file names that are no valid UTF-8: each must keep a wide form of its own that
// leads back to exactly its bytes, so that a name always reaches its own file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/findfile.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "support/testutil.h"

namespace {

struct CNameCase {
    const char* what;
    std::string bytes;
};

const std::vector<CNameCase>& AwkwardNames()
{
    static const std::vector<CNameCase> names = {
        {"overlong dots and slash", "\xC0\xAE\xC0\xAE\xC0\xAFvictim.lnk"},
        {"overlong three-byte dot", "\xE0\x80\xAE\xE0\x80\xAE.lnk"},
        {"invalid byte ff", "x\xFF.lnk"},
        {"invalid byte fe", "x\xFE.lnk"},
        {"encoded surrogate", "s\xED\xA0\x80.lnk"},
        {"beyond U+10FFFF", "b\xF4\x90\x80\x80.lnk"},
        {"cut-off sequence", "c\xE2\x82.lnk"},
        {"lone continuation", "d\x80.lnk"},
        {"the escape of ff, spelled as UTF-8", "x\xEE\xBF\xBF.lnk"},
        {"Latin-1 text", "caf\xE9.lnk"},
        {"valid UTF-8", "caf\xC3\xA9 \xE6\x97\xA5.lnk"},
    };
    return names;
}

TEST(HostNames, EveryNameRoundTripsAndNoTwoShareAWideForm)
{
    std::vector<std::wstring> seen;
    for (const CNameCase& c : AwkwardNames()) {
        const std::wstring wide = Utf8ToWide(c.bytes);
        EXPECT_EQ(WideToUtf8(wide), c.bytes) << c.what;
        // Invalid bytes never turn into separators or dots of their own.
        EXPECT_EQ(wide.find_first_of(L"/\\"), std::wstring::npos) << c.what;
        EXPECT_EQ(wide.find(L".."), std::wstring::npos) << c.what;
        for (const std::wstring& other : seen) {
            EXPECT_NE(wide, other) << c.what;
        }
        seen.push_back(wide);
    }
    // Well-formed text decodes as before.
    EXPECT_EQ(Utf8ToWide("caf\xC3\xA9 \xE6\x97\xA5"), L"caf\u00E9 \u65E5");
    EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80"), std::wstring(1, wchar_t(0x1F600)));
}

// Each awkward name in a folder one level down, beside a decoy one level up that the
// traversal name would otherwise reach: the listing's names open, and are written,
// as their own files only.
TEST(HostNames, ListedNamesReachTheirOwnFilesForReadingAndWriting)
{
    CTempDir dir;
    dir.WriteFile("victim.lnk", "decoy");
    for (std::size_t i = 0; i < AwkwardNames().size(); ++i)
        dir.WriteFile("sub/" + AwkwardNames()[i].bytes, "file " + std::to_string(i));
    const std::wstring root = dir.MapAsDrive(L'H');
    const std::wstring sub = root + L"sub\\";

    std::vector<std::wstring> listed;
    CFindFile finder;
    CFindData data;
    for (bool more = finder.First(sub + L"*", data); more; more = finder.Next(data))
        if (data.name != L"." && data.name != L"..")
            listed.push_back(data.name);
    ASSERT_EQ(listed.size(), AwkwardNames().size());

    for (const std::wstring& name : listed) {
        const std::string bytes = WideToUtf8(name);
        std::size_t index = AwkwardNames().size();
        for (std::size_t i = 0; i < AwkwardNames().size(); ++i)
            if (AwkwardNames()[i].bytes == bytes)
                index = i;
        ASSERT_LT(index, AwkwardNames().size()) << "listed name does not lead back to its bytes";
        const std::string expected = "file " + std::to_string(index);
        std::vector<std::uint8_t> content;
        ASSERT_EQ(ReadWholeFile(sub + name, content), S_OK) << AwkwardNames()[index].what;
        EXPECT_EQ(std::string(content.begin(), content.end()), expected) << AwkwardNames()[index].what;

        const std::string written = "new " + std::to_string(index);
        ASSERT_EQ(WriteFileAtomic(sub + name, std::vector<std::uint8_t>(written.begin(), written.end())), S_OK);
        EXPECT_EQ(ReadHostFile(dir.HostPath("sub/" + bytes)), std::vector<std::uint8_t>(written.begin(), written.end()))
            << AwkwardNames()[index].what;
    }
    EXPECT_EQ(ReadHostFile(dir.HostPath("victim.lnk")), std::vector<std::uint8_t>({'d', 'e', 'c', 'o', 'y'}));
    // The Windows form of the host path names the same file.
    const std::wstring fromHost = CPathNamespace::Get().FromHost(dir.HostPath("sub/x\xFE.lnk"));
    std::string host;
    ASSERT_TRUE(CPathNamespace::Get().Resolve(fromHost, host));
    EXPECT_EQ(host, dir.HostPath("sub/x\xFE.lnk"));
    CPathNamespace::Get().UnmapDrive(L'H');
}

} // namespace
