// A run over a tree that symbolic links and hard links lead into and out of: each
// file is processed once, and nothing outside the tree is ever written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>

#include "linkfixture.h"
#include "results/resultslist.h"
#include "run/processrun.h"
#include "runhostfake.h"

namespace {

class SymlinkRunTest : public CLinkTree {
protected:
    void SetUp() override
    {
        CLinkTree::SetUp();
        MakeLink("outside/real.lnk", {L"C:\\apps\\real.exe"});
        MakeLink("outside/dir/inner.lnk", {L"C:\\apps\\inner.exe"});
        MakeLink("tree/own.lnk", {L"C:\\apps\\own.exe"});
        MakeLink("tree/sub/deep.lnk", {L"C:\\apps\\deep.exe"});
        ASSERT_EQ(0, symlink("../outside/real.lnk", m_dir.HostPath("tree/file-out.lnk").c_str()));
        ASSERT_EQ(0, symlink("../outside/dir", m_dir.HostPath("tree/dir-out").c_str()));
        ASSERT_EQ(0, symlink("own.lnk", m_dir.HostPath("tree/alias.lnk").c_str()));
        ASSERT_EQ(0, symlink("sub", m_dir.HostPath("tree/sub-again").c_str()));
        ASSERT_EQ(0, link(m_dir.HostPath("tree/own.lnk").c_str(), m_dir.HostPath("tree/hard.lnk").c_str()));
        CPathNamespace::Get().InvalidateCache();
    }

    std::wstring TargetOf(const std::string& rel)
    {
        CShellLink link;
        std::wstring target;
        EXPECT_GE(link.Load(Win(rel), STGM_READ_), 0) << rel;
        link.GetPath(target, SLGP_UNCPRIORITY_);
        return target;
    }

    void Replace(const std::wstring& find, const std::wstring& replace)
    {
        run.m_process.m_strPath = Win("tree") + L"\\";
        run.m_process.m_bSubdirs = 1;
        run.m_process.m_bPrompt = 0;
        run.m_process.m_bCheckBeforeReplace = 0;
        run.m_process.m_strSearch = find;
        run.m_process.m_strReplace = replace;
        run.m_pCmdLine = std::make_unique<CCmdLineOptions>(L"/s" + find + L" /r" + replace);
        run.OnFindReplace();
    }

    std::vector<std::wstring> Lines() const
    {
        std::vector<std::wstring> out;
        for (int i = 0; i < list.GetCount(); ++i)
            out.push_back(list.GetText(i));
        return out;
    }

    CFakeRunHost host;
    CSearchListModel list;
    CProcessRun run{host, list};
};

TEST_F(SymlinkRunTest, EachFileIsChangedOnceAndNothingOutsideTheTreeIsWritten)
{
    const auto real = m_dir.ReadFile("outside/real.lnk");
    const auto inner = m_dir.ReadFile("outside/dir/inner.lnk");
    // A replacement that would show a second application: C:\QV\QV\...
    Replace(L"C:\\", L"C:\\QV\\");

    EXPECT_EQ(m_dir.ReadFile("outside/real.lnk"), real);
    EXPECT_EQ(m_dir.ReadFile("outside/dir/inner.lnk"), inner);
    // own.lnk, its symbolic link and its hard link are one file, changed once under
    // the name the walk met first, in place: every name sees the one change.
    EXPECT_EQ(TargetOf("tree/own.lnk"), L"C:\\QV\\apps\\own.exe");
    EXPECT_EQ(TargetOf("tree/hard.lnk"), L"C:\\QV\\apps\\own.exe");
    EXPECT_EQ(TargetOf("tree/alias.lnk"), TargetOf("tree/own.lnk"));
    EXPECT_EQ(TargetOf("tree/sub/deep.lnk"), L"C:\\QV\\apps\\deep.exe");
    // The symbolic links themselves are still links to where they led.
    char buf[256] = {};
    ASSERT_GT(readlink(m_dir.HostPath("tree/file-out.lnk").c_str(), buf, sizeof buf - 1), 0);
    EXPECT_STREQ(buf, "../outside/real.lnk");

    // The two links that lead out are reported as not saved; the run says so.
    const std::wstring refused = L"Shortcut was not saved: it is reached through a symbolic link that leads "
                                 L"outside the searched folders";
    const auto lines = Lines();
    int refusals = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == refused) {
            ++refusals;
            ASSERT_GT(i, 0u);
            const std::wstring& file = lines[i - 1];
            EXPECT_TRUE(file.find(L"file-out.lnk") != std::wstring::npos ||
                        file.find(L"dir-out\\inner.lnk") != std::wstring::npos)
                << WideToUtf8(file);
        }
    EXPECT_EQ(refusals, 2);
    EXPECT_EQ(run.m_nNotSaved, 2);
    for (const std::wstring& line : lines) {
        EXPECT_EQ(line.find(L"QV\\QV"), std::wstring::npos) << WideToUtf8(line);
    }
}

TEST_F(SymlinkRunTest, ACheckReadsThroughLinksButReportsEachFileOnce)
{
    run.m_process.m_strPath = Win("tree") + L"\\";
    run.m_process.m_bSubdirs = 1;
    run.m_process.m_bShowAll = 1;
    run.OnCheck();
    int fileLines = 0;
    for (const std::wstring& line : Lines())
        if (line.rfind(L"Processing file : ", 0) == 0)
            ++fileLines;
    // own/alias/hard are one file, sub/deep and sub-again/deep one more; the two
    // outside files are read through their links.
    EXPECT_EQ(fileLines, 4);
    EXPECT_EQ(run.m_nNotSaved, 0);
}

} // namespace
