#include <gtest/gtest.h>

#include "linkfixture.h"
#include "platform/environment.h"
#include "platform/icons.h"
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

// A one-image .ico file (16 x 16, 32 bits): something icons can be read from.
std::string IcoFile()
{
    auto put = [](std::string& s, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const std::uint32_t imageSize = 40 + 16 * 16 * 4 + 16 * 4;
    std::string f;
    put(f, 0, 2), put(f, 1, 2), put(f, 1, 2);                      // header: one icon
    put(f, 16, 1), put(f, 16, 1), put(f, 0, 2), put(f, 1, 2), put(f, 32, 2);
    put(f, imageSize, 4), put(f, 22, 4);                            // its directory entry
    put(f, 40, 4), put(f, 16, 4), put(f, 32, 4), put(f, 1, 2), put(f, 32, 2);
    f.append(24, '\0');                                             // the image header
    for (int i = 0; i < 16 * 16; ++i)
        put(f, 0xFF2040C0u, 4);                                     // opaque pixels
    f.append(16 * 4, '\0');                                         // and an empty mask
    return f;
}

// The icon line names the file the shortcut's icon would be shown from: the icon file
// it names, or its target when only the target has an icon.  (The working folder is
// missing in every case, so the icon is looked at.)
TEST_F(CheckTest, TheIconLineNamesTheFileTheIconWouldComeFrom)
{
    MakeFile("icons/real.ico", IcoFile());
    MakeFile("icons/stub.dll", "MZ");
    MakeDir("icons/folder.ico");
    const std::wstring app = Win("apps/app.exe"), ico = Win("icons/real.ico"), stub = Win("icons/stub.dll");
    const std::wstring none = Win("icons/none.ico"), folder = Win("icons/folder.ico"), gone = Win("gone/old.exe");
    ASSERT_TRUE(ExtractIcon(ico, 0, false)) << "the sample icon file must hold an icon";
    const std::wstring missingIcon = L"\nIcon file not found: ";
    struct Case {
        std::wstring target, icon, iconLine;
    } cases[] = {
        {app, stub, L""},  // the icon file is there, with or without images
        {app, ico, L""},
        {gone, stub, L""},
        {ico, none, L""},  // missing, but the target has an icon and is there
        {app, none, missingIcon + Found(none)},
        {gone, none, missingIcon + Found(none)},
        {ico, folder, L""},  // a folder is no icon file; the target stands in
        {app, folder, missingIcon + Found(folder)},
        {gone, L"*", L""},
        {gone, L"", missingIcon + Found(L"")},  // the target's own icon: no file of its own
        {Win("gone/old.txt"), L"", L"\nCould not get icon.  A default icon is used."},
    };
    const std::wstring moved = Win("moved");
    int n = 0;
    for (const Case& c : cases) {
        const std::string rel = "l/icon" + std::to_string(++n) + ".lnk";
        MakeLink(rel, {c.target, moved, L"", c.icon});
        std::wstring expected = L"\nWorking Dir not found: " + Found(moved) + c.iconLine;
        if (c.target.find(L"gone") != std::wstring::npos)
            expected = L"\nTarget not found: " + Found(c.target) + expected;
        EXPECT_EQ(Check(rel), expected) << rel << " target " << testing::PrintToString(c.target) << " icon "
                                        << testing::PrintToString(c.icon);
    }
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
