#include "app/cmdlineoptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/pathnormalizer.h"
#include "app/processinfo.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "support/testutil.h"

namespace {

struct ParseCase {
    const wchar_t* line;
    int check, subdirs, quit, tracking, nonTracking, search, replace;
    const wchar_t* strSearch;
    const wchar_t* strReplace;
    const wchar_t* path;
    const wchar_t* output;
    const wchar_t* script;
};

const ParseCase kParseCases[] = {
    // A Check over a quoted path with a space, with subdirectories, then quit.
    {L"/c /d /q /p\"C:\\My Links\"", 1, 1, 1, 0, 0, 0, 0, L"", L"", L"C:\\My Links", L"", L""},
    {L"/cdq /p\"C:\\My Links\"", 1, 1, 1, 0, 0, 0, 0, L"", L"", L"C:\\My Links", L"", L""},
    // A Replace of two pairs, no subdirectories.
    {L"/s\"C:\\Old|D:\\Old\" /r\"E:\\New|F:\\New\" /pC:\\Links", 0, 0, 0, 0, 0, 1, 1,
     L"C:\\Old|D:\\Old", L"E:\\New|F:\\New", L"C:\\Links", L"", L""},
    {L"/sC:\\Old", 0, 0, 0, 0, 0, 1, 0, L"C:\\Old", L"", L"", L"", L""},
    {L"/t", 0, 0, 0, 1, 0, 0, 0, L"", L"", L"", L"", L""},
    {L"/t /n", 0, 0, 0, 1, 1, 0, 0, L"", L"", L"", L"", L""},
    {L"/TN", 0, 0, 0, 1, 1, 0, 0, L"", L"", L"", L"", L""},
    // A space after the letter gives an empty value; the quoted text is no option.
    {L"/p \"C:\\My Links\"", 0, 0, 0, 0, 0, 0, 0, L"", L"", L"", L"", L""},
    // Apostrophes inside quotes.
    {L"/s\"it's\" /c", 1, 0, 0, 0, 0, 1, 0, L"it's", L"", L"", L"", L""},
    {L"/s\"say '\"hi'\" now\" /d", 0, 1, 0, 0, 0, 1, 0, L"say \"hi\" now", L"", L"", L"", L""},
    {L"/s\"end'\" /c", 0, 0, 0, 0, 0, 1, 0, L"end\" /c", L"", L"", L"", L""},  // runs to the end
    {L"/p\"C:\\unterminated /c", 0, 0, 0, 0, 0, 0, 0, L"", L"", L"C:\\unterminated /c", L"", L""},
    // No slash at all: a record with nothing set.
    {L"hello world", 0, 0, 0, 0, 0, 0, 0, L"", L"", L"", L"", L""},
    {L"", 0, 0, 0, 0, 0, 0, 0, L"", L"", L"", L"", L""},
    {L"prog.exe junk /c", 1, 0, 0, 0, 0, 0, 0, L"", L"", L"", L"", L""},
    // A flag word holding a second slash is a path, not flags.
    {L"/cz/d", 0, 0, 0, 0, 0, 0, 0, L"", L"", L"", L"", L""},
    {L"/nonexistent/thing /c", 1, 0, 0, 0, 0, 0, 0, L"", L"", L"", L"", L""},
    {L"/c  /d", 1, 1, 0, 0, 0, 0, 0, L"", L"", L"", L"", L""},
    // Words that do not begin with a slash are no options, quoted ones included.
    {L"C:/Links/x /c", 1, 0, 0, 0, 0, 0, 0, L"", L"", L"", L"", L""},
    {L"\"/home/ann/My Links\" /d", 0, 1, 0, 0, 0, 0, 0, L"", L"", L"", L"", L""},
    // A value may itself be a host path, or hold slashes.
    {L"/p/home/ann/Links /o/tmp/r.txt /shttp://old/ /rhttp://new/", 0, 0, 0, 0, 0, 1, 1, L"http://old/",
     L"http://new/", L"/home/ann/Links", L"/tmp/r.txt", L""},
    // What names an existing host path is a path ("/tmp" is no "/t" with "mp"; "/proc"
    // is no "/p" with the path "roc").
    {L"/tmp /proc /c", 1, 0, 0, 0, 0, 0, 0, L"", L"", L"", L"", L""},
    {L"/", 0, 0, 0, 0, 0, 0, 0, L"", L"", L"", L"", L""},
    {L"/c /", 1, 0, 0, 0, 0, 0, 0, L"", L"", L"", L"", L""},
    // A missing value leaves the field; an empty one empties it but keeps the flag.
    {L"/s", 0, 0, 0, 0, 0, 0, 0, L"", L"", L"", L"", L""},
    {L"/sA /s", 0, 0, 0, 0, 0, 1, 0, L"A", L"", L"", L"", L""},
    {L"/sA /s /c", 1, 0, 0, 0, 0, 1, 0, L"", L"", L"", L"", L""},
    {L"/pA /pB", 0, 0, 0, 0, 0, 0, 0, L"", L"", L"B", L"", L""},
    {L"/S\"x\" /C /D /Q", 1, 1, 1, 0, 0, 1, 0, L"x", L"", L"", L"", L""},
    {L"/o\"C:\\out file.txt\" /fscript.srs", 0, 0, 0, 0, 0, 0, 0, L"", L"", L"", L"C:\\out file.txt", L"script.srs"},
    {L"/pC:/Links /c", 1, 0, 0, 0, 0, 0, 0, L"", L"", L"C:/Links", L"", L""},
    {L"/p\"\" /c", 1, 0, 0, 0, 0, 0, 0, L"", L"", L"", L"", L""},
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << WideToUtf8(c.line); }

class CmdLineParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CmdLineParseTest, FillsTheRecord)
{
    const ParseCase& c = GetParam();
    const CCmdLineOptions rec(c.line);
    EXPECT_EQ(rec.m_bCheck, c.check) << c.line;
    EXPECT_EQ(rec.m_bSubdirs, c.subdirs) << c.line;
    EXPECT_EQ(rec.m_bQuit, c.quit) << c.line;
    EXPECT_EQ(rec.m_bMakeTracking, c.tracking) << c.line;
    EXPECT_EQ(rec.m_bMakeNonTracking, c.nonTracking) << c.line;
    EXPECT_EQ(rec.m_bSearch, c.search) << c.line;
    EXPECT_EQ(rec.m_bReplace, c.replace) << c.line;
    EXPECT_EQ(rec.m_strSearch, c.strSearch) << c.line;
    EXPECT_EQ(rec.m_strReplace, c.strReplace) << c.line;
    EXPECT_EQ(rec.m_strPath, c.path) << c.line;
    EXPECT_EQ(rec.m_strOutputFile, c.output) << c.line;
    EXPECT_EQ(rec.m_strScriptFile, c.script) << c.line;
}

INSTANTIATE_TEST_SUITE_P(Lines, CmdLineParseTest, ::testing::ValuesIn(kParseCases));

// A letter that is no option, or a flag letter with other text after it, stops the
// parsing: the record names the word and the caller runs nothing.
TEST(CmdLineParseTest, UnknownOptionsAreNamedAndNothingAfterThemIsRead)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"/x", L"/x"},
        {L"/x abc /c", L"/x"},
        {L"/cx", L"/cx"},
        {L"/cz /d", L"/cz"},
        {L"/nonexistent", L"/nonexistent"},
        {L"/c /nd3 /s\"a b\" /q", L"/nd3"},
        {L"/d /n+junk /c", L"/n+junk"},
    };
    for (const auto& [line, word] : cases) {
        const CCmdLineOptions rec(line);
        EXPECT_EQ(rec.m_strUnknown, word) << WideToUtf8(line);
        EXPECT_EQ(rec.m_bQuit, 0) << WideToUtf8(line);
    }
    EXPECT_EQ(CCmdLineOptions(L"/ndq").m_strUnknown, L"");
}

struct ActionCase {
    const wchar_t* search;
    const wchar_t* replace;
    int makeTracking, makeNonTracking;
    int check, doSearch, doReplace;
};

const ActionCase kActionCases[] = {
    {L"", L"", 0, 0, 1, 0, 0},       // nothing: a Check
    {L"a", L"", 0, 0, 0, 1, 0},      // find strings only: a Search
    {L"a", L"b", 0, 0, 0, 0, 1},     // both: a Replace
    {L"", L"b", 0, 0, 1, 0, 0},      // change strings only: a Check
    {L"", L"", 1, 0, 0, 0, 1},       // tracking pass
    {L"a", L"", 0, 1, 0, 0, 1},
    {L"a", L"b", 1, 1, 0, 0, 1},
};

class ActionRuleTest : public ::testing::TestWithParam<ActionCase> {};

TEST_P(ActionRuleTest, SetsTheRecordsActionFromTheEntry)
{
    const ActionCase& c = GetParam();
    CCmdLineOptions rec(L"/c /sX /rY /t /n");  // everything set beforehand
    CProcessInfo entry;
    entry.m_strSearch = c.search;
    entry.m_strReplace = c.replace;
    entry.m_bMakeTracking = c.makeTracking;
    entry.m_bMakeNonTracking = c.makeNonTracking;
    SetActionFromEntry(rec, entry);
    EXPECT_EQ(rec.m_bCheck, c.check);
    EXPECT_EQ(rec.m_bSearch, c.doSearch);
    EXPECT_EQ(rec.m_bReplace, c.doReplace);
    EXPECT_EQ(rec.m_bMakeTracking, c.makeTracking);
    EXPECT_EQ(rec.m_bMakeNonTracking, c.makeNonTracking);
}

INSTANTIATE_TEST_SUITE_P(Entries, ActionRuleTest, ::testing::ValuesIn(kActionCases));

class ApplyCmdLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPathNamespace::Get().Clear();
        tmp.MakeDir("Links");
        root = tmp.MapAsDrive(L'C');
        ASSERT_TRUE(CCurrentDirectory::Get().Set(L"C:\\"));
        info.m_strPath = L"D:\\Stored\\";
        info.m_strOutputFile = L"C:\\stored.txt";
        info.m_strSearch = L"old";
        info.m_strReplace = L"new";
        info.m_bSubdirs = 1;
    }
    void TearDown() override
    {
        CPathNamespace::Get().ResetToDefaults();
        CCurrentDirectory::Get().ResetFromHost();
    }
    CTempDir tmp;
    std::wstring root;
    CProcessInfo info;
    std::wstring scriptFile = L"previous.srs";
    std::unique_ptr<CProcessArray> script;
};

TEST_F(ApplyCmdLineTest, LineWithoutSlashStillClearsOutputAndSubdirs)
{
    ApplyCmdLineRecord(CCmdLineOptions(L"just words"), info, scriptFile, script);
    EXPECT_EQ(info.m_strOutputFile, L"");
    EXPECT_EQ(info.m_bSubdirs, 0);
    EXPECT_EQ(info.m_strPath, L"D:\\Stored\\");
    EXPECT_EQ(info.m_strSearch, L"old");
    EXPECT_EQ(info.m_strReplace, L"new");
    EXPECT_EQ(scriptFile, L"");
    EXPECT_EQ(script, nullptr);
}

TEST_F(ApplyCmdLineTest, ChangeStringsTakenOnlyForReplaceOrTracking)
{
    ApplyCmdLineRecord(CCmdLineOptions(L"/sA|B /rX|Y /d /oC:\\out.txt"), info, scriptFile, script);
    EXPECT_EQ(info.m_strSearch, L"A|B");
    EXPECT_EQ(info.m_strReplace, L"X|Y");
    EXPECT_EQ(info.m_strOutputFile, L"C:\\out.txt");
    EXPECT_EQ(info.m_bSubdirs, 1);

    CProcessInfo other = info;
    ApplyCmdLineRecord(CCmdLineOptions(L"/sQ /r"), other, scriptFile, script);
    EXPECT_EQ(other.m_strSearch, L"Q");
    EXPECT_EQ(other.m_strReplace, L"X|Y");  // /r with nothing after it replaces nothing

    ApplyCmdLineRecord(CCmdLineOptions(L"/t"), other, scriptFile, script);
    EXPECT_EQ(other.m_strReplace, L"");  // a tracking pass takes the (empty) change strings
}

TEST_F(ApplyCmdLineTest, PathIsNormalised)
{
    ApplyCmdLineRecord(CCmdLineOptions(L"/pC:\\Links"), info, scriptFile, script);
    EXPECT_EQ(info.m_strPath, L"C:\\Links\\");
    ApplyCmdLineRecord(CCmdLineOptions(L"/plinks"), info, scriptFile, script);
    EXPECT_EQ(info.m_strPath, L"C:\\Links\\");
}

TEST_F(ApplyCmdLineTest, ScriptQueueKeepsTheRecordBeforeTheSubdirectoryFlag)
{
    tmp.WriteFile("run.srs", "[Default]\nMask=*.lnk\n[Action1]\nPath=C:\\Links\n[Action2]\nSearch_string=x\n");
    ApplyCmdLineRecord(CCmdLineOptions(L"/fC:\\run.srs /c"), info, scriptFile, script);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(scriptFile, L"C:\\run.srs");
    EXPECT_EQ(script->GetSize(), 2);
    EXPECT_EQ(script->m_nCurrent, 0);
    EXPECT_EQ(script->m_saved.m_bSubdirs, 1);
    EXPECT_EQ(script->m_saved.m_strOutputFile, L"");
    EXPECT_EQ(info.m_bSubdirs, 0);
    EXPECT_EQ(script->GetAt(0)->m_strPath, L"C:\\Links");
    EXPECT_EQ(script->GetAt(1)->m_strSearch, L"x");
}

TEST_F(ApplyCmdLineTest, ScriptWithoutActionsIsDiscarded)
{
    tmp.WriteFile("empty.srs", "[Default]\nMask=*.lnk\n");
    ApplyCmdLineRecord(CCmdLineOptions(L"/fC:\\empty.srs"), info, scriptFile, script);
    EXPECT_EQ(scriptFile, L"C:\\empty.srs");
    EXPECT_EQ(script, nullptr);
    ApplyCmdLineRecord(CCmdLineOptions(L"/fC:\\missing.srs"), info, scriptFile, script);
    EXPECT_EQ(script, nullptr);
}

} // namespace

namespace {

// Words that are no option are paths.  Those that name existing files or folders are
// the run's path when /p is not given; a path given both ways, or a run asked for over
// a word that names nothing, is refused before anything runs.
class BarePathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPathNamespace::Get().Clear();
        CPathNamespace::Get().MapDrive(L'Z', "/");
        tmp.MakeDir("Links");
        tmp.MakeDir("More/sub");
        tmp.MakeDir("My Links");
        tmp.WriteFile("Links/a.lnk", "x");
        ASSERT_TRUE(CCurrentDirectory::Get().Set(Win("")));
    }
    void TearDown() override
    {
        CPathNamespace::Get().ResetToDefaults();
        CCurrentDirectory::Get().ResetFromHost();
    }
    std::wstring Host(const std::string& rel) const { return Utf8ToWide(tmp.HostPath(rel)); }
    std::wstring Win(const std::string& rel) const
    {
        std::wstring w = CPathNamespace::Get().FromHost(tmp.HostPath(rel));
        if (w.size() > 3 && w.back() == L'\\')
            w.pop_back();
        return w;
    }
    CTempDir tmp;
};

TEST_F(BarePathTest, WordsNamingExistingPathsAreThePath)
{
    struct Case {
        std::wstring line;
        std::vector<std::wstring> paths;
        std::wstring given;  // GivenPath()
        bool refused;
        const wchar_t* refusal;  // a part of the message
    } cases[] = {
        {L"/c /d " + Host("Links"), {Win("Links")}, Win("Links"), false, L""},
        {Host("Links") + L" /c", {Win("Links")}, Win("Links"), false, L""},
        {L"/c " + Host("Links") + L" " + Host("More/sub"), {Win("Links"), Win("More/sub")},
         Win("Links") + L";" + Win("More/sub"), false, L""},
        {L"/c \"" + Host("My Links") + L"\"", {Win("My Links")}, Win("My Links"), false, L""},
        {L"/c Links", {Win("Links")}, Win("Links"), false, L""},                     // relative
        {L"/c " + Host("Links/a.lnk"), {Win("Links/a.lnk")}, Win("Links/a.lnk"), false, L""},  // a file
        {L"/c /p" + Host("More"), {}, Host("More"), false, L""},
        {L"/c " + Host("Links") + L" /p" + Host("More"), {Win("Links")}, Host("More"), true, L"given twice"},
        {L"/p" + Host("More") + L" " + Host("Links"), {Win("Links")}, Host("More"), true, L"given twice"},
        {L"/c " + Host("Linkz"), {}, L"", true, L"names no existing file or folder"},
        {L"/c " + Host("Links") + L" " + Host("nothing/here"), {Win("Links")}, Win("Links"), true, L"nothing was run"},
        {L"/c *", {}, L"", true, L"\"*\" is no option"},
        {L"/sOLD missing", {}, L"", true, L"\"missing\""},
        // No run asked for: a word that names nothing is no harm.
        {L"just words", {}, L"", false, L""},
        {Host("Linkz"), {}, L"", false, L""},
        {L"/x " + Host("Links"), {}, L"", true, L"Unknown option: /x"},
    };
    for (const Case& c : cases) {
        const CCmdLineOptions rec(c.line);
        EXPECT_EQ(rec.m_paths, c.paths) << WideToUtf8(c.line);
        EXPECT_EQ(rec.GivenPath(), c.given) << WideToUtf8(c.line);
        const std::wstring refusal = rec.Refusal();
        EXPECT_EQ(!refusal.empty(), c.refused) << WideToUtf8(c.line) << ": " << WideToUtf8(refusal);
        EXPECT_NE(refusal.find(c.refusal), std::wstring::npos) << WideToUtf8(c.line) << ": " << WideToUtf8(refusal);
    }
}

TEST_F(BarePathTest, TheWordsBecomeTheProcessingPath)
{
    CProcessInfo info;
    info.m_strPath = L"D:\\Remembered\\";
    std::wstring scriptFile;
    std::unique_ptr<CProcessArray> script;
    ApplyCmdLineRecord(CCmdLineOptions(L"/c " + Host("Links")), info, scriptFile, script);
    EXPECT_EQ(info.m_strPath, Win("Links") + L"\\");
    ApplyCmdLineRecord(CCmdLineOptions(L"/c " + Host("Links") + L" " + Host("More")), info, scriptFile, script);
    EXPECT_EQ(info.m_strPath, Win("Links") + L";" + Win("More") + L"\\");
    ApplyCmdLineRecord(CCmdLineOptions(L"/c"), info, scriptFile, script);
    EXPECT_EQ(info.m_strPath, Win("Links") + L";" + Win("More") + L"\\");  // nothing named: kept
}

} // namespace
