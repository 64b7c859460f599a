/*
 * Tests how the program reads environment variables and expands %NAME% references.
 * ExpandEnvironmentRefs rewrites a string in place and returns true only when the text changed.
 * GetEnvironmentVar matches names regardless of case: a non-empty override comes first, then the
 * process environment, then values derived from the host or from a Wine prefix mapped as C:. The
 * fixture maps Z: to the host root and installs overrides that TearDown clears before the default
 * drives come back. A CEnvironmentCache alive on the stack makes lookups remember their answers
 * until it ends or an override changes.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "platform/shellfolders.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "support/scopedenv.h"
#include "support/testutil.h"

namespace {

class EnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPathNamespace::Get().Clear();
        CPathNamespace::Get().MapDrive(L'Z', "/");
        SetEnvironmentOverride(L"QvA", L"C:\\X");
        // QVNEST refers to %qva% in lower case while the override was set as QvA, so expanding it
        // also checks that names ignore case.
        SetEnvironmentOverride(L"QVNEST", L"%qva%\\b");
        SetEnvironmentOverride(L"QVSELF", L"%QVSELF%");
        SetEnvironmentOverride(L"QVGROW", L"a%QVGROW%");
        SetEnvironmentOverride(L"QVLONG", std::wstring(400, L'L'));
    }
    void TearDown() override
    {
        ClearEnvironmentOverrides();
        CPathNamespace::Get().ResetToDefaults();
    }
    CTempDir tmp;
};

TEST_F(EnvironmentTest, ExpandsReferencesAsTheProgramExpects)
{
    // HOME points into the temporary folder, so values derived from the home do not depend on the
    // machine running the test.
    CScopedEnv home("HOME", tmp.HostPath("home").c_str());
    tmp.MakeDir("home");
    const std::wstring windows = GetWindowsDirectoryPath();
    // Forty references expand to forty copies of C:\X, 160 characters, which checks that the
    // number of references expanded in one string has no small limit.
    std::wstring many;
    for (int i = 0; i < 40; ++i)
        many += L"%QVA%";
    std::wstring manyExpanded;
    for (int i = 0; i < 40; ++i)
        manyExpanded += L"C:\\X";

    struct Case {
        std::wstring in, out;
        bool changed;
    } cases[] = {
        {L"%SystemRoot%\\notepad.exe", windows + L"\\notepad.exe", true},
        {L"%systemroot%", windows, true},
        {L"C:\\plain", L"C:\\plain", false},
        {L"C:\\100%\\x", L"C:\\100%\\x", false},                // one sign: nothing to expand
        // As Windows pairs the signs: "%\\%" names no variable and stays, and its
        // closing sign opens the next reference.
        {L"C:\\100%\\%QVA%", L"C:\\100%\\C:\\X", true},
        {L"%QV_NOT_DEFINED_ANYWHERE%\\y", L"%QV_NOT_DEFINED_ANYWHERE%\\y", false},  // not set: stays
        {L"Z:\\real\\50%off%x\\app.exe", L"Z:\\real\\50%off%x\\app.exe", false},
        {L"%QVA%\\50%", L"C:\\X\\50%", true},                   // a sign without a partner stays
        {L"%off%%QVA%", L"%off%C:\\X", true},
        {L"a%%b", L"a%%b", false},
        {L"%QVNEST%", L"C:\\X\\b", true},                       // a value's references expand too
        {L"%QVSELF%", L"%QVSELF%", false},                      // refers to itself: left alone, ends
        {L"%QVGROW%\\x", L"%QVGROW%\\x", false},                // grows without end: left alone
        {L"%QVLONG%\\tail", std::wstring(400, L'L') + L"\\tail", true},  // nothing cut at 260
        {many, manyExpanded, true},
        {L"%QvA%", L"C:\\X", true},
    };
    // The test expands a copy of the input, so c.in stays intact for the failure message.
    for (auto& c : cases) {
        std::wstring text = c.in;
        EXPECT_EQ(c.changed, ExpandEnvironmentRefs(text)) << testing::PrintToString(c.in);
        EXPECT_EQ(c.out, text) << testing::PrintToString(c.in);
    }
}

TEST_F(EnvironmentTest, ProcessEnvironmentWinsAndNamesIgnoreCase)
{
    CScopedEnv own("QV_PROCESS_VAR", "from process");
    CScopedEnv temp("TEMP", "/var/qv temp");
    std::wstring v;
    ASSERT_TRUE(GetEnvironmentVar(L"qv_process_var", v));
    EXPECT_EQ(L"from process", v);
    ASSERT_TRUE(GetEnvironmentVar(L"Temp", v));
    EXPECT_EQ(L"Z:\\var\\qv temp", v);  // a host-form path becomes a Windows path
    SetEnvironmentOverride(L"temp", L"T:\\override");
    ASSERT_TRUE(GetEnvironmentVar(L"TEMP", v));
    EXPECT_EQ(L"T:\\override", v);
    // An empty override does not hide the variable: the lookup falls back to the process value.
    SetEnvironmentOverride(L"TEMP", L"");
    ASSERT_TRUE(GetEnvironmentVar(L"TEMP", v));
    EXPECT_EQ(L"Z:\\var\\qv temp", v);
    EXPECT_FALSE(GetEnvironmentVar(L"QV_NOT_DEFINED_ANYWHERE", v));
    // An empty name is never found, not even through the derived standard values.
    EXPECT_FALSE(GetEnvironmentVar(L"", v));
}

// A run remembers what it looked up, undefined names included, and forgets it all when
// it ends or an override changes: nothing stale outlives the run.
TEST_F(EnvironmentTest, RunCacheRemembersWithinTheRunOnly)
{
    // The expected values come from the caches: "first" sticks despite setenv until the override
    // change at the next step drops everything remembered. After that the lookup sees "second".
    std::wstring v;
    {
        CScopedEnv own("QV_RUN_VAR", "first");
        CEnvironmentCache run;
        CEnvironmentCache nested;  // a script step inside a run
        ASSERT_TRUE(GetEnvironmentVar(L"qv_run_var", v));
        EXPECT_EQ(L"first", v);
        EXPECT_FALSE(GetEnvironmentVar(L"QV_RUN_LATER", v));
        setenv("QV_RUN_VAR", "second", 1);
        setenv("QV_RUN_LATER", "now", 1);
        ASSERT_TRUE(GetEnvironmentVar(L"QV_RUN_VAR", v));
        EXPECT_EQ(L"first", v);
        EXPECT_FALSE(GetEnvironmentVar(L"QV_RUN_LATER", v));
        // Changing an override empties the run's memory, so both the expansion and the later plain
        // lookup see current values.
        SetEnvironmentOverride(L"QVA", L"C:\\Y");
        std::wstring text = L"%QVA%";
        ExpandEnvironmentRefs(text);
        EXPECT_EQ(L"C:\\Y", text);
        ASSERT_TRUE(GetEnvironmentVar(L"QV_RUN_VAR", v));
        EXPECT_EQ(L"second", v);
        // This lookup remembers "second". The setenv to "third" is never read because the scope,
        // and the run, ends first.
        ASSERT_TRUE(GetEnvironmentVar(L"QV_RUN_VAR", v));
        setenv("QV_RUN_VAR", "third", 1);
    }
    // With the caches gone, QV_RUN_LATER, which was remembered as undefined, is found. QV_RUN_VAR
    // is expected to be gone once own's scope has ended.
    ASSERT_TRUE(GetEnvironmentVar(L"QV_RUN_LATER", v));
    EXPECT_EQ(L"now", v);
    // QV_RUN_LATER was set with a bare setenv rather than a scoped variable, so the test removes
    // it itself.
    unsetenv("QV_RUN_LATER");
    EXPECT_FALSE(GetEnvironmentVar(L"QV_RUN_VAR", v));
}

// No C: drive is mapped here, so the standard values are derived from HOME, TMPDIR and USER
// through the Z: mapping.
TEST_F(EnvironmentTest, StandardVariablesFollowTheHostWithoutWine)
{
    tmp.MakeDir("home/ann");
    CScopedEnv home("HOME", tmp.HostPath("home/ann").c_str());
    CScopedEnv tmpdir("TMPDIR", "/var/tmp");
    CScopedEnv user("USER", "ann");
    // HOMEPATH is the profile path without its first two characters, the drive letter and colon.
    // For example, Z:\tmp\x\home\ann gives \tmp\x\home\ann.
    std::map<std::wstring, std::wstring> expected = {
        {L"SystemRoot", CPathNamespace::Get().FromHost(tmp.HostPath("home/ann"))},
        {L"USERPROFILE", CPathNamespace::Get().FromHost(tmp.HostPath("home/ann"))},
        {L"SystemDrive", L"Z:"},
        {L"HOMEDRIVE", L"Z:"},
        {L"HOMEPATH", CPathNamespace::Get().FromHost(tmp.HostPath("home/ann")).substr(2)},
        {L"TMP", L"Z:\\var\\tmp"},
        {L"USERNAME", L"ann"},
    };
    for (auto& [name, value] : expected) {
        if (std::getenv(WideToUtf8(name).c_str()))
            continue;  // this machine defines it: the process environment wins
        std::wstring v;
        EXPECT_TRUE(GetEnvironmentVar(name, v)) << WideToUtf8(name);
        EXPECT_EQ(value, v) << WideToUtf8(name);
    }
    std::wstring computer;
    // Only non-emptiness is checked, since the derived computer name depends on the machine.
    if (!std::getenv("COMPUTERNAME")) {
        ASSERT_TRUE(GetEnvironmentVar(L"ComputerName", computer));
        EXPECT_FALSE(computer.empty());
    }
}

// A process whose login name has no folder in the prefix (root looking at ann's
// prefix) sees the prefix's own user: the one its registry names, else its only one.
TEST_F(EnvironmentTest, StandardVariablesNameThePrefixsOwnUser)
{
    CScopedEnv user("USER", "root");
    CScopedEnv logname("LOGNAME", "root");
    tmp.MakeDir("drive_c/windows/system32");
    tmp.MakeDir("drive_c/users/Public");
    tmp.MakeDir("drive_c/users/ann/AppData/Roaming");
    // user.reg sits beside drive_c, and the login name root has no folder under drive_c/users.
    tmp.WriteFile("user.reg", "WINE REGISTRY Version 2\n");
    CPathNamespace::Get().MapDrive(L'C', tmp.HostPath("drive_c"));
    for (const char* name : {"USERPROFILE", "HOMEPATH", "USERNAME", "APPDATA"})
        if (std::getenv(name))
            GTEST_SKIP() << name << " is set here: the process environment wins";
    struct Case {
        const char* what;
        const char* registry;  // user.reg after its first line
        const char* other;     // a second user folder ("" none)
        const wchar_t* user;
    } cases[] = {
        {"the only user", "", "", L"ann"},
        {"the registry's user among two",
         "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] 1\n"
         "\"Desktop\"=\"C:\\\\users\\\\bob\\\\Desktop\"\n",
         "drive_c/users/bob", L"bob"},
    };
    for (const Case& c : cases) {
        // bob's folder is created for the second case and stays, so that case sees two user
        // folders.
        if (*c.other)
            tmp.MakeDir(c.other);
        // Each case rewrites the whole registry: the header, a blank line, then the case's text
        // (empty for the first case).
        tmp.WriteFile("user.reg", std::string("WINE REGISTRY Version 2\n\n") + c.registry);
        // Between cases every override is dropped, including those SetUp installed, so each case
        // looks up the user afresh.
        ClearEnvironmentOverrides();
        std::wstring v;
        ASSERT_TRUE(GetEnvironmentVar(L"USERPROFILE", v)) << c.what;
        EXPECT_EQ(v, std::wstring(L"C:\\users\\") + c.user) << c.what;
        ASSERT_TRUE(GetEnvironmentVar(L"USERNAME", v)) << c.what;
        EXPECT_EQ(v, c.user) << c.what;
        std::wstring text = L"%HOMEDRIVE%%HOMEPATH%";
        ExpandEnvironmentRefs(text);
        EXPECT_EQ(text, std::wstring(L"C:\\users\\") + c.user) << c.what;
    }
}

TEST_F(EnvironmentTest, StandardVariablesFollowAWinePrefix)
{
    CScopedEnv user("USER", "ann");
    for (const char* d : {"drive_c/windows/system32", "drive_c/users/ann/AppData/Roaming",
                          "drive_c/users/ann/AppData/Local/Temp", "drive_c/Program Files", "drive_c/ProgramData"})
        tmp.MakeDir(d);
    // Mapping C: to drive_c makes the standard folders resolve inside the prefix. TEMP follows the
    // user's AppData\Local\Temp rather than the host's TMPDIR.
    CPathNamespace::Get().MapDrive(L'C', tmp.HostPath("drive_c"));
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
    } cases[] = {
        {L"SystemRoot", L"C:\\windows"},
        {L"windir", L"C:\\windows"},
        {L"SystemDrive", L"C:"},
        {L"USERPROFILE", L"C:\\users\\ann"},
        {L"HOMEDRIVE", L"C:"},
        {L"HOMEPATH", L"\\users\\ann"},
        {L"APPDATA", L"C:\\users\\ann\\AppData\\Roaming"},
        {L"LOCALAPPDATA", L"C:\\users\\ann\\AppData\\Local"},
        {L"ProgramFiles", L"C:\\Program Files"},
        {L"ProgramData", L"C:\\ProgramData"},
        {L"TEMP", L"C:\\users\\ann\\AppData\\Local\\Temp"},
    };
    for (auto& c : cases) {
        // A variable this machine sets itself would win, so its derived value cannot be checked.
        if (std::getenv(WideToUtf8(c.name).c_str()))
            continue;
        std::wstring v;
        EXPECT_TRUE(GetEnvironmentVar(c.name, v)) << WideToUtf8(c.name);
        EXPECT_EQ(c.value, v) << WideToUtf8(c.name);
    }
    std::wstring text = L"%SystemRoot%\\system32";
    EXPECT_TRUE(ExpandEnvironmentRefs(text));
    EXPECT_EQ(L"C:\\windows\\system32", text);
}

} // namespace
