#include "mainwnd/recentcleaner.h"

#include <gtest/gtest.h>

#include "app/messagepump.h"
#include "app/processinfo.h"
#include "journal/journalstore.h"
#include "journal/undo.h"
#include "platform/environment.h"
#include "platform/winpath.h"
#include "support/testutil.h"

namespace {

// A Wine-style prefix: drive_c mapped as C:, a user.reg whose Shell Folders key names
// the Recent folder, and that folder with shortcuts, other files and a subfolder.
class RecentCleanerTest : public ::testing::Test {
protected:
    static constexpr const char* kRecent = "prefix/drive_c/users/ann/AppData/Roaming/Microsoft/Windows/Recent";

    void SetUp() override
    {
        CPathNamespace::Get().Clear();
        CPathNamespace::Get().MapDrive(L'Z', "/");
        tmp.MakeDir(kRecent);
        CPathNamespace::Get().MapDrive(L'C', tmp.HostPath("prefix/drive_c"));
        WriteUserReg("\"C:\\\\users\\\\ann\\\\AppData\\\\Roaming\\\\Microsoft\\\\Windows\\\\Recent\"");
        ui.countText = [this](const std::wstring& text) { label = text; };
        ui.showMessage = [this](const std::wstring& text) { messages.push_back(text); };
        ui.askYesNo = [this](const std::wstring& text) {
            questions.push_back(text);
            EXPECT_EQ(bIdle, 0);  // the command counts as a run while it asks
            return answer;
        };
    }
    void TearDown() override
    {
        SetMessagePump({});
        ClearEnvironmentOverrides();
        CPathNamespace::Get().ResetToDefaults();
    }

    void WriteUserReg(const std::string& recentData)
    {
        tmp.WriteFile("prefix/user.reg",
                      "WINE REGISTRY Version 2\n\n"
                      "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] 1700000000\n"
                      "\"Recent\"=" + recentData + "\n");
    }
    void Fill()
    {
        for (const char* name : {"a.lnk", "b.url", "notes.txt", "sub/c.lnk"}) {
            if (std::string(name).find('/') != std::string::npos)
                tmp.MakeDir(std::string(kRecent) + "/sub");
            tmp.WriteFile(std::string(kRecent) + "/" + name, "x");
        }
    }
    bool Left(const std::string& name) const { return tmp.Exists(std::string(kRecent) + "/" + name); }

    CTempDir tmp;
    CProcessInfo process;
    CRecentCleanerUi ui;
    int bIdle = 1;
    bool answer = true;
    std::wstring label;
    std::vector<std::wstring> messages, questions;
};

TEST_F(RecentCleanerTest, DeletesOnlyMaskedFilesAndSubfoldersOnlyWhenAsked)
{
    Fill();
    process.m_strPath = L"D:\\kept";
    process.m_bSubdirs = 0;
    EXPECT_EQ(EmptyRecentDocuments(bIdle, process, ui), 2);
    EXPECT_EQ(questions, (std::vector<std::wstring>{L"Are you sure you want to delete 2 shortcuts?"}));
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(Left("a.lnk"));
    EXPECT_FALSE(Left("b.url"));
    EXPECT_TRUE(Left("notes.txt"));
    EXPECT_TRUE(Left("sub/c.lnk"));
    EXPECT_EQ(bIdle, 1);
    EXPECT_EQ(process.m_strPath, L"D:\\kept");
    EXPECT_EQ(label, L"Found 2 files in 1 directories");  // the walk's count stays in the label

    questions.clear();
    Fill();
    process.m_bSubdirs = 1;
    EXPECT_EQ(EmptyRecentDocuments(bIdle, process, ui), 3);
    EXPECT_EQ(questions, (std::vector<std::wstring>{L"Are you sure you want to delete 3 shortcuts?"}));
    EXPECT_FALSE(Left("sub/c.lnk"));
    EXPECT_TRUE(Left("sub"));
    EXPECT_TRUE(Left("notes.txt"));
}

TEST_F(RecentCleanerTest, NoDeletesNothingAndAnEmptyFolderAsksNothing)
{
    Fill();
    process.m_strPath = L"D:\\kept";
    answer = false;
    EXPECT_EQ(EmptyRecentDocuments(bIdle, process, ui), 0);
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_TRUE(Left("a.lnk") && Left("b.url"));
    EXPECT_EQ(process.m_strPath, L"D:\\kept");
    EXPECT_EQ(bIdle, 1);

    questions.clear();
    tmp.WriteFile(std::string(kRecent) + "/../other.lnk", "x");  // beside the folder, not in it
    for (const char* name : {"a.lnk", "b.url"})
        std::remove(tmp.HostPath(std::string(kRecent) + "/" + name).c_str());
    EXPECT_EQ(EmptyRecentDocuments(bIdle, process, ui), 0);
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(messages, (std::vector<std::wstring>{L"No documents were found"}));
}

TEST_F(RecentCleanerTest, WithoutTheValueNothingHappensSilently)
{
    Fill();
    const std::string values[] = {"\"\"", "dword:00000001", "\"" + std::string(300, 'x') + "\""};
    for (const std::string& value : values) {
        WriteUserReg(value);
        EXPECT_EQ(EmptyRecentDocuments(bIdle, process, ui), 0);
    }
    std::remove(tmp.HostPath("prefix/user.reg").c_str());
    EXPECT_EQ(EmptyRecentDocuments(bIdle, process, ui), 0);
    CPathNamespace::Get().UnmapDrive(L'C');
    EXPECT_EQ(EmptyRecentDocuments(bIdle, process, ui), 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(Left("a.lnk"));
    EXPECT_EQ(bIdle, 1);
}

TEST_F(RecentCleanerTest, TheValueMayNameEnvironmentVariables)
{
    Fill();
    SetEnvironmentOverride(L"QV_RECENT", L"C:\\users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Recent");
    WriteUserReg("str(2):\"%QV_RECENT%\"");
    EXPECT_EQ(EmptyRecentDocuments(bIdle, process, ui), 2);
    EXPECT_FALSE(Left("a.lnk"));
}

TEST_F(RecentCleanerTest, AStopRequestEndsTheDeletionsAfterTheCurrentFile)
{
    Fill();
    bool answered = false;
    int pumpedAfterYes = 0;
    ui.askYesNo = [&](const std::wstring&) { return answered = true; };
    SetMessagePump([&] {
        // The user presses Escape while the first file is being deleted.
        if (answered && ++pumpedAfterYes == 2)
            bIdle = 1;
    });
    EXPECT_EQ(EmptyRecentDocuments(bIdle, process, ui), 1);
    EXPECT_NE(Left("a.lnk"), Left("b.url"));
    EXPECT_EQ(bIdle, 1);
}

}  // namespace

namespace {

TEST_F(RecentCleanerTest, TheDeletedShortcutsComeBackWithAnUndo)
{
    CTempDir data;
    CScopedEnv dataHome("XDG_DATA_HOME", data.Host());
    Fill();
    process.m_bSubdirs = 1;
    ASSERT_EQ(EmptyRecentDocuments(bIdle, process, ui), 3);
    CJournalRun run;
    ASSERT_TRUE(LoadJournalRun(LastJournalRun(), run));
    EXPECT_EQ(CountJournalRun(run).files, 3u);
    EXPECT_EQ(ApplyUndo(run, PlanUndo(run, false), false).restored, 3);
    for (const char* name : {"a.lnk", "b.url", "sub/c.lnk"})
        EXPECT_TRUE(Left(name)) << name;
}

} // namespace
