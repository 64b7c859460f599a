// The application: the program started from its command line (a run that writes its
// report and closes; the shortcut mode without a display), the language catalog with
// its version check, and the help book.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/accel.h>
#include <wx/menu.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "app/appresources_ui.h"
#include "app/messagepump_ui.h"
#include "app/messagepump.h"
#include "app/helpbook_ui.h"
#include "app/langmodule_ui.h"
#include "app/messages.h"
#include "app/qvapp_ui.h"
#include "platform/shelllink/shelllink.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "promptfixture.h"

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a shell command line; its exit status, or -1.
int RunShell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quote(const std::string& text) { return "'" + text + "'"; }

#ifdef QV_PROGRAM

TEST(ProgramTest, CommandLineRunWritesTheReportAndEndsOnItsOwn)
{
    CTempDir tmp;
    tmp.WriteFile("links/a.url", "[InternetShortcut]\r\nURL=http://example.org/\r\n");
    tmp.WriteFile("links/deep/bad.lnk", std::string("not a link"));
    const std::string report = tmp.HostPath("out/report.txt");
    tmp.MakeDir("out");
    tmp.WriteFile("q.conf", std::string());  // a profile named on the command line must exist
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 timeout 60 " + Quote(QV_PROGRAM) +
                                " --profile " + Quote(tmp.HostPath("q.conf")) + " /c /d " +
                                Quote("/p" + tmp.HostPath("links")) + " " + Quote("/o" + report) + " /q";
    ASSERT_EQ(RunShell(command), 0) << command;
    const std::string text = ReadText(report);
    EXPECT_NE(text.find("bad.lnk\r\nFailed to load shortcut.\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Found 2 files in 2 directories\r\n"), std::string::npos) << text;
    // The settings were saved on the way out, in the file given.
    const std::string settings = ReadText(tmp.HostPath("q.conf"));
    EXPECT_NE(settings.find("Path1="), std::string::npos) << settings;
}

TEST(ProgramTest, ShortcutModeNeedsNoDisplayAndWritesOnlyWhenSomethingDiffers)
{
    CTempDir tmp;
    tmp.WriteFile("bin/editor", std::string("#!/bin/sh\n"));
    tmp.WriteFile("q.conf", std::string());
    const std::string link = tmp.HostPath("Editor.lnk");
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0 timeout 30 " +
                                Quote(QV_PROGRAM) + " --profile " + Quote(tmp.HostPath("q.conf")) + " " +
                                Quote(link) + " " + Quote(tmp.HostPath("bin/editor"));
    ASSERT_EQ(RunShell(command), 0) << command;
    const std::string bytes = ReadText(link);
    ASSERT_GE(bytes.size(), 76u);
    EXPECT_EQ(bytes[0], 'L');  // the shell-link header size, 0x4C

    // The same target again, no arguments: nothing differs, nothing is written.
    struct stat before {};
    ASSERT_EQ(stat(link.c_str(), &before), 0);
    ASSERT_EQ(RunShell(command), 0);
    struct stat after {};
    ASSERT_EQ(stat(link.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(ReadText(link), bytes);
}

// A mistyped command line stops the start with a message box; it never falls through
// to a pass over the last-used folder, which holds a network link here that a
// "make non-tracking" pass would change.  The box waits for an answer, so the program
// is ended after a few seconds; by then a pass would long have run.
TEST(ProgramTest, AMistypedCommandLineShowsAMessageAndRunsNothing)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display for the message box";
    CTempDir tmp;
    tmp.MakeDir("links");
    {
        CPathNamespace::Get().InvalidateCache();
        CShellLink link;
        link.SetPath(L"\\\\SRV\\share\\app.exe");
        ASSERT_GE(link.Save(CPathNamespace::Get().FromHost(tmp.HostPath("links/net.lnk")), true), 0);
    }
    const std::string before = ReadText(tmp.HostPath("links/net.lnk"));
    tmp.WriteFile("q.conf", "[Settings]\nPath=" + WideToUtf8(CPathNamespace::Get().FromHost(tmp.HostPath("links"))) +
                                "\\\n[Flags]\nPrompt on replace=0\n");
    const std::string start = "ASAN_OPTIONS=detect_leaks=0 timeout 4 " + Quote(QV_PROGRAM) + " --profile " +
                              Quote(tmp.HostPath("q.conf")) + " ";
    const std::string cases[] = {
        Quote(tmp.HostPath("links/new.lnk")) + " /nonexistent/thing",
        "/d /n+junk",
        "/nonexistent",
        "--dry-run /n",
    };
    for (const std::string& c : cases) {
        const std::string err = tmp.HostPath("err.txt");
        RunShell(start + c + " 2>" + Quote(err));
        EXPECT_NE(ReadText(err).find("quorvel: "), std::string::npos) << c;
        EXPECT_EQ(ReadText(tmp.HostPath("links/net.lnk")), before) << c;
        EXPECT_FALSE(tmp.Exists("links/new.lnk"));
    }
}

// A folder named on the command line without /p is the path of the run, never the
// remembered one; with /p as well the start stops before anything runs.
TEST(ProgramTest, ABareFolderIsThePathOfTheRun)
{
    CTempDir tmp;
    tmp.WriteFile("links/bad.lnk", std::string("not a link"));
    tmp.WriteFile("remembered/other.lnk", std::string("not a link either"));
    tmp.MakeDir("out");
    tmp.WriteFile("q.conf", "[Settings]\nPath=" +
                                WideToUtf8(CPathNamespace::Get().FromHost(tmp.HostPath("remembered"))) + "\n");
    const std::string report = tmp.HostPath("out/report.txt");
    const std::string start = "env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0 timeout 60 " +
                              Quote(QV_PROGRAM) + " --profile " + Quote(tmp.HostPath("q.conf")) + " ";
    // Without a display a refused start says why on standard error and ends.
    const std::string err = tmp.HostPath("err.txt");
    EXPECT_EQ(RunShell(start + "/c /q " + Quote(tmp.HostPath("links")) + " " +
                       Quote("/p" + tmp.HostPath("remembered")) + " " + Quote("/o" + report) + " 2>" + Quote(err)),
              2);
    EXPECT_NE(ReadText(err).find("The path is given twice"), std::string::npos) << ReadText(err);
    EXPECT_FALSE(tmp.Exists("out/report.txt"));
    EXPECT_EQ(RunShell(start + "/c /q " + Quote(tmp.HostPath("linkz")) + " 2>" + Quote(err)), 2);
    EXPECT_NE(ReadText(err).find("names no existing file or folder"), std::string::npos) << ReadText(err);

    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the run itself needs a display";
    const std::string run = "ASAN_OPTIONS=detect_leaks=0 timeout 60 " + Quote(QV_PROGRAM) + " --profile " +
                            Quote(tmp.HostPath("q.conf")) + " /c /q " + Quote(tmp.HostPath("links")) + " " +
                            Quote("/o" + report);
    ASSERT_EQ(RunShell(run), 0) << run;
    const std::string text = ReadText(report);
    EXPECT_NE(text.find("bad.lnk\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("other.lnk"), std::string::npos) << text;
}

// The shortcut mode has no window: a change it could not save is told (standard error,
// and a message box where there is a display) and the program ends with status 2.
TEST(ProgramTest, ShortcutModeTellsASaveThatFailed)
{
    CTempDir tmp;
    tmp.WriteFile("bin/editor", std::string("#!/bin/sh\n"));
    tmp.WriteFile("bin/other", std::string("#!/bin/sh\n"));
    tmp.WriteFile("q.conf", std::string());
    const std::string link = tmp.HostPath("Editor.lnk");
    const std::string start = "env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0 timeout 30 " +
                              Quote(QV_PROGRAM) + " --profile " + Quote(tmp.HostPath("q.conf")) + " " + Quote(link) + " ";
    ASSERT_EQ(RunShell(start + Quote(tmp.HostPath("bin/editor"))), 0);
    ASSERT_EQ(chmod(link.c_str(), 0444), 0);
    const std::string bytes = ReadText(link);
    const std::string err = tmp.HostPath("err.txt");
    EXPECT_EQ(RunShell(start + Quote(tmp.HostPath("bin/other")) + " 2>" + Quote(err)), 2);
    EXPECT_NE(ReadText(err).find("could not be saved"), std::string::npos) << ReadText(err);
    EXPECT_EQ(ReadText(link), bytes);
}

#endif  // QV_PROGRAM

// ---- message pump

TEST(MessagePumpTest, DispatchesWaitingEventsButAtMostEveryFewMilliseconds)
{
    InstallGuiMessagePump(std::chrono::milliseconds(30));
    PumpMessages();  // the first call dispatches
    int calls = 0;
    wxTheApp->CallAfter([&calls] { ++calls; });
    // Right after a dispatch nothing is looked at: a walk calling it per entry stays cheap.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100000; ++i)
        PumpMessages();
    const auto spent = std::chrono::steady_clock::now() - start;
    if (spent < std::chrono::milliseconds(25)) {
        EXPECT_EQ(calls, 0);
    }
    EXPECT_LT(spent, std::chrono::milliseconds(500));
    // Once the interval has passed, the waiting event is dispatched.
    wxMilliSleep(40);
    PumpMessages();
    EXPECT_EQ(calls, 1);
    RemoveGuiMessagePump();
}

// ---- language catalog

// A GNU message catalog in memory: `entries` maps msgid (with "context\x04" in front
// for a numbered message) to msgstr; the header is the entry with the empty msgid.
std::string MakeCatalog(const std::map<std::string, std::string>& entries)
{
    const std::uint32_t n = static_cast<std::uint32_t>(entries.size());
    const std::uint32_t originals = 28;
    const std::uint32_t translations = originals + 8 * n;
    std::uint32_t data = translations + 8 * n;
    std::string header, tables, strings;
    auto put32 = [](std::string& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>(v >> (8 * i)));
    };
    std::string origTable, transTable;
    for (const auto& [id, text] : entries) {
        put32(origTable, static_cast<std::uint32_t>(id.size()));
        put32(origTable, data + static_cast<std::uint32_t>(strings.size()));
        strings += id;
        strings.push_back('\0');
    }
    for (const auto& [id, text] : entries) {
        put32(transTable, static_cast<std::uint32_t>(text.size()));
        put32(transTable, data + static_cast<std::uint32_t>(strings.size()));
        strings += text;
        strings.push_back('\0');
    }
    put32(header, 0x950412de);
    put32(header, 0);
    put32(header, n);
    put32(header, originals);
    put32(header, translations);
    put32(header, 0);
    put32(header, data);
    return header + origTable + transTable + strings;
}

std::string Header(const std::string& version)
{
    std::string text = "Content-Type: text/plain; charset=UTF-8\n";
    if (!version.empty())
        text += "X-Quorvel-Version: " + version + "\n";
    return text;
}

std::map<std::string, std::string> GermanEntries(const std::string& version)
{
    return {
        {"", Header(version)},
        {"&Path:", "&Pfad:"},
        {std::string("2041") + '\x04' + "Please enter a valid path!",
         "Bitte geben Sie einen g\xC3\xBCltigen Pfad ein!"},
        {std::string("3018") + '\x04' + wxString(DefaultMessage(3018)).utf8_string(),
         "Falsche Version der Sprachdatei."},
    };
}

class LanguageTest : public ::testing::Test {
protected:
    void TearDown() override { m_module.Unload(); }

    CLanguageModule::EResult Load(const std::string& version, bool withHeader = true)
    {
        std::map<std::string, std::string> entries = GermanEntries(version);
        if (!withHeader)
            entries[""] = Header("");
        m_tmp.WriteFile("qvlang.mo", MakeCatalog(entries));
        return Load();
    }
    CLanguageModule::EResult Load()
    {
        return m_module.Load(m_tmp.Host(), ProgramFileVersion(), "en_US",
                             [this](const std::wstring& text) { m_shown.push_back(text); });
    }

    CTempDir m_tmp;
    CLanguageModule m_module;
    std::vector<std::wstring> m_shown;
};

TEST_F(LanguageTest, CatalogOfTheProgramsVersionTranslatesMessagesAndWindowTexts)
{
    const std::string version = wxString(ProgramFileVersion()).utf8_string();
    ASSERT_EQ(Load(version), CLanguageModule::EResult::Loaded);
    EXPECT_TRUE(m_module.IsLoaded());
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(LoadMessage(2041), L"Bitte geben Sie einen g\u00fcltigen Pfad ein!");
    EXPECT_EQ(wxGetTranslation("&Path:"), L"&Pfad:");
    // Messages the catalog does not have keep the program's text.
    EXPECT_EQ(LoadMessage(2211), L"Shortcut is valid");
    m_module.Unload();
    EXPECT_EQ(LoadMessage(2041), L"Please enter a valid path!");
}

TEST_F(LanguageTest, CatalogOfAnotherVersionIsRefusedWithMessage3018FromTheCatalog)
{
    ASSERT_EQ(Load("0.9.1.7"), CLanguageModule::EResult::VersionMismatch);
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0], L"Falsche Version der Sprachdatei.");
    EXPECT_FALSE(m_module.IsLoaded());
    EXPECT_EQ(LoadMessage(2041), L"Please enter a valid path!");
    EXPECT_EQ(wxGetTranslation("&Path:"), L"&Path:");
}

TEST_F(LanguageTest, CatalogWithoutAVersionStays)
{
    ASSERT_EQ(Load("", false), CLanguageModule::EResult::Loaded);
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(wxGetTranslation("&Path:"), L"&Pfad:");
}

TEST_F(LanguageTest, MissingOrDamagedCatalogLeavesTheProgramsOwnTexts)
{
    EXPECT_EQ(Load(), CLanguageModule::EResult::None);
    m_tmp.WriteFile("qvlang.mo", std::string("this is no catalog"));
    EXPECT_EQ(Load(), CLanguageModule::EResult::None);
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(LoadMessage(2041), L"Please enter a valid path!");
}

TEST_F(LanguageTest, UsersLanguageIsFoundUnderLang)
{
    m_tmp.WriteFile("lang/de/qvlang.mo", MakeCatalog(GermanEntries("")));
    const wxString found = CLanguageModule::FindCatalog(m_tmp.Host(), "de_DE");
    EXPECT_TRUE(found.EndsWith("/lang/de/qvlang.mo")) << found;
    EXPECT_TRUE(CLanguageModule::FindCatalog(m_tmp.Host(), "fr_FR").empty());
    // Without a name, the user's language from the environment, as gettext reads it.
    wxSetEnv("LANGUAGE", "de_AT:fr");
    EXPECT_TRUE(CLanguageModule::FindCatalog(m_tmp.Host(), "").EndsWith("/lang/de/qvlang.mo"));
    wxSetEnv("LANGUAGE", "C");
    EXPECT_TRUE(CLanguageModule::FindCatalog(m_tmp.Host(), "").empty());
    wxUnsetEnv("LANGUAGE");
    // A catalog beside the program wins, whatever the language.
    m_tmp.WriteFile("qvlang.mo", MakeCatalog(GermanEntries("")));
    EXPECT_TRUE(CLanguageModule::FindCatalog(m_tmp.Host(), "fr_FR").EndsWith("/qvlang.mo"));
}

#ifdef QV_PROGRAM_DIR
TEST_F(LanguageTest, TheBuiltGermanCatalogMatchesTheProgram)
{
    CLanguageModule module;
    const auto result = module.Load(QV_PROGRAM_DIR, ProgramFileVersion(), "de_DE",
                                    [this](const std::wstring& text) { m_shown.push_back(text); });
    ASSERT_EQ(result, CLanguageModule::EResult::Loaded);
    EXPECT_EQ(module.CatalogVersion(), ProgramFileVersion());
    EXPECT_EQ(LoadMessage(2114), L"%ld Dateien in %ld Ordnern gefunden");
    // Menu and toolbar texts come through the same catalog.
    EXPECT_EQ(CommandTooltip(40004), L"Verkn\u00fcpfungen pr\u00fcfen");
}

// ---- help

class HelpTest : public guitest::PromptFixture {
protected:
    void TearDown() override
    {
        HelpBook().Close();
        PromptFixture::TearDown();
    }
};

TEST_F(HelpTest, F1OpensTheMainWindowsTopic)
{
    SetAppDataDir(QV_PROGRAM_DIR);
    Open();
    // "&Contents\tF1" in the Help menu.
    wxMenuItem* item = Dlg()->GetMenuBar()->FindItem(WxCommandId(cmd::kHelpContents));
    ASSERT_NE(item, nullptr);
    std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
    ASSERT_NE(accel, nullptr);
    EXPECT_EQ(accel->GetKeyCode(), WXK_F1);

    guitest::SendCommand(Dlg(), cmd::kHelpContents);
    wxHtmlHelpController* help = HelpBook().Controller();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(guitest::RunLoopUntil([help] { return help->GetHelpWindow() != nullptr; }, 3000));
    wxHtmlWindow* page = help->GetHelpWindow()->GetHtmlWindow();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->GetOpenedPage().EndsWith("mainwindow.html")) << page->GetOpenedPage();
    EXPECT_EQ(page->GetOpenedPageTitle(), "The main window");
    SetAppDataDir(wxString());
}
#endif  // QV_PROGRAM_DIR

} // namespace
