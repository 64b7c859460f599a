// Where results go besides the list: the Copy command, the "Clipboard" and "Default
// Printer" output destinations (a private CUPS scheduler with a PDF queue stands in
// for the printer), and the Empty Recent Files command of the main window.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <sstream>

#include "app/messages.h"
#include "mainwnd/pathcombo_ui.h"
#include "mainwnd/recentcleaner.h"
#include "platform/codepage.h"
#include "platform/shelllink/linkfile.h"
#include "privatecups.h"
#include "promptfixture.h"
#include "results/clipfile.h"
#include "results/defaultprinter_ui.h"
#include "results/printlayout_ui.h"
#include "testclipboard.h"

namespace {

using guitest::CPrivateCups;
using guitest::PromptFixture;
using guitest::RunLoopUntil;
using guitest::SendCommand;

using guitest::ClipboardText;
using guitest::SetClipboard;

std::wstring Joined(const std::vector<std::wstring>& lines)
{
    std::wstring text;
    for (const std::wstring& line : lines)
        text += line + L"\r\n";
    return text;
}

// Runs of blanks as one: text extraction measures the gaps between words and does not
// always give two blanks back as two.
std::wstring Squeezed(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text)
        if (c != L' ' || out.empty() || out.back() != L' ')
            out += c;
    return out;
}

// The text of each page of a PDF, each line without trailing blanks, empty lines left out.
std::vector<std::vector<std::wstring>> PdfPages(const std::string& pdf)
{
    const std::string text = CPrivateCups::Run("pdftotext -layout -enc UTF-8 '" + pdf + "' -");
    std::vector<std::vector<std::wstring>> pages(1);
    std::string line;
    for (char c : text) {
        if (c == '\f') {
            pages.emplace_back();
            continue;
        }
        if (c != '\n') {
            line += c;
            continue;
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (!line.empty())
            pages.back().push_back(wxString::FromUTF8(line).ToStdWstring());
        line.clear();
    }
    while (!pages.empty() && pages.back().empty())
        pages.pop_back();
    return pages;
}

class DestinationsTest : public PromptFixture {
protected:
    void TearDown() override
    {
        PromptFixture::TearDown();
        SetAnsiCodePage(1252);
    }

    // `count` valid Internet shortcuts, and one whose name makes its file line wider
    // than a printed page.
    void MakeReportTree(int count, const std::string& longName = std::string())
    {
        for (int i = 0; i < count; ++i)
            m_tmp.WriteFile("report/l" + std::to_string(100 + i) + ".url", UrlFile());
        if (!longName.empty())
            m_tmp.WriteFile("report/" + longName + ".url", UrlFile());
    }

    // A Check from the window over `folder` with Show All, reporting to `output`; waits
    // until the run is over.
    void RunCheck(const std::wstring& folder, const std::wstring& output)
    {
        Dlg()->GetPathBox()->ChangeValue(folder);
        Dlg()->GetShowAllBox()->SetValue(true);
        Dlg()->GetProcess().m_strOutputFile = output;
        // An earlier run's lines must not pass for this run's.
        Dlg()->GetResultsList()->ResetContent();
        guitest::PostCommandEvent(Dlg(), cmd::kCheck);
        ASSERT_TRUE(RunLoopUntil([this] { return Dlg()->GetRun().IsIdle() && !Lines().empty(); }, 60000));
    }
};

// ---------------------------------------------------------------- Copy

TEST_F(DestinationsTest, CopyIsEnabledForAListWithLinesAndCopiesTheSelection)
{
    Open();
    EXPECT_FALSE(Dlg()->IsCommandEnabled(cmd::kCopy)) << "nothing to copy";
    SetClipboard("before");
    SendCommand(Dlg(), cmd::kCopy);
    EXPECT_EQ(ClipboardText(), L"before");

    CSearchListModel& model = Dlg()->GetResultsList()->GetModel();
    for (int i = 0; i < 10; ++i) {
        std::wstring line = i == 0 ? LoadMessage(2100) + L"\x01\x01" L"C:\\Links\\a.lnk"
                                   : L"detail \x01\x02" + std::to_wstring(i) + L"\x01\x03";
        model.ReportLine(nullptr, line);
    }
    EXPECT_TRUE(Dlg()->IsCommandEnabled(cmd::kCopy));
    SendCommand(Dlg(), cmd::kCopy);
    std::vector<std::wstring> all = {L"Processing file : C:\\Links\\a.lnk"};
    for (int i = 1; i < 10; ++i)
        all.push_back(L"detail " + std::to_wstring(i));
    EXPECT_EQ(ClipboardText(), Joined(all)) << "no selection copies every line";

    for (int row : {0, 4, 7})
        model.SetSel(row, true);
    SendCommand(Dlg(), cmd::kCopy);
    EXPECT_EQ(ClipboardText(), Joined({all[0], all[4], all[7]}));

    // While a run goes on, the command is off and does nothing when it arrives anyway.
    SetClipboard("before");
    Dlg()->GetRun().m_bIdle = 0;
    EXPECT_FALSE(Dlg()->IsCommandEnabled(cmd::kCopy));
    SendCommand(Dlg(), cmd::kCopy);
    Dlg()->GetRun().m_bIdle = 1;
    EXPECT_EQ(ClipboardText(), L"before");

    // The list's context menu carries the same command with the same state.
    std::unique_ptr<wxMenu> menu = Dlg()->GetResultsList()->LoadContextMenu();
    ASSERT_TRUE(menu);
    Dlg()->GetResultsList()->UpdateMenuItems(*menu);
    wxMenuItem* copy = menu->FindItem(CQVListBox::ID_COPY);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsEnabled());
}

// ---------------------------------------------------------------- the clipboard destination

TEST_F(DestinationsTest, ARunToTheClipboardLeavesItsReportThere)
{
    // A name the ANSI code page cannot hold comes back with its default character.
    m_tmp.WriteFile("report/caf\xc3\xa9.url", UrlFile());
    m_tmp.WriteFile("report/\xce\xa9mega.url", UrlFile());
    Open();
    SetClipboard("earlier text");
    Dlg()->GetProcess().m_bAppend = 1;  // the clipboard takes this run's text only
    RunCheck(WinPath("report"), L"cLiPbOaRd");
    std::vector<std::wstring> lines = Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.back(), L"Found 2 files in 1 directories");
    std::wstring expected = Joined(lines);
    std::replace(expected.begin(), expected.end(), L'\u03a9', L'?');
    EXPECT_NE(expected.find(L"caf\u00e9.url\r\n"), std::wstring::npos);
    EXPECT_NE(expected.find(L"\\?mega.url\r\n"), std::wstring::npos);
    EXPECT_EQ(ClipboardText(), expected);
    EXPECT_EQ(m_messages, (std::vector<std::wstring>{LoadMessage(2147)}));
    // The list keeps the name as it is.
    EXPECT_NE(std::find(Lines().begin(), Lines().end(), L"Processing file : " + WinPath("report") + L"\u03a9mega.url"),
              Lines().end());
}

TEST_F(DestinationsTest, ACommandLineRunReachesTheClipboard)
{
    MakeReportTree(2);
    SetClipboard("earlier text");
    Open(L"/c /p\"" + WinPath("report") + L"\" /o\"Clipboard\"");
    ASSERT_TRUE(RunLoopUntil([this] { return Dlg()->GetRun().IsIdle() && !Lines().empty(); }, 20000));
    EXPECT_EQ(ClipboardText(), L"Found 2 files in 1 directories - All shortcuts are valid\r\n");
    EXPECT_TRUE(m_messages.empty());
}

// ---------------------------------------------------------------- the printer destination

TEST_F(DestinationsTest, WithoutACupsServerThePrinterFailsFastAndTheRunGoesOn)
{
    // A socket nobody listens on: the printer check must not wait for GTK's printing.
    setenv("CUPS_SERVER", m_tmp.HostPath("no-cups.sock").c_str(), 1);
    MakeReportTree(3);
    Open();
    const auto start = std::chrono::steady_clock::now();
    RunCheck(WinPath("report"), L"Default Printer");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    unsetenv("CUPS_SERVER");
    EXPECT_EQ(Lines().size(), 7u);
    EXPECT_EQ(Lines().back(), L"Found 3 files in 1 directories");
    // The output never opened: the user is told once, and no "output file was
    // produced" box follows.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find(L"Default Printer"), std::wstring::npos);
    RecordProperty("seconds", std::to_string(seconds));
    EXPECT_THROW(CClipFile(L"Default Printer", 0), CFileException);
}

TEST_F(DestinationsTest, AServerThatNeverAnswersIsGivenUpOnTime)
{
    // The kernel accepts the connection; nobody reads the request or answers it.
    const std::string path = m_tmp.HostPath("silent.sock");
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    setenv("CUPS_SERVER", path.c_str(), 1);
    const auto start = std::chrono::steady_clock::now();
    const std::string name = FindDefaultPrinter();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    unsetenv("CUPS_SERVER");
    close(listener);
    EXPECT_EQ(name, "");
    RecordProperty("seconds", std::to_string(seconds));
}

class PrinterTest : public DestinationsTest {
protected:
    void SetUp() override
    {
        if (std::string why = CPrivateCups::Unavailable(); !why.empty())
            GTEST_SKIP() << "no private CUPS scheduler: " << why;
        DestinationsTest::SetUp();
    }
    CPrivateCups m_cups;
};

TEST_F(PrinterTest, TheDefaultDestinationIsFound)
{
    std::string error;
    ASSERT_TRUE(m_cups.Start(true, error)) << error;
    EXPECT_EQ(FindDefaultPrinter(), CPrivateCups::kQueue);
}

TEST_F(PrinterTest, AQueueThatIsNotTheDefaultIsNoDefaultPrinter)
{
    std::string error;
    ASSERT_TRUE(m_cups.Start(false, error)) << error;
    EXPECT_EQ(FindDefaultPrinter(), "");
    MakeReportTree(1);
    Open();
    RunCheck(WinPath("report"), L"Default Printer");
    // The output never opened: told once, nothing printed.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find(L"Default Printer"), std::wstring::npos);
    EXPECT_TRUE(m_cups.NewPdfs().empty());
}

TEST_F(PrinterTest, ThePrintedPagesAreTheLayoutsPages)
{
    std::string error;
    ASSERT_TRUE(m_cups.Start(true, error)) << error;
    std::vector<std::wstring> lines;
    for (int i = 1; i <= 200; ++i)
        lines.push_back(L"line " + std::to_wstring(i) + (i == 40 ? L" " + std::wstring(300, L'w') + L" end" : L""));
    Open();
    CTextPrintout printout(L"layout-check", lines);
    ASSERT_TRUE(PrintOnPrinter(printout, CPrivateCups::kQueue, Dlg()));
    ASSERT_TRUE(m_cups.WaitForJobs(30000)) << m_cups.Log();
    const std::vector<std::string> pdfs = m_cups.NewPdfs();
    ASSERT_EQ(pdfs.size(), 1u);

    const auto& pages = printout.Pages();
    const CPrintMetrics& metrics = printout.Metrics();
    const int perPage = metrics.nPageHeight / metrics.nLineHeight - 1;
    ASSERT_GE(pages.size(), 3u);
    const auto printed = PdfPages(pdfs[0]);
    ASSERT_EQ(printed.size(), pages.size());
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(testing::Message() << "page " << p + 1);
        if (p + 1 < pages.size()) {
            EXPECT_EQ(static_cast<int>(pages[p].size()), perPage);
        }
        ASSERT_EQ(printed[p].size(), pages[p].size());
        for (std::size_t i = 0; i < pages[p].size(); ++i) {
            EXPECT_EQ(printed[p][i], pages[p][i].text);
        }
    }
    // The wide line went on over several printed lines, cut at characters.
    std::vector<std::wstring> all;
    for (const auto& page : printed)
        all.insert(all.end(), page.begin(), page.end());
    const auto before = std::find(all.begin(), all.end(), L"line 39");
    const auto after = std::find(all.begin(), all.end(), L"line 41");
    ASSERT_TRUE(before != all.end() && after != all.end());
    EXPECT_GT(after - before, 2);
    std::wstring joined;
    for (auto it = before + 1; it != after; ++it)
        joined += *it;
    EXPECT_EQ(joined, lines[39]);
}

TEST_F(PrinterTest, ARunToTheDefaultPrinterPrintsItsReport)
{
    std::string error;
    ASSERT_TRUE(m_cups.Start(true, error)) << error;
    const std::string longName(180, 'n');
    MakeReportTree(100, longName);
    Open(L"/c /p\"" + WinPath("report") + L"\" /o\"Default Printer\"");
    ASSERT_TRUE(RunLoopUntil([this] { return Dlg()->GetRun().IsIdle() && !Lines().empty(); }, 60000));
    // Show All was off: only the summary; so run again from the window with it on.
    RunCheck(WinPath("report"), L"Default Printer");
    ASSERT_TRUE(m_cups.WaitForJobs(30000)) << m_cups.Log();
    std::vector<std::string> pdfs = m_cups.NewPdfs();
    ASSERT_EQ(pdfs.size(), 2u) << "one document for each run";
    std::sort(pdfs.begin(), pdfs.end(), [](const std::string& a, const std::string& b) {
        return std::filesystem::last_write_time(a) < std::filesystem::last_write_time(b);
    });
    EXPECT_EQ(PdfPages(pdfs[0]), (std::vector<std::vector<std::wstring>>{{L"Found 101 files in 1 directories - All shortcuts are valid"}}));

    const auto pages = PdfPages(pdfs[1]);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].size(), pages[1].size()) << "full pages hold the same number of lines";
    EXPECT_LE(pages[2].size(), pages[0].size());
    // Every line of the run, in order; the long file line continues on the next
    // printed lines.
    std::vector<std::wstring> printed;
    for (const auto& page : pages)
        printed.insert(printed.end(), page.begin(), page.end());
    const std::vector<std::wstring> expected = Lines();
    ASSERT_EQ(expected.size(), 203u);
    std::size_t at = 0;
    int cutLines = 0;
    for (const std::wstring& full : expected) {
        const std::wstring line = Squeezed(full);
        std::wstring joined;
        int pieces = 0;
        while (at < printed.size() && joined.size() < line.size()) {
            joined += Squeezed(printed[at++]);
            ++pieces;
        }
        EXPECT_EQ(joined, line);
        if (pieces > 1)
            ++cutLines;
    }
    EXPECT_EQ(at, printed.size());
    EXPECT_EQ(cutLines, 1) << "the file line of the long name";
    EXPECT_EQ(printed.back(), L"Found 101 files in 1 directories");
    EXPECT_EQ(printed.front(), expected.front());
}

// ---------------------------------------------------------------- Empty Recent Files

TEST_F(DestinationsTest, EmptyRecentFilesDeletesTheShortcutsAfterOneQuestion)
{
    const std::string recent = "prefix/drive_c/users/ann/Recent";
    // Only shortcuts by their content go: a shell link's header, an Internet shortcut.
    std::string link(76, '\0');
    link[0] = 0x4C;
    for (int i = 0; i < 16; ++i)
        link[4 + i] = static_cast<char>(kShellLinkClsid[i]);
    m_tmp.WriteFile(recent + "/a.lnk", link);
    m_tmp.WriteFile(recent + "/b.url", "[InternetShortcut]\r\nURL=https://example.org/\r\n");
    m_tmp.WriteFile(recent + "/keep.txt", "x");
    m_tmp.WriteFile("prefix/user.reg", "WINE REGISTRY Version 2\n\n"
                                       "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] 1\n"
                                       "\"Recent\"=\"C:\\\\users\\\\ann\\\\Recent\"\n");
    Open();
    EXPECT_TRUE(Dlg()->IsCommandEnabled(cmd::kEmptyRecent));
    SetMessageBoxHook([this](const std::wstring& text, long style) {
        m_messages.push_back(text);
        return (style & wxYES_NO) ? wxYES : wxOK;
    });
    // Without a prefix the command does nothing and says nothing.
    SendCommand(Dlg(), cmd::kEmptyRecent);
    EXPECT_TRUE(m_messages.empty());

    CPathNamespace::Get().MapDrive(L'C', m_tmp.HostPath("prefix/drive_c"));
    const std::wstring path = Dlg()->GetPathBox()->GetValue().ToStdWstring();
    SendCommand(Dlg(), cmd::kEmptyRecent);
    CPathNamespace::Get().UnmapDrive(L'C');
    EXPECT_EQ(m_messages, (std::vector<std::wstring>{RecentQuestionText(2, L"C:\\users\\ann\\Recent")}));
    EXPECT_FALSE(m_tmp.Exists(recent + "/a.lnk"));
    EXPECT_FALSE(m_tmp.Exists(recent + "/b.url"));
    EXPECT_TRUE(m_tmp.Exists(recent + "/keep.txt"));
    EXPECT_TRUE(Dlg()->GetRun().IsIdle());
    EXPECT_EQ(Dlg()->GetPathBox()->GetValue().ToStdWstring(), path);
    // The walk's count is not left standing as if it were a run's result: the outcome
    // goes to the status bar and the label is the list's own again.
    EXPECT_EQ(Dlg()->GetResultsLabel()->GetLabel().ToStdWstring(), L"Search Res&ults:");
    EXPECT_TRUE(Lines().empty()) << "the results list is not touched";
}

}  // namespace
