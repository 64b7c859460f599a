// Changes that cannot be written: each such link gets a line saying so, no "Changed"
// line, an unchanged file, and the run counts it.  Permissions are checked as an
// ordinary user would meet them: the runs happen in a child that is no root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "childproc.h"
#include "linkfixture.h"
#include "results/resultslist.h"
#include "run/processrun.h"
#include "runhostfake.h"

namespace {

struct CSaveCase {
    const char* what;
    std::string name;    // the link's file name in a folder of its own
    mode_t fileMode;
    bool ownedByRoot;    // else owned by the user the run is made as
    mode_t folderMode;
    bool saved;          // the change is expected to be written
    std::string reason;  // the end of the "could not be saved" line
};

class NotSavedTest : public CLinkTree {
protected:
    // Makes the fixture reachable for the unprivileged child and owned as the case says.
    void Prepare(const std::string& rel, const CSaveCase& c)
    {
        chmod(m_dir.Host().c_str(), 0755);
        const std::string folder = m_dir.HostPath(rel);
        const std::string file = folder + "/" + c.name;
        if (RunningAsRoot()) {
            ASSERT_EQ(0, chown(folder.c_str(), kUnprivilegedId, kUnprivilegedId));
            if (!c.ownedByRoot) {
                ASSERT_EQ(0, chown(file.c_str(), kUnprivilegedId, kUnprivilegedId));
            }
        }
        ASSERT_EQ(0, chmod(file.c_str(), c.fileMode));
        ASSERT_EQ(0, chmod(folder.c_str(), c.folderMode));
    }

    // Runs a Replace (or a Check) over `rel` in an unprivileged child; returns its
    // lines, and the count of links not saved as the last line.
    CChildResult RunIn(const std::string& rel, const std::wstring& find, const std::wstring& replace, bool check)
    {
        const std::wstring path = Win(rel) + L"\\";
        return RunChild(
            [&] {
                CFakeRunHost host;
                CSearchListModel list;
                CProcessRun run(host, list);
                run.m_process.m_strPath = path;
                run.m_process.m_bPrompt = 0;
                run.m_process.m_bShowAll = 1;
                run.m_process.m_bCheckBeforeReplace = 0;
                if (check) {
                    run.OnCheck();
                } else {
                    run.m_process.m_strSearch = find;
                    run.m_process.m_strReplace = replace;
                    run.m_pCmdLine = std::make_unique<CCmdLineOptions>(L"/s" + find + L" /r" + replace);
                    run.OnFindReplace();
                }
                for (int i = 0; i < list.GetCount(); ++i)
                    RunChildOutput(WideToUtf8(list.GetText(i)) + "\n");
                RunChildOutput(std::to_string(run.m_nNotSaved));
                return 0;
            },
            true);
    }
};

TEST_F(NotSavedTest, ALinkThatCannotBeWrittenIsReportedAndLeftAsItWas)
{
    const std::string denied = "Shortcut could not be saved: Access is denied.";
    const std::vector<CSaveCase> cases = {
        {"read-only link", "ro.lnk", 0444, false, 0755, false, denied},
        {"another user's link in the user's folder", "theirs.lnk", 0644, true, 0755, false, denied},
        {"writable link in a folder the user cannot write", "locked.lnk", 0666, false, 0555, false, denied},
        {"name of 243 bytes", std::string(239, 'n') + ".lnk", 0644, false, 0755, true, ""},
        {"name of 255 bytes", std::string(251, 'n') + ".lnk", 0644, false, 0755, true, ""},
        {"writable link", "fine.lnk", 0644, false, 0755, true, ""},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const CSaveCase& c = cases[i];
        if (c.ownedByRoot && !RunningAsRoot())
            continue;  // only root can make a file another user owns
        SCOPED_TRACE(c.what);
        const std::string rel = "case" + std::to_string(i);
        MakeLink(rel + "/" + c.name, {L"C:\\OLD\\app.exe"});
        Prepare(rel, c);
        const auto before = m_dir.ReadFile(rel + "/" + c.name);

        const CChildResult r = RunIn(rel, L"C:\\OLD", L"C:\\NEW", false);
        ASSERT_TRUE(r.finished);
        ASSERT_EQ(r.status, 0) << r.output;
        const bool changedLine = r.output.find("Changed target:") != std::string::npos;
        const std::string notSaved = r.output.substr(r.output.rfind('\n') + 1);
        if (c.saved) {
            EXPECT_TRUE(changedLine) << r.output;
            EXPECT_EQ(notSaved, "0");
            EXPECT_NE(m_dir.ReadFile(rel + "/" + c.name), before);
        } else {
            EXPECT_FALSE(changedLine) << r.output;
            EXPECT_NE(r.output.find("\n" + c.reason + "\n"), std::string::npos) << r.output;
            EXPECT_EQ(notSaved, "1");
            EXPECT_EQ(m_dir.ReadFile(rel + "/" + c.name), before);
        }
        // Nothing is left beside the link (no temporary file).
        int entries = 0;
        for (const auto& e : std::filesystem::directory_iterator(m_dir.HostPath(rel)))
            entries += e.path().filename() != "." ? 1 : 0;
        EXPECT_EQ(entries, 1);
    }
}

TEST_F(NotSavedTest, ACheckOfLinksTheUserCannotWriteOnlyReads)
{
    const CSaveCase c{"another user's read-only link", "theirs.lnk", 0444, true, 0555, false, ""};
    MakeFile("apps/app.exe", "MZ");
    MakeLink("check/" + c.name, {Win("apps/app.exe")});
    Prepare("check", c);
    chmod(m_dir.HostPath("apps").c_str(), 0755);
    chmod(m_dir.HostPath("apps/app.exe").c_str(), 0644);
    const CChildResult r = RunIn("check", L"", L"", true);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.output.find("denied"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Shortcut is valid"), std::string::npos) << r.output;
}

TEST_F(NotSavedTest, AnAddressTheFileCannotHoldIsNoChange)
{
    // The address holds a NUL; the replacement keeps it, and an INI line cannot.
    MakeFile("url/site.url", std::string("[InternetShortcut]\r\nURL=http://old.example/a\0b\r\n", 48));
    const auto before = m_dir.ReadFile("url/site.url");
    CFakeRunHost host;
    CSearchListModel list;
    CProcessRun run(host, list);
    run.m_process.m_strPath = Win("url") + L"\\";
    run.m_process.m_bPrompt = 0;
    run.m_process.m_strSearch = L"OLD.EXAMPLE";
    run.m_process.m_strReplace = L"new.example";
    run.m_pCmdLine = std::make_unique<CCmdLineOptions>(L"/sOLD.EXAMPLE /rnew.example");
    run.OnFindReplace();
    std::wstring all;
    for (int i = 0; i < list.GetCount(); ++i)
        all += list.GetText(i) + L"\n";
    EXPECT_EQ(all.find(L"Changed target"), std::wstring::npos) << WideToUtf8(all);
    EXPECT_NE(all.find(L"Shortcut could not be saved: "), std::wstring::npos) << WideToUtf8(all);
    EXPECT_EQ(run.m_nNotSaved, 1);
    EXPECT_EQ(m_dir.ReadFile("url/site.url"), before);
}

} // namespace
