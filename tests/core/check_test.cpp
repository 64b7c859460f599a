#include <gtest/gtest.h>

#include "linkfixture.h"
#include "platform/environment.h"
#include "shortcut/shortcut.h"

namespace {

class CheckTest : public CLinkTree {
protected:
    void SetUp() override
    {
        CLinkTree::SetUp();
        MakeFile("apps/app.exe", "MZ");
        MakeFile("apps/app.ico", "");
        MakeDir("work");
    }
    void TearDown() override
    {
        ClearEnvironmentOverrides();
        CLinkTree::TearDown();
    }
    std::wstring Check(const std::string& rel, int fields = 15, std::vector<std::wstring> ignore = {})
    {
        CShortcut s;
        s.m_nSearchFields = fields;
        s.m_ignoreList = std::move(ignore);
        std::wstring result = L"stale";
        s.Process(Win(rel), PF_CHECK, result, nullptr, nullptr, nullptr);
        return result;
    }
};

TEST_F(CheckTest, ReportsMissingTargetAndWorkingFolderWithTheirValues)
{
    const std::wstring app = Win("apps/app.exe"), gone = Win("gone/old.exe"), work = Win("work");
    const std::wstring icon = Win("apps/app.ico"), moved = Win("moved");
    MakeLink("l/valid.lnk", {app, work, L"", icon});
    MakeLink("l/target.lnk", {gone, work, L"", icon});
    MakeLink("l/workdir.lnk", {app, moved, L"", icon});
    MakeLink("l/both.lnk", {gone, moved, L"", icon});

    EXPECT_EQ(Check("l/valid.lnk"), L"");
    EXPECT_EQ(Check("l/target.lnk"), L"\nTarget not found: " + Found(gone));
    EXPECT_EQ(Check("l/workdir.lnk"), L"\nWorking Dir not found: " + Found(moved));
    EXPECT_EQ(Check("l/both.lnk"),
              L"\nTarget not found: " + Found(gone) + L"\nWorking Dir not found: " + Found(moved));
    // Bit 1 governs the target and bit 4 the working folder.
    EXPECT_EQ(Check("l/both.lnk", 4), L"\nWorking Dir not found: " + Found(moved));
    EXPECT_EQ(Check("l/both.lnk", 1), L"\nTarget not found: " + Found(gone));
    EXPECT_EQ(Check("l/both.lnk", 0), L"");
}

TEST_F(CheckTest, AMissingIconIsReportedOnlyBesideAnotherProblem)
{
    const std::wstring app = Win("apps/app.exe"), gone = Win("gone/old.exe");
    const std::wstring noIcon = Win("icons/none.ico");
    MakeLink("l/icononly.lnk", {app, L"", L"", noIcon});
    MakeLink("l/iconandtarget.lnk", {gone, L"", L"", noIcon});
    MakeLink("l/star.lnk", {gone, L"", L"", L"*"});

    EXPECT_EQ(Check("l/icononly.lnk"), L"");
    std::wstring r = Check("l/iconandtarget.lnk");
    EXPECT_EQ(r.rfind(L"\nTarget not found: " + Found(gone), 0), 0u) << "got: " << r.size();
    EXPECT_NE(r.find(noIcon), std::wstring::npos);
    // "*" names the shell's own image list: never an icon line.
    EXPECT_EQ(Check("l/star.lnk"), L"\nTarget not found: " + Found(gone));
}

TEST_F(CheckTest, IgnoredTargetsGetNoLinesAtAll)
{
    const std::wstring gone = Win("temp2/old.exe");
    MakeLink("l/ignored.lnk", {gone, Win("moved"), L"", L""});
    // An entry matches anywhere in the path: T:\TEMP also covers T:\TEMP2.
    EXPECT_EQ(Check("l/ignored.lnk", 15, {L"T:\\TEMP"}), L"");
    EXPECT_NE(Check("l/ignored.lnk", 15, {L"X:\\OTHER"}), L"");
}

TEST_F(CheckTest, EnvironmentReferencesAreTestedExpanded)
{
    SetEnvironmentOverride(L"QVAPPS", Win("apps"));
    MakeDir("100%");
    MakeFile("100%/tool.exe", "MZ");
    MakeLink("l/env.lnk", {L"%QVAPPS%\\app.exe", L"", L"", L""});
    MakeLink("l/percent.lnk", {Win("100%/tool.exe"), L"", L"", L""});
    EXPECT_EQ(Check("l/env.lnk"), L"");
    EXPECT_EQ(Check("l/percent.lnk"), L"");
}

TEST_F(CheckTest, DamagedOrMissingFilesGiveALoadLine)
{
    MakeFile("l/garbage.lnk", std::string(200, '\x07'));
    EXPECT_EQ(Check("l/garbage.lnk"), L"\nFailed to load shortcut.");
    std::wstring missing = Check("l/missing.lnk");
    EXPECT_FALSE(missing.empty());
    EXPECT_EQ(missing.find(L'\r'), std::wstring::npos);
}

} // namespace
