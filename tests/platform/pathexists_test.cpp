#include "platform/pathexists.h"

#include <gtest/gtest.h>

#include "platform/environment.h"
#include "platform/winpath.h"
#include "support/testutil.h"

namespace {

TEST(PathExistsTest, BothFormsOverAFolderTree)
{
    CTempDir tmp;
    tmp.WriteFile("Dir/File.txt", "x");
    tmp.MakeDir("Dir/Sub");
    tmp.MakeDir("share/Docs");
    CPathNamespace& ns = CPathNamespace::Get();
    ns.Clear();
    tmp.MapAsDrive(L'T');
    ns.MapShare(L"\\\\srv\\pub", tmp.HostPath("share"));
    SetEnvironmentOverride(L"QVROOT", L"T:");

    struct Case {
        const wchar_t* path;
        bool fileOrDir;
        bool fileOnly;
    } cases[] = {
        {L"", true, false},
        {L"Q:", true, false},  // shorter than four characters: taken as existing
        {L"Q:\\", true, false},
        {L"T:\\dir", true, false},
        {L"T:\\DIR\\", true, false},
        {L"T:\\dir\\\\", false, false},  // only one trailing backslash is dropped
        {L"T:/dir/file.TXT", true, true},
        {L"T:\\dir\\file.txt\\", true, false},
        {L"T:\\dir\\missing.txt", false, false},
        {L"U:\\dir\\file.txt", false, false},
        {L"T:\\dir\\*.txt", true, true},
        {L"T:\\dir\\f?le.*", true, true},
        {L"T:\\dir\\*.zip", false, false},
        {L"T:\\di?", true, false},
        {L"%QVROOT%\\Dir\\File.txt", true, true},
        {L"%QVROOT%\\Dir\\Sub", true, false},
        {L"\\\\srv\\pub", true, false},  // a share's root exists though no search finds it
        {L"\\\\SRV\\PUB\\", true, false},
        {L"\\\\srv\\pub\\docs", true, false},
        {L"\\\\srv\\other", false, false},
        {L"\\\\srv\\pub\\..\\other\\x", false, false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.fileOrDir, PathExists(c.path, true)) << testing::PrintToString(std::wstring(c.path));
        EXPECT_EQ(c.fileOnly, PathExists(c.path, false)) << testing::PrintToString(std::wstring(c.path));
    }
    ClearEnvironmentOverrides();
    ns.ResetToDefaults();
}

} // namespace
