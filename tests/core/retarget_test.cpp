// A Replace that changes where a link points rewrites every structure that names the
// target, and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "linkfixture.h"
#include "platform/shelllink_oracle.h"
#include "shortcut/processflags.h"
#include "shortcut/shortcut.h"

namespace {

// Matches case-insensitively by upper-casing both sides. With utf16 set, a zero byte follows each
// pattern character, so "ab" becomes "A\0B\0" and matches the two-byte form of ASCII text; zero
// bytes in the file stay zero under toupper.
bool ContainsNoCase(const std::vector<std::uint8_t>& bytes, const std::string& needle, bool utf16)
{
    std::string hay(bytes.begin(), bytes.end()), pat;
    for (char c : needle) {
        pat += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (utf16)
            pat += '\0';
    }
    // Each byte goes through unsigned char so toupper gets a value it accepts even for bytes above
    // 127.
    std::transform(hay.begin(), hay.end(), hay.begin(), [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return hay.find(pat) != std::string::npos;
}

class RetargetTest : public CLinkTree {
protected:
    // Runs one Process call on the link with a single find/replace pair, the find string
    // upper-cased. m_bPrompt is cleared so no confirmation is asked. PF_NO_PATH_CHECK is passed so
    // the new path need not exist. The report text Process writes into result is returned for the
    // caller to inspect.
    std::wstring Replace(const std::string& rel, const std::wstring& find, const std::wstring& repl)
    {
        ResetConfirmState();
        CShortcut s;
        s.m_bPrompt = 0;
        std::vector<std::wstring> f{UpperCase(find)}, r{repl};
        std::wstring result;
        s.Process(Win(rel), PF_FIND | PF_REPLACE | PF_NO_PATH_CHECK, result, nullptr, &f, &r);
        return result;
    }
    // EXPECT_GE is non-fatal, so a link that fails to load still returns the Details of the
    // unloaded object and the later comparisons fail instead.
    CLinkDetails Details(const std::string& rel)
    {
        CShellLink link;
        EXPECT_GE(link.Load(Win(rel), 0), 0);
        return link.Details();
    }
};

// The old server name sits in the target, working directory, arguments and icon, so one Replace
// has to reach all four; the description says "old server" but not the server name and must be
// kept word for word.
TEST_F(RetargetTest, ANewServerLeavesNothingOfTheOldOneInTheFile)
{
    MakeLink("net.lnk", {L"\\\\OLDSRV\\share\\apps\\tool.exe", L"\\\\OLDSRV\\share\\apps", L"/data \\\\OLDSRV\\share\\data",
                         L"\\\\OLDSRV\\share\\apps\\tool.exe", 0, L"Tool on the old server"});
    std::wstring result = Replace("net.lnk", L"\\\\OLDSRV\\share", L"\\\\NEWSRV\\share");
    EXPECT_NE(result.find(L"Changed target: "), std::wstring::npos);

    // The file is searched both as single-byte and as UTF-16 text, so a leftover copy in either
    // encoding fails the test.
    const auto bytes = m_dir.ReadFile("net.lnk");
    EXPECT_FALSE(ContainsNoCase(bytes, "OLDSRV", false));
    EXPECT_FALSE(ContainsNoCase(bytes, "OLDSRV", true));
    CLinkDetails d = Details("net.lnk");
    EXPECT_EQ(d.networkPath, L"\\\\NEWSRV\\share\\apps\\tool.exe");

    // The external cross-check needs the lnkinfo tool; skipping here leaves the expectations above
    // already counted.
    if (!shelllinktest::HaveLnkinfo())
        GTEST_SKIP() << "lnkinfo (liblnk-utils) is not installed";
    auto info = shelllinktest::RunLnkinfo(m_dir.HostPath("net.lnk"));
    ASSERT_TRUE(info.ok);
    EXPECT_NE(info.Field("Network path").find("NEWSRV"), std::string::npos) << info.Field("Network path");
    EXPECT_EQ(info.Field("Description"), "Tool on the old server");
}

TEST_F(RetargetTest, ALocalTargetMovesInLinkInfoIdListAndEnvironmentBlockAlike)
{
    const std::string sample = CorpusDir("lnk");
    if (sample.empty())
        GTEST_SKIP() << "the sample corpus (../shared/corpus) is not there";
    m_dir.WriteFile("env.lnk", ReadHostFile(sample + "/ezlnk__Misc__local.file.env.lnk"));
    const CLinkDetails before = Details("env.lnk");
    ASSERT_EQ(before.localPath, L"C:\\WINDOWS\\system32\\WindowsPowerShell\\v1.0\\powershell.exe");
    CShellLink old;
    ASSERT_GE(old.Load(Win("env.lnk"), 0), 0);

    // The prefix swap turns C:\WINDOWS\system32\WindowsPowerShell\v1.0\powershell.exe into
    // D:\NEW\PS\v1.0\powershell.exe, the value every copy of the target must now hold.
    Replace("env.lnk", L"C:\\WINDOWS\\system32\\WindowsPowerShell", L"D:\\NEW\\PS");
    const std::wstring target = L"D:\\NEW\\PS\\v1.0\\powershell.exe";
    const CLinkDetails after = Details("env.lnk");
    EXPECT_EQ(after.localPath, target);
    EXPECT_EQ(after.idListPath, target);
    // The environment-block target is compared only when the rewritten file still has one.
    if (!after.envTarget.empty()) {
        EXPECT_EQ(after.envTarget, target);
    }

    // Everything that does not name the target is as it was.
    CShellLink now;
    ASSERT_GE(now.Load(Win("env.lnk"), 0), 0);
    std::wstring a, b;
    int ia = 0, ib = 0;
    old.GetWorkingDirectory(a), now.GetWorkingDirectory(b);
    EXPECT_EQ(a, b);
    old.GetArguments(a), now.GetArguments(b);
    EXPECT_EQ(a, b);
    old.GetDescription(a), now.GetDescription(b);
    EXPECT_EQ(a, b);
    old.GetIconLocation(a, ia), now.GetIconLocation(b, ib);
    EXPECT_EQ(a, b);
    EXPECT_EQ(ia, ib);
    // These four signatures are the blocks the rewrite may drop; every other block of the original
    // must survive in its original order.
    auto dropped = [](std::uint32_t sig) {
        return sig == 0xA0000003u || sig == 0xA0000005u || sig == 0xA000000Bu || sig == 0xA000000Cu;
    };
    std::vector<std::uint32_t> kept;
    for (std::uint32_t sig : before.blockSignatures)
        if (!dropped(sig))
            kept.push_back(sig);
    std::vector<std::uint32_t> now_blocks;
    for (std::uint32_t sig : after.blockSignatures)
        if (sig != 0xA0000001u)  // the environment block follows the target
            now_blocks.push_back(sig);
    // The environment block is taken out of both lists, since it may appear or vanish along with
    // the target; what remains is compared element by element, order included.
    kept.erase(std::remove(kept.begin(), kept.end(), 0xA0000001u), kept.end());
    EXPECT_EQ(now_blocks, kept);

    if (!shelllinktest::HaveLnkinfo())
        GTEST_SKIP() << "lnkinfo (liblnk-utils) is not installed";
    auto info = shelllinktest::RunLnkinfo(m_dir.HostPath("env.lnk"));
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.Field("Local path"), WideToUtf8(target));
}

} // namespace
