/*
 * Tests SetTracking, which switches a shell link's tracking by writing the lowest bit of byte 21.
 * A network link gets that bit set or cleared and no other byte changes; local links, links
 * already in the asked state and files that are no shell links are left byte for byte. Each test
 * starts from the fixture's two links, a UNC one and a local one. The dry-run test sets the global
 * g_bDryRun and must clear it again, or later tests would stop writing.
 */
#include <gtest/gtest.h>

#include <iostream>

#include "linkfixture.h"
#include "shortcut/searchreplace.h"
#include "shortcut/tracking.h"

namespace {

class TrackingTest : public CLinkTree {
protected:
    void SetUp() override
    {
        CLinkTree::SetUp();
        MakeLink("net.lnk", {L"\\\\SRV\\share\\app.exe", L"", L"", L""});
        MakeLink("local.lnk", {Win("app.exe"), L"", L"", L""});
    }
};

TEST_F(TrackingTest, FlipsOnlyTheLowestBitOfByte21OfANetworkLink)
{
    const auto before = m_dir.ReadFile("net.lnk");
    ASSERT_GT(before.size(), 22u);
    // The bit must start clear, or setting it would show no change.
    ASSERT_EQ(before[21] & 1, 0);
    std::wstring result;
    EXPECT_EQ(SetTracking(Win("net.lnk"), result, true), ETracking::Done);
    EXPECT_EQ(result, L"");
    auto after = m_dir.ReadFile("net.lnk");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[21], before[21] | 1);
    // With byte 21 put back, comparing whole files proves no other byte was touched.
    after[21] = before[21];
    EXPECT_EQ(after, before);

    // Back again.
    EXPECT_EQ(SetTracking(Win("net.lnk"), result, false), ETracking::Done);
    EXPECT_EQ(m_dir.ReadFile("net.lnk"), before);
}

TEST_F(TrackingTest, LeavesLocalLinksAndLinksAlreadyInStateByteIdentical)
{
    const auto local = m_dir.ReadFile("local.lnk");
    std::wstring result;
    EXPECT_EQ(SetTracking(Win("local.lnk"), result, true), ETracking::LocalLink);
    EXPECT_EQ(m_dir.ReadFile("local.lnk"), local);

    // Already tracking: nothing to write, not reported as local nor as changed.
    const auto net = m_dir.ReadFile("net.lnk");
    EXPECT_EQ(SetTracking(Win("net.lnk"), result, false), ETracking::AlreadySo);
    EXPECT_EQ(result, L"");
    EXPECT_EQ(m_dir.ReadFile("net.lnk"), net);
}

TEST_F(TrackingTest, DryRunReportsButDoesNotWrite)
{
    const auto before = m_dir.ReadFile("net.lnk");
    g_bDryRun = true;
    std::wstring result;
    EXPECT_EQ(SetTracking(Win("net.lnk"), result, true), ETracking::Done);
    g_bDryRun = false;
    EXPECT_EQ(m_dir.ReadFile("net.lnk"), before);
}

TEST_F(TrackingTest, FileErrorsBecomeAResultLineWithThePath)
{
    std::wstring result;
    // A missing file still returns Done; the failure shows only as a line in result that names the
    // path.
    EXPECT_EQ(SetTracking(Win("missing.lnk"), result, true), ETracking::Done);
    EXPECT_NE(result.find(Found(Win("missing.lnk"))), std::wstring::npos);
    // Too short to hold the flags: left alone, and said so.
    MakeFile("short.lnk", std::string("L\0\0\0", 4));
    result.clear();
    EXPECT_EQ(SetTracking(Win("short.lnk"), result, true), ETracking::Done);
    // The result line starts with a newline, so it can be appended after earlier output.
    EXPECT_EQ(result, L"\nNot a shell link: the file was left as it is");
    EXPECT_EQ(m_dir.ReadFile("short.lnk").size(), 4u);
}

// Files named .lnk that are no shell links, each holding the "\\" a network link
// would: the switch must leave every byte where it was.
TEST_F(TrackingTest, FilesThatAreNoShellLinksAreNeverWritten)
{
    std::string random(600, '\0');
    unsigned seed = 12345;
    for (char& c : random)
        c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
    // The UNC marker sits mid-file, where it would lure a search for a network path.
    random.replace(300, 2, "\\\\");
    const auto net = m_dir.ReadFile("net.lnk");
    // A real link's class id with a wrong header size.
    std::string wrongSize(net.begin(), net.end());
    // The header size now fails the check, though the rest, class id included, is a real link.
    wrongSize[0] = 0x4D;
    struct CNonLink {
        const char* what;
        std::string bytes;
    };
    std::vector<CNonLink> files = {
        {"text", "meeting: notes for \\\\server\\share, bring the slides\r\n" + std::string(40, '.')},
        {"random bytes", random},
        {"link with a wrong header size", wrongSize},
        {"header cut short", std::string(net.begin(), net.begin() + 0x40)},
    };
    // An empty directory name means the corpus is absent.
    if (const std::string bad = CorpusDir("bad"); !bad.empty()) {
        for (const std::string& path : CorpusFiles("bad")) {
            const auto bytes = ReadHostFile(path);
            // Only files short of 20 bytes or not starting with the header-size byte are taken, so
            // the corpus's real but damaged links are left out.
            if (bytes.size() < 20 || bytes[0] != 0x4C)
                files.push_back({"corpus file that is no link", std::string(bytes.begin(), bytes.end())});
        }
    } else {
        std::cout << "[  NOTE    ] sample corpus absent: its damaged files are not tried\n";
    }
    for (const CNonLink& f : files) {
        MakeFile("odd.lnk", f.bytes);
        // Both directions are tried: neither setting nor clearing may write.
        for (bool nonTracking : {true, false}) {
            std::wstring result;
            EXPECT_EQ(SetTracking(Win("odd.lnk"), result, nonTracking), ETracking::Done) << f.what;
            EXPECT_EQ(result, L"\nNot a shell link: the file was left as it is") << f.what;
            const auto after = m_dir.ReadFile("odd.lnk");
            EXPECT_EQ(std::string(after.begin(), after.end()), f.bytes) << f.what;
        }
    }
}

} // namespace
