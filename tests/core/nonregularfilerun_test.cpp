// Pipes among the shortcuts of a run, as a script file, and as the link of the
// shortcut mode: everything ends at once with a line or a failure, and the pipe is
// left a pipe.  Each case runs in a child under a time limit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "app/shortcutmode.h"
#include "childproc.h"
#include "linkfixture.h"
#include "results/resultslist.h"
#include "run/processrun.h"
#include "runhostfake.h"
#include "shortcut/scriptfile.h"

namespace {

// Adds to the link tree a working link and three named pipes. Two of the pipes carry link
// extensions in the folder a run walks, and one carries the script extension.
class SpecialFileRunTest : public CLinkTree {
protected:
    void SetUp() override
    {
        CLinkTree::SetUp();
        MakeFile("apps/app.exe", "MZ");
        MakeLink("links/fine.lnk", {L"C:\\OLD\\app.exe"});
        ASSERT_EQ(0, mkfifo(m_dir.HostPath("links/pipe.lnk").c_str(), 0666));
        ASSERT_EQ(0, mkfifo(m_dir.HostPath("links/pipe.url").c_str(), 0666));
        ASSERT_EQ(0, mkfifo(m_dir.HostPath("script.srs").c_str(), 0666));
        // Called after the pipes exist, so that the path namespace does not answer from a view
        // taken before they were made.
        CPathNamespace::Get().InvalidateCache();
    }
    // Uses lstat to prove that no run replaced a pipe with a regular file or a symbolic link.
    void TearDown() override
    {
        struct stat st;
        for (const char* pipe : {"links/pipe.lnk", "links/pipe.url", "script.srs"}) {
            ASSERT_EQ(0, lstat(m_dir.HostPath(pipe).c_str(), &st));
            EXPECT_TRUE(S_ISFIFO(st.st_mode)) << pipe << " was replaced";
        }
        CLinkTree::TearDown();
    }

    // Runs `body` in a child that must end within a second.
    static CChildResult Within1s(const std::function<int()>& body)
    {
        return RunChild(body, false, std::chrono::seconds(1));
    }
};

// Both a Check and a replace of C:\OLD with C:\NEW walk past the pipes. Each run must end in time,
// put the access message right after each pipe's name, and count no link as not saved.
TEST_F(SpecialFileRunTest, RunsReportPipesAndGoOn)
{
    const std::string cannot = "The file cannot be accessed by the system.";
    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replace" : "check");
        const CChildResult r = Within1s([&] {
            CFakeRunHost host;
            CSearchListModel list;
            CProcessRun run(host, list);
            run.m_process.m_strPath = Win("links") + L"\\";
            run.m_process.m_bPrompt = 0;
            run.m_process.m_bCheckBeforeReplace = 0;
            if (replace) {
                run.m_pCmdLine = std::make_unique<CCmdLineOptions>(L"/sC:\\OLD /rC:\\NEW");
                run.OnFindReplace();
            } else {
                run.OnCheck();
            }
            for (int i = 0; i < list.GetCount(); ++i)
                RunChildOutput(WideToUtf8(list.GetText(i)) + "\n");
            // The child exits with 1 when any link was counted as not saved, and the test below
            // expects 0.
            return run.m_nNotSaved == 0 ? 0 : 1;
        });
        // finished is false when the one-second limit ended the child.
        ASSERT_TRUE(r.finished) << "the run waited on a pipe";
        EXPECT_EQ(r.status, 0) << r.output;
        for (const char* name : {"pipe.lnk\n", "pipe.url\n"}) {
            const std::size_t at = r.output.find(name);
            ASSERT_NE(at, std::string::npos) << name << r.output;
            // The text right after the pipe's name line must begin with the cannot-access message.
            EXPECT_EQ(r.output.compare(at + std::strlen(name), cannot.size(), cannot), 0) << r.output;
        }
    }
}

TEST_F(SpecialFileRunTest, AScriptFileOrAShortcutModeLinkThatIsAPipeFails)
{
    const std::wstring script = Win("script.srs");
    CChildResult r = Within1s([&] {
        CScriptFile file;
        // Exits with 0 only when LoadScript fails, so a status of 0 shows the pipe was refused and
        // not read as a script.
        return file.LoadScript(script) ? 1 : 0;
    });
    EXPECT_TRUE(r.finished) << "reading the script waited on a pipe";
    EXPECT_EQ(r.status, 0);

    const std::wstring cmdLine = Win("links/pipe.lnk") + L" " + Win("apps/app.exe");
    r = Within1s([&] {
        // The shortcut mode's outcome is not checked here, only that it returns within the second.
        RunShortcutMode(cmdLine);
        return 0;
    });
    EXPECT_TRUE(r.finished) << "the shortcut mode waited on a pipe";
}

} // namespace
