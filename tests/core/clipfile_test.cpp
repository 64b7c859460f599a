/*
 * Tests the writer behind report output and the list that feeds it. CClipFile opens either a
 * Windows-style path on a drive mapped onto a temporary host folder, or one of the words for
 * clipboard and default printer, which go through a temporary file handed to a sink on close.
 * CSearchListModel::ReportLine sends each line both to the list and to the open file. The fixture
 * maps the drive, points TMPDIR at a "temp" subfolder so leftover temporary files can be counted,
 * and fixes code page 1252. TearDown undoes each of these, plus any sink or translator a test
 * installed.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "app/messages.h"
#include "platform/codepage.h"
#include "platform/wstrings.h"
#include "platform/winpath.h"
#include "results/clipfile.h"
#include "results/markup.h"
#include "results/resultslist.h"
#include "support/testutil.h"

namespace {

// One recorded handoff to a sink: printer or clipboard, the bytes the temporary file held at that
// moment, and its Windows-style path.
struct Delivery {
    bool print;
    std::string text;
    std::wstring path;
};

class ClipFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Test file names are appended straight to root, so it already ends where a file name can
        // follow.
        root = tmp.MapAsDrive(L'R');
        tmp.MakeDir("temp");
        // The old value is kept so TearDown can restore it, or unset the variable when there was
        // none.
        if (const char* old = std::getenv("TMPDIR"))
            savedTmp = std::make_unique<std::string>(old);
        setenv("TMPDIR", tmp.HostPath("temp").c_str(), 1);
        savedCodePage = GetAnsiCodePage();
        // Under 1252, é is the single byte 0xE9 and € is 0x80, while characters outside the code
        // page become '?', as the report test expects.
        SetAnsiCodePage(1252);
    }
    void TearDown() override
    {
        // An empty sink leaves later tests with no clipboard or printer, the state
        // UnavailableDestination relies on.
        SetClipFileSink({});
        SetMessageTranslator({});
        SetAnsiCodePage(savedCodePage);
        if (savedTmp)
            setenv("TMPDIR", savedTmp->c_str(), 1);
        else
            unsetenv("TMPDIR");
        CPathNamespace::Get().UnmapDrive(L'R');
    }
    // Installs a sink that records what each closed destination received.
    void RecordDeliveries(bool clipboard = true, bool printer = true)
    {
        // The second callback answers whether a destination exists; returning false makes opening
        // that word fail.
        SetClipFileSink(
            [this](bool print, const std::wstring& path) {
                std::string host;
                // A failed ASSERT here returns only from the lambda, so the delivery goes
                // unrecorded and the count checks fail instead.
                ASSERT_TRUE(CPathNamespace::Get().Resolve(path, host)) << "the file exists while delivered";
                std::vector<std::uint8_t> bytes = ReadHostFile(host);
                deliveries.push_back({print, std::string(bytes.begin(), bytes.end()), path});
            },
            [clipboard, printer](bool print) { return print ? printer : clipboard; });
    }
    std::string Content(const std::string& rel) const
    {
        std::vector<std::uint8_t> bytes = tmp.ReadFile(rel);
        return std::string(bytes.begin(), bytes.end());
    }
    std::vector<std::string> TempFolder() const
    {
        std::vector<std::string> names;
        // Names starting with '.' are skipped, which drops "." and ".."; an empty result means
        // every temporary file was deleted.
        if (DIR* dir = opendir(tmp.HostPath("temp").c_str())) {
            while (dirent* e = readdir(dir))
                if (e->d_name[0] != '.')
                    names.push_back(e->d_name);
            closedir(dir);
        }
        return names;
    }

    CTempDir tmp;
    std::wstring root;
    std::unique_ptr<std::string> savedTmp;
    int savedCodePage = 1252;
    std::vector<Delivery> deliveries;
    CSearchListModel list;
};

TEST_F(ClipFileTest, ReportWritesPlainAnsiLinesWithCrLf)
{
    std::vector<std::wstring> lines = {
        LoadMessage(2100) + MARK_FILE + L"C:\\Links\\a.lnk",
        L"Target not found: " + std::wstring(MARK_FOUND_BEGIN) + L"C:\\Caf\u00e9\\x.exe" + MARK_FOUND_END,
        L"Price 5\u20ac, name \u65e5\u672c",
        MARK_FILE + std::wstring(L"Found 1 files in 1 directories"),
    };
    {
        // The inner block closes the file before Content reads it back.
        CClipFile file(root + L"report.txt", 0);
        // Each line is copied, because ReportLine strips the markup from the string it is given.
        for (std::wstring line : lines) {
            list.ReportLine(&file, line);
            EXPECT_EQ(line.find(L'\x0001'), std::wstring::npos) << "the caller's line becomes plain";
        }
    }
    // Markup is dropped and message 2100 is expanded; the two CJK characters each become '?', and
    // the euro sign becomes 0x80.
    EXPECT_EQ(Content("report.txt"), "Processing file : C:\\Links\\a.lnk\r\n"
                                     "Target not found: C:\\Caf\xe9\\x.exe\r\n"
                                     "Price 5\x80, name ??\r\n"
                                     "Found 1 files in 1 directories\r\n");
    ASSERT_EQ(list.GetCount(), 4);
    // Only the file gets plain text; the list holds the line as it was before stripping.
    EXPECT_EQ(list.GetText(0), lines[0]) << "the list keeps the markup";
}

// Append 1 keeps an existing file's text, append 0 empties it, and with no file both create one.
TEST_F(ClipFileTest, AppendKeepsOrEmptiesAnExistingFile)
{
    struct Case {
        int append;
        const char* existing;  // null: no file yet
        const char* expected;
    } cases[] = {
        {1, "an older line\r\n", "an older line\r\nnew\r\n"},
        {0, "an older line\r\n", "new\r\n"},
        {1, nullptr, "new\r\n"},
        {0, nullptr, "new\r\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string rel = "out" + std::to_string(n++) + ".txt";
        if (c.existing)
            tmp.WriteFile(rel, std::string(c.existing));
        {
            CClipFile file(root + Utf8ToWide(rel), c.append);
            std::wstring line = L"new";
            list.ReportLine(&file, line);
        }
        EXPECT_EQ(Content(rel), c.expected) << "append " << c.append << ", existing " << (c.existing != nullptr);
    }
}

// While the first writer is open, a second open of the same path throws with OS error 32; once the
// first is closed, its text is intact and appending opens normally.
TEST_F(ClipFileTest, OpenIsExclusiveAndARefusedOpenLeavesTheFileAlone)
{
    const std::wstring path = root + L"busy.txt";
    auto first = std::make_unique<CClipFile>(path, 0);
    first->WriteText(L"first run\r\n");
    try {
        CClipFile second(path, 0);
        ADD_FAILURE() << "a second writer was let in";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
        EXPECT_EQ(e.m_lOsError, 32);
        EXPECT_EQ(e.m_strFileName, path);
    }
    first.reset();
    EXPECT_EQ(Content("busy.txt"), "first run\r\n");
    EXPECT_NO_THROW(CClipFile(path, 1));
}

// A missing folder gives badPath with OS error 3, and the exception names the full path.
TEST_F(ClipFileTest, OpenFailureCarriesCauseErrorAndName)
{
    const std::wstring path = root + L"no such folder\\out.txt";
    try {
        CClipFile file(path, 0);
        FAIL() << "opened a file in a missing folder";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::badPath);
        EXPECT_EQ(e.m_lOsError, 3);
        EXPECT_EQ(e.m_strFileName, path);
    }
}

// The words match in any case; each becomes a temporary file whose name begins with "CLP",
// delivered exactly once when the file closes.
TEST_F(ClipFileTest, DestinationWordsInAnyCaseGoThroughATemporaryFile)
{
    RecordDeliveries();
    struct Case {
        std::wstring name;
        int append;
        bool print;
    } cases[] = {
        {L"Clipboard", 0, false},
        {L"clipboard", 1, false},
        {L"CLIPBOARD", 0, false},
        {L"Default Printer", 0, true},
        {L"default PRINTER", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.name));
        deliveries.clear();
        {
            CClipFile file(c.name, c.append);
            EXPECT_EQ(winpath::FileNameOf(file.m_strTempFile).rfind(L"CLP", 0), 0u);
            EXPECT_EQ(file.m_bPrint, c.print ? 1 : 0);
            std::wstring line = MARK_FILE + std::wstring(L"Found 0 files in 1 directories");
            list.ReportLine(&file, line);
        }
        ASSERT_EQ(deliveries.size(), 1u);
        EXPECT_EQ(deliveries[0].print, c.print);
        // Deliveries are cleared per case, so one entry with this text shows each file carries
        // only its own output.
        EXPECT_EQ(deliveries[0].text, "Found 0 files in 1 directories\r\n") << "this output's text alone";
        EXPECT_TRUE(TempFolder().empty()) << "the temporary file is deleted after delivery";
    }
}

// Only a bare word is a destination; a full path ending in "Clipboard" is written as an ordinary
// file with no temporary copy.
TEST_F(ClipFileTest, PathWhoseFileNameIsAWordIsAnOrdinaryFile)
{
    RecordDeliveries();
    {
        CClipFile file(root + L"Clipboard", 0);
        EXPECT_TRUE(file.m_strTempFile.empty());
        file.WriteText(L"x\r\n");
    }
    EXPECT_TRUE(deliveries.empty());
    EXPECT_EQ(Content("Clipboard"), "x\r\n");
}

// Messages 3034 and 3033 supply the translated words; the English ones still match, and a trailing
// space makes the name an ordinary file name.
TEST_F(ClipFileTest, TranslatedWordsAreRecognisedBesideTheEnglishOnes)
{
    RecordDeliveries();
    SetMessageTranslator([](unsigned id, const std::wstring& text) -> std::wstring {
        if (id == 3034)
            return L"Zwischenablage";
        if (id == 3033)
            return L"Standarddrucker";
        return text;
    });
    EXPECT_EQ(ClipDestinationOf(L"zwischenABLAGE"), EClipDestination::Clipboard);
    EXPECT_EQ(ClipDestinationOf(L"Standarddrucker"), EClipDestination::Printer);
    EXPECT_EQ(ClipDestinationOf(L"Clipboard"), EClipDestination::Clipboard);
    EXPECT_EQ(ClipDestinationOf(L"Default Printer"), EClipDestination::Printer);
    EXPECT_EQ(ClipDestinationOf(L"Clipboard "), EClipDestination::File);
    { CClipFile file(L"ZWISCHENABLAGE", 0); }
    EXPECT_EQ(deliveries.size(), 1u);
}

TEST_F(ClipFileTest, UnavailableDestinationFailsToOpenAndLeavesNoTemporaryFile)
{
    // The console runner installs no sink: both words fail like a missing printer.
    for (const wchar_t* word : {L"Clipboard", L"Default Printer"}) {
        try {
            CClipFile file(word, 0);
            ADD_FAILURE() << "opened " << WideToUtf8(word) << " without a host";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_strFileName, word);
        }
    }
    // With the printer unavailable, only that word throws; neither case leaves a temporary file
    // behind.
    RecordDeliveries(true, false);  // a clipboard but no default printer
    EXPECT_THROW(CClipFile(L"Default Printer", 0), CFileException);
    EXPECT_NO_THROW(CClipFile(L"Clipboard", 0));
    EXPECT_TRUE(TempFolder().empty());
}

// The sink throws on each call; Close swallows the failure, the file ends closed, and the
// destructor does not call the sink a second time.
TEST_F(ClipFileTest, DeliveryHappensOnceAndItsFailureStaysInside)
{
    int calls = 0;
    SetClipFileSink([&](bool, const std::wstring&) {
        ++calls;
        throw std::runtime_error("clipboard busy");
    });
    {
        CClipFile file(L"Clipboard", 0);
        file.WriteText(L"text");
        EXPECT_NO_THROW(file.Close());
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(calls, 1) << "the destructor does not deliver a closed file again";
    EXPECT_TRUE(TempFolder().empty());
}

// A file size limit makes writes past it fail as a full disk does, part of the text
// written first.
class CFileSizeLimit {
public:
    // RLIMIT_FSIZE is per process, so it applies to any file written while the limit is in place.
    // SIGXFSZ is ignored, so a write past the limit fails instead of ending the process. The
    // destructor restores the old limit and handler; m_ok is false when setrlimit refuses.
    explicit CFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~CFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        signal(SIGXFSZ, m_oldHandler);
    }
    bool Ok() const { return m_ok; }

private:
    rlimit m_old{};
    sighandler_t m_oldHandler;
    bool m_ok = false;
};

TEST_F(ClipFileTest, WriteFailureLeavesNoHalfLineAndTheLineStaysInTheList)
{
    // The file is opened before the limit is set, so only writes are limited, not the open.
    CClipFile file(root + L"full.txt", 0);
    {
        CFileSizeLimit limit(10);
        ASSERT_TRUE(limit.Ok());
        std::wstring first = L"1234";
        list.ReportLine(&file, first);  // 6 bytes with the line end
        // "5678\r\n" would take the file from 6 to 12 bytes, past the limit of 10, so the partial
        // write is cut back to end at byte 6.
        std::wstring second = L"5678";  // would end at 12: cut back to 6
        EXPECT_NO_THROW(list.ReportLine(&file, second));
        ASSERT_NE(file.WriteFailure(), nullptr);
        EXPECT_EQ(file.WriteFailure()->m_cause, CFileException::diskFull);
        EXPECT_EQ(file.WriteFailure()->Reason(), L"There is not enough space on the disk.");
        // Later lines are not written either, even short ones that would fit.
        EXPECT_THROW(file.WriteText(L"9"), CFileException);
    }
    file.Close();
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetText(1), L"5678");
    const auto bytes = tmp.ReadFile("full.txt");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "1234\r\n");
}

// Lines reach the file in blocks: when a block does not fit, the lines of it that
// did reach the file whole stay, and the file still ends with a whole line, whether
// the limit falls in the first block or in a later one.
TEST_F(ClipFileTest, ABlockThatDoesNotFitKeepsItsWholeLinesOnly)
{
    // 20000 lines of 13 bytes make 260000 bytes, beyond both limits; 1000 is reached within the
    // first block, 200000 in a later one.
    for (const rlim_t limit : {rlim_t{1000}, rlim_t{200000}}) {
        SCOPED_TRACE(limit);
        const std::wstring name = L"block" + std::to_wstring(limit) + L".txt";
        CClipFile file(root + name, 0);
        {
            CFileSizeLimit sizeLimit(limit);
            ASSERT_TRUE(sizeLimit.Ok());
            for (int i = 0; i < 20000; ++i) {
                std::wstring line = L"line " + std::to_wstring(100000 + i);  // 11 bytes, 13 with CR LF
                list.ReportLine(&file, line);
            }
            ASSERT_NE(file.WriteFailure(), nullptr);
            EXPECT_EQ(file.WriteFailure()->m_cause, CFileException::diskFull);
        }
        file.Close();
        const auto bytes = tmp.ReadFile(WideToUtf8(name));
        const std::string text(bytes.begin(), bytes.end());
        // Only whole lines remain: for 1000 that is 76 lines, or 988 bytes, and for 200000 it is
        // 15384 lines, or 199992 bytes.
        EXPECT_EQ(text.size(), limit / 13 * 13);
        // Each 13-byte slot must hold the line numbered at/13, so nothing is lost, repeated or
        // reordered before the cut.
        for (std::size_t at = 0; at < text.size(); at += 13) {
            ASSERT_EQ(text.substr(at, 13), "line " + std::to_string(100000 + at / 13) + "\r\n") << at;
        }
    }
}

TEST_F(ClipFileTest, WhatIsNotARegularFileIsRefusedWithoutWaiting)
{
    // Opening a FIFO for writing with no reader would block, so it must be refused before it is
    // opened.
    ASSERT_EQ(mkfifo(tmp.HostPath("fifo.txt").c_str(), 0644), 0);
    // Mapping S: onto /dev makes the character devices full and null reachable by Windows-style
    // names.
    CPathNamespace::Get().MapDrive(L'S', "/dev");
    for (const std::wstring& name : {root + L"fifo.txt", std::wstring(L"S:\\full"), std::wstring(L"S:\\null")}) {
        try {
            CClipFile file(name, 0);
            ADD_FAILURE() << WideToUtf8(name) << " was opened";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.Reason(), L"The file is not a regular file.") << WideToUtf8(name);
        }
        try {
            CClipFile file(name, 1);  // appending looks the same way
            ADD_FAILURE() << WideToUtf8(name) << " was opened";
        } catch (const CFileException&) {
        }
    }
    CPathNamespace::Get().UnmapDrive(L'S');
}

TEST_F(ClipFileTest, ListThatStoppedAcceptingStillFeedsTheFile)
{
    // With a maximum of one, the list stops accepting after the first line, yet the file still
    // receives all three.
    list.SetMaxCount(1);
    {
        CClipFile file(root + L"all.txt", 0);
        for (std::wstring line : {L"one", L"two", L"three"})
            list.ReportLine(&file, line);
    }
    EXPECT_EQ(list.m_bAccepting, 0);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(Content("all.txt"), "one\r\ntwo\r\nthree\r\n");
}

} // namespace
