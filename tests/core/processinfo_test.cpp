/*
 * Checks CProcessInfo, the record of search settings, against an in-memory profile that logs every
 * access. The tests cover the values a new record holds, the defaults LoadProfile gives from an
 * empty profile, and the exact order of entries read and written. They also cover a save-then-load
 * round trip and how DefaultProcessPath chooses a starting folder from the Start Menu or the
 * Windows folder. Each test installs the recording profile with SetProfile and clears the path
 * namespace, so only the drives a test maps exist.
 */
#include "app/processinfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/profile.h"
#include "platform/shellfolders.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "support/testutil.h"

namespace {

// A memory store that also records which values are read and written, in order.
class CRecordingProfile : public CMemoryProfile {
public:
    // Each override logs "section/entry" before delegating, so the logs can be compared with
    // kPersistedOrder.
    std::wstring GetString(const std::wstring& s, const std::wstring& e, const std::wstring& d) override
    {
        reads.push_back(s + L"/" + e);
        return CMemoryProfile::GetString(s, e, d);
    }
    int GetInt(const std::wstring& s, const std::wstring& e, int d) override
    {
        reads.push_back(s + L"/" + e);
        return CMemoryProfile::GetInt(s, e, d);
    }
    bool WriteString(const std::wstring& s, const std::wstring& e, const std::wstring& v) override
    {
        writes.push_back(s + L"/" + e);
        return CMemoryProfile::WriteString(s, e, v);
    }
    bool WriteInt(const std::wstring& s, const std::wstring& e, int v) override
    {
        writes.push_back(s + L"/" + e);
        return CMemoryProfile::WriteInt(s, e, v);
    }
    // Reads are logged from GetString and GetInt, writes from WriteString and WriteInt.
    std::vector<std::wstring> reads;
    std::vector<std::wstring> writes;
};

// This is the order in which LoadProfile reads and SaveProfile writes its thirteen entries.
// m_bMakeTracking, m_bMakeNonTracking and m_strIgnoreDrives have no entry.
const std::vector<std::wstring> kPersistedOrder = {
    L"Settings/Search_string", L"Settings/Replace_string", L"Settings/Mask", L"Settings/Path",
    L"Flags/Search_subdir", L"Flags/Show All", L"Flags/Prompt on replace", L"Flags/Search fields",
    L"Options/Output_File", L"Options/Append to output file", L"Options/Show Progress",
    L"Options/UNC left", L"Options/Check before replace",
};

class ProcessInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPathNamespace::Get().Clear();
        // From here on, LoadProfile and SaveProfile go through the recording profile.
        SetProfile(&profile);
    }
    void TearDown() override
    {
        // The profile is a fixture member, so it is unhooked before the fixture destroys it.
        SetProfile(nullptr);
        CPathNamespace::Get().ResetToDefaults();
    }
    CRecordingProfile profile;
};

TEST_F(ProcessInfoTest, FreshRecordHasTheInitialValues)
{
    const CProcessInfo info;
    EXPECT_EQ(info.m_strReplace, L"");
    EXPECT_EQ(info.m_strSearch, L"");
    EXPECT_EQ(info.m_bSubdirs, 0);
    EXPECT_EQ(info.m_bShowAll, 0);
    // Check-before-replace and UNC-left start at 1, and m_nSearchFields starts at 15.
    EXPECT_EQ(info.m_bCheckBeforeReplace, 1);
    EXPECT_EQ(info.m_bUncLeft, 1);
    EXPECT_EQ(info.m_bMakeTracking, 0);
    EXPECT_EQ(info.m_bMakeNonTracking, 0);
    EXPECT_EQ(info.m_strPath, L"");
    EXPECT_EQ(info.m_strOutputFile, L"");
    EXPECT_EQ(info.m_strMask, L"*.lnk;*.url");
    EXPECT_EQ(info.m_strIgnoreDrives, L"");
    EXPECT_EQ(info.m_bPrompt, 1);  // unlike a record loaded from an empty profile
    EXPECT_EQ(info.m_bShowProgress, 0);
    EXPECT_EQ(info.m_bAppend, 0);
    EXPECT_EQ(info.m_nSearchFields, 15);
}

TEST_F(ProcessInfoTest, EmptyProfileGivesTheLoadingDefaults)
{
    CProcessInfo info;
    info.LoadProfile();
    EXPECT_EQ(info.m_strSearch, L"");
    EXPECT_EQ(info.m_strReplace, L"");
    // An empty profile turns subfolder search on and prompting off, both different from what the
    // constructor gives.
    EXPECT_EQ(info.m_bSubdirs, 1);
    EXPECT_EQ(info.m_bShowAll, 0);
    EXPECT_EQ(info.m_bPrompt, 0);
    EXPECT_EQ(info.m_nSearchFields, 15);
    EXPECT_EQ(info.m_strMask, L"*.lnk;*.url");
    EXPECT_EQ(info.m_strOutputFile, L"");
    EXPECT_EQ(info.m_bCheckBeforeReplace, 1);
    EXPECT_EQ(info.m_bUncLeft, 1);
    EXPECT_EQ(info.m_bShowProgress, 0);
    EXPECT_EQ(info.m_bAppend, 0);
    // The loaded default path is not empty, ends with a backslash and equals DefaultProcessPath.
    ASSERT_FALSE(info.m_strPath.empty());
    EXPECT_EQ(info.m_strPath.back(), L'\\');
    EXPECT_EQ(info.m_strPath, DefaultProcessPath());
    // Every persisted entry is read exactly once, in the listed order.
    EXPECT_EQ(profile.reads, kPersistedOrder);
}

TEST_F(ProcessInfoTest, StoredPathIsNotAltered)
{
    // A stored path without a trailing backslash comes back as stored, unlike the default, which
    // ends with one.
    profile.WriteString(L"Settings", L"Path", L"D:\\Links");
    CProcessInfo info;
    info.LoadProfile();
    EXPECT_EQ(info.m_strPath, L"D:\\Links");
}

TEST_F(ProcessInfoTest, SaveThenLoadRestoresThePersistedFieldsOnly)
{
    CProcessInfo saved;
    saved.m_strReplace = L"E:\\New|F:\\New";
    saved.m_strSearch = L"C:\\Old|D:\\Old";
    saved.m_bSubdirs = 0;
    saved.m_bShowAll = 1;
    saved.m_bCheckBeforeReplace = 0;
    saved.m_bUncLeft = 0;
    saved.m_bMakeTracking = 1;
    saved.m_bMakeNonTracking = 1;
    saved.m_strPath = L"D:\\Links\\";
    saved.m_strOutputFile = L"C:\\out.txt";
    saved.m_strMask = L"*.lnk;~*Copy*";
    saved.m_strIgnoreDrives = L"A:|B:";
    saved.m_bPrompt = 0;
    saved.m_bShowProgress = 1;
    saved.m_bAppend = 1;
    saved.m_nSearchFields = 5;
    saved.SaveProfile();
    // The script-only fields set above cause no extra writes.
    EXPECT_EQ(profile.writes, kPersistedOrder);

    CProcessInfo loaded;
    loaded.LoadProfile();
    EXPECT_EQ(loaded.m_strReplace, saved.m_strReplace);
    EXPECT_EQ(loaded.m_strSearch, saved.m_strSearch);
    EXPECT_EQ(loaded.m_bSubdirs, 0);
    EXPECT_EQ(loaded.m_bShowAll, 1);
    EXPECT_EQ(loaded.m_bCheckBeforeReplace, 0);
    EXPECT_EQ(loaded.m_bUncLeft, 0);
    EXPECT_EQ(loaded.m_strPath, saved.m_strPath);
    EXPECT_EQ(loaded.m_strOutputFile, saved.m_strOutputFile);
    EXPECT_EQ(loaded.m_strMask, saved.m_strMask);
    EXPECT_EQ(loaded.m_bPrompt, 0);
    EXPECT_EQ(loaded.m_bShowProgress, 1);
    EXPECT_EQ(loaded.m_bAppend, 1);
    EXPECT_EQ(loaded.m_nSearchFields, 5);
    // Script-only fields never reach the profile.
    EXPECT_EQ(loaded.m_bMakeTracking, 0);
    EXPECT_EQ(loaded.m_bMakeNonTracking, 0);
    EXPECT_EQ(loaded.m_strIgnoreDrives, L"");
}

TEST_F(ProcessInfoTest, DefaultPathIsTwoLevelsAboveTheStartMenu)
{
    CTempDir c;
    c.MakeDir("windows");
    // With a Start Menu at "users/<name>/Start Menu", two levels up is "users".
    c.MakeDir("users/" + WideToUtf8(CurrentUserName()) + "/Start Menu");
    CPathNamespace::Get().MapDrive(L'C', c.Host());
    EXPECT_EQ(DefaultProcessPath(), L"C:\\users\\");
}

TEST_F(ProcessInfoTest, DefaultPathFallsBackToTheWindowsDirectory)
{
    CTempDir c;
    c.MakeDir("windows");
    CPathNamespace::Get().MapDrive(L'C', c.Host());
    std::wstring startMenu;
    // Without a Start Menu folder, GetSpecialFolder fails and DefaultProcessPath falls back to the
    // Windows folder, still with a trailing backslash.
    ASSERT_FALSE(GetSpecialFolder(ESpecialFolder::StartMenu, startMenu));
    EXPECT_EQ(DefaultProcessPath(), L"C:\\windows\\");
}

} // namespace
