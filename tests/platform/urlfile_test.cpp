// The Internet-shortcut file: reading what real systems write, changing only the
// lines of the values set, the Unicode section, protocol guessing and load statuses.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/urlfile.h"
#include "platform/winpath.h"
#include "support/testutil.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// B and S copy bytes one for one between std::string and byte vectors, with no character
// conversion, so saved output can be compared as text.
Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string S(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Splits after each '\n' and keeps it in the line, so "\r\n" stays with its line and an
// unterminated last line is still returned; for example "a\r\nb" gives "a\r\n" and "b".
std::vector<std::string> SplitLines(const std::string& s)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < s.size()) {
        std::size_t nl = s.find('\n', pos);
        std::size_t end = nl == std::string::npos ? s.size() : nl + 1;
        out.push_back(s.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

// Loads `text`, applies `change` and returns what would be written.
template <typename F>
std::string Changed(const std::string& text, F change)
{
    CUrlFile url;
    Bytes in = B(text);
    // A failed load is reported, but the change still runs and the save result is still returned.
    EXPECT_EQ(url.LoadFromBytes(in.data(), in.size()), S_OK);
    change(url);
    return S(url.SaveToBytes());
}

std::wstring UrlOf(const std::string& text)
{
    CUrlFile url;
    Bytes in = B(text);
    // Load and GetURL statuses are ignored here; when no address is found, u stays empty.
    url.LoadFromBytes(in.data(), in.size());
    std::wstring u;
    url.GetURL(u);
    return u;
}

// kRich puts the address under a lower-case, indented key padded with spaces. It adds another
// section with its own URL, plus a comment, a blank line and a line without '='; a save must keep
// all of these.
const std::string kRich =
    "[{000214A0-0000-0000-C000-000000000046}]\r\n"
    "Prop3=19,2\r\n"
    "; a comment the user wrote\r\n"
    "[InternetShortcut]\r\n"
    "IDList=\r\n"
    "  url = http://old.example/a?b=c  \r\n"
    "IconIndex=3\r\n"
    "IconFile=%ProgramFiles%\\App\\app.ico\r\n"
    "\r\n"
    "[Other]\r\n"
    "URL=http://not-this-one/\r\n"
    "odd line without sign\r\n";

} // namespace

// Every sample file must report an http address and an icon with index 0, and must save back
// byte-identical when nothing is changed.
TEST(UrlFile, EveryCorpusFileLoadsAndSavesUnchanged)
{
    std::vector<std::string> files = CorpusFiles("url");
    if (files.empty())
        GTEST_SKIP() << "sample corpus not present";
    // Load takes Windows paths, so the corpus directory is mapped to V: and each file is opened as
    // V:\<name>.
    CPathNamespace::Get().MapDrive(L'V', CorpusDir("url"));
    for (const std::string& host : files) {
        SCOPED_TRACE(host);
        std::string name = host.substr(host.rfind('/') + 1);
        std::wstring win = L"V:\\" + std::wstring(name.begin(), name.end());
        CUrlFile url;
        ASSERT_EQ(url.Load(win, 0), S_OK);
        std::wstring address;
        EXPECT_EQ(url.GetURL(address), S_OK);
        EXPECT_EQ(address.rfind(L"http", 0), 0u);
        EXPECT_EQ(url.SaveToBytes(), ReadHostFile(host));
        std::wstring icon;
        int index = -1;
        EXPECT_EQ(url.GetIconLocation(icon, index), S_OK);
        EXPECT_FALSE(icon.empty());
        EXPECT_EQ(index, 0);
    }
    CPathNamespace::Get().UnmapDrive(L'V');
}

// Changing the address must rewrite exactly one line in place. That line must end with the same
// character as before, and the line count and every other line must stay as they were.
TEST(UrlFile, CorpusFilesKeepEveryOtherLineWhenTheUrlChanges)
{
    std::vector<std::string> files = CorpusFiles("url");
    if (files.empty())
        GTEST_SKIP() << "sample corpus not present";
    for (const std::string& host : files) {
        SCOPED_TRACE(host);
        std::string before = S(ReadHostFile(host));
        std::string after = Changed(before, [](CUrlFile& u) { u.SetURL(L"https://new.example/", 0); });
        std::vector<std::string> a = SplitLines(before), b = SplitLines(after);
        ASSERT_EQ(a.size(), b.size());
        int changed = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i] == b[i])
                continue;
            ++changed;
            EXPECT_EQ(b[i].substr(0, 24), "URL=https://new.example/");
            EXPECT_EQ(b[i].back(), a[i].back()) << "the line keeps its own line end";
        }
        EXPECT_EQ(changed, 1);
    }
}

TEST(UrlFile, ReadsTheUrlOfItsOwnSectionOnly)
{
    // Only the key in [InternetShortcut] counts, matched in any letter case and trimmed; the URL
    // under [Other] is ignored.
    EXPECT_EQ(UrlOf(kRich), L"http://old.example/a?b=c");
    std::string out = Changed(kRich, [](CUrlFile& u) {
        EXPECT_EQ(u.SetURL(L"https://new.example/", 0), S_OK);
    });
    std::string expected = kRich;
    // The text up to and including '=' keeps its original spelling. Everything after it, including
    // the old value's spaces (34 characters counted from the first indent space), becomes the new
    // address.
    expected.replace(expected.find("  url = http://old.example/a?b=c  "), 34, "  url =https://new.example/");
    EXPECT_EQ(out, expected);
}

// A missing URL is added as the section's last key line, before the blank line that leads to the
// next section, using the file's own line end. A last line without an end gets one first, an empty
// file gets "\r\n", and a file without the section gets a new section at the end.
TEST(UrlFile, MissingValuesAreAddedInsideTheirSection)
{
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {"empty file", "", "[InternetShortcut]\r\nURL=http://www.x.org\r\n"},
        {"section without URL, blank line after it",
         "[InternetShortcut]\r\nIconIndex=0\r\n\r\n[Next]\r\nA=1\r\n",
         "[InternetShortcut]\r\nIconIndex=0\r\nURL=http://www.x.org\r\n\r\n[Next]\r\nA=1\r\n"},
        {"last line without a line end", "[InternetShortcut]\nIDList=",
         "[InternetShortcut]\nIDList=\nURL=http://www.x.org\n"},
        {"no such section", "[Other]\r\nk=v\r\n", "[Other]\r\nk=v\r\n[InternetShortcut]\r\nURL=http://www.x.org\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Changed(c.in, [](CUrlFile& u) { u.SetURL(L"www.x.org", IURL_SETURL_FL_GUESS_PROTOCOL_); }),
                  c.out);
    }
}

// The load succeeds each time, yet GetURL returns S_FALSE and clears its output. The cases are a
// wrong section, no URL key, an empty value, a bare UTF-16 byte order mark and stray bytes.
TEST(UrlFile, NoUrlGivesFalseAndEmpty)
{
    for (const char* text : {"", "[Other]\r\nURL=http://x/\r\n", "[InternetShortcut]\r\nIconIndex=1\r\n",
                             "[InternetShortcut]\r\nURL=\r\n", "\xff\xfe", "garbage\x01\x02"}) {
        CUrlFile url;
        Bytes in = B(text);
        ASSERT_EQ(url.LoadFromBytes(in.data(), in.size()), S_OK);
        std::wstring address = L"left over";
        EXPECT_EQ(url.GetURL(address), S_FALSE);
        EXPECT_TRUE(address.empty());
    }
}

TEST(UrlFile, ProtocolGuessing)
{
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"www.example.com", L"http://www.example.com"},
        {L"WWW.Example.com/a", L"http://WWW.Example.com/a"},
        {L"ftp.example.com", L"ftp://ftp.example.com"},
        {L"http://www.example.com", L"http://www.example.com"},
        {L"https://x", L"https://x"},
        {L"mailto:ann@example.com", L"mailto:ann@example.com"},
        {L"ms-settings:display", L"ms-settings:display"},
        {L"C:\\Docs\\a.htm", L"C:\\Docs\\a.htm"},
        {L"example.com", L"example.com"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GuessUrlProtocol(c.in), c.out) << "in: " << std::string(c.in, c.in + wcslen(c.in));
        CUrlFile url;
        url.SetURL(c.in, IURL_SETURL_FL_GUESS_PROTOCOL_);
        std::wstring got;
        url.GetURL(got);
        EXPECT_EQ(got, c.out);
        // The same object is reused, so a later SetURL without the flag must replace the guessed
        // value verbatim.
        url.SetURL(c.in, 0);
        url.GetURL(got);
        EXPECT_EQ(got, c.in) << "without the flag nothing is guessed";
    }
}

// A line break inside a value would start new lines or sections in the saved file, so both setters
// refuse it and leave nothing to save.
TEST(UrlFile, LineEndsInsideAValueAreRefused)
{
    CUrlFile url;
    EXPECT_EQ(url.SetURL(L"http://a/\r\n[Evil]\r\nx=1", 0), E_INVALIDARG);
    EXPECT_EQ(url.SetIconLocation(L"a\nb", 0), E_INVALIDARG);
    EXPECT_TRUE(url.SaveToBytes().empty());
}

// Inside "+...-" runs, UTF-16 is carried in base64, and "+-" stands for a literal '+'. Each case
// is decoded and also round-tripped through Utf7Encode. Raw non-ASCII input and nonzero leftover
// bits in a run are both rejected.
TEST(UrlFile, Utf7Codec)
{
    struct Case {
        const char* utf7;
        std::wstring wide;
    } cases[] = {
        {"http://x/", L"http://x/"},
        {"http://x/+AKM-", L"http://x/\u00a3"},
        {"a+-b", L"a+b"},
        {"+ZeVnLIqe-", L"\u65e5\u672c\u8a9e"},
        {"+2D3eAA-", std::wstring(1, static_cast<wchar_t>(0x1F600))},
    };
    for (const Case& c : cases) {
        std::wstring in(c.utf7, c.utf7 + strlen(c.utf7)), out;
        EXPECT_TRUE(Utf7Decode(in, out)) << c.utf7;
        EXPECT_EQ(out, c.wide) << c.utf7;
        std::wstring back;
        ASSERT_TRUE(Utf7Decode(Utf7Encode(c.wide), back));
        EXPECT_EQ(back, c.wide) << c.utf7;
    }
    std::wstring out;
    EXPECT_FALSE(Utf7Decode(L"http://x/\u00e9", out)) << "8-bit text is not UTF-7";
    EXPECT_FALSE(Utf7Decode(L"+AKN-", out)) << "leftover bits must be zero";
}

// UTF-7 carries UTF-16, where a high surrogate followed by a low one is one
// character: a pair the wide string holds split comes back joined, and surrogates
// without a partner come back as they were.
TEST(UrlFile, SurrogatesThroughTheUnicodeSection)
{
    // The code point fits in a single wchar_t here, so the same character can be held joined or as
    // its two surrogates, and both forms must encode identically.
    const std::wstring joined(1, static_cast<wchar_t>(0x1F600));
    const std::wstring split{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
    EXPECT_EQ(Utf7Encode(split), Utf7Encode(joined));
    std::wstring out;
    ASSERT_TRUE(Utf7Decode(Utf7Encode(split), out));
    EXPECT_EQ(out, joined);

    // Lone surrogates stand at the start, in reversed order, beside a '+' and around a '-', and
    // each must round-trip unchanged.
    const std::wstring lone[] = {
        {static_cast<wchar_t>(0xD83D)},
        {static_cast<wchar_t>(0xDE00), static_cast<wchar_t>(0xD83D)},
        {L'a', static_cast<wchar_t>(0xDC00), L'+', static_cast<wchar_t>(0xD800)},
        {static_cast<wchar_t>(0xD800), L'-', static_cast<wchar_t>(0xDC00)},
    };
    for (const std::wstring& text : lone) {
        ASSERT_TRUE(Utf7Decode(Utf7Encode(text), out));
        EXPECT_EQ(out, text);
    }

    // A split pair set as the address of a code-page file reads back as the character.
    CUrlFile url;
    // The non-ASCII address makes the save include the Unicode section, and reading that section
    // back joins the pair.
    ASSERT_EQ(url.SetURL(L"http://x/" + split, 0), S_OK);
    const Bytes saved = url.SaveToBytes();
    CUrlFile again;
    ASSERT_EQ(again.LoadFromBytes(saved.data(), saved.size()), S_OK);
    std::wstring got;
    EXPECT_EQ(again.GetURL(got), S_OK);
    EXPECT_EQ(got, L"http://x/" + joined);
}

// The UTF-7 value under [InternetShortcut.W] overrides the code-page value whenever it decodes. If
// it fails to decode (nonzero leftover bits), the plain section's value is used.
TEST(UrlFile, UnicodeSectionWinsWhenItDecodes)
{
    const std::string both =
        "[InternetShortcut]\r\nURL=http://x/?\r\n[InternetShortcut.W]\r\nURL=http://x/+AKM-\r\n";
    EXPECT_EQ(UrlOf(both), L"http://x/\u00a3");
    const std::string damaged =
        "[InternetShortcut]\r\nURL=http://x/?\r\n[InternetShortcut.W]\r\nURL=http://x/+AKN-\r\n";
    EXPECT_EQ(UrlOf(damaged), L"http://x/?");

    // Setting a plain address keeps the Unicode section in step.
    std::string out = Changed(both, [](CUrlFile& u) { u.SetURL(L"http://y/", 0); });
    // Both sections get the new plain value.
    EXPECT_EQ(out, "[InternetShortcut]\r\nURL=http://y/\r\n[InternetShortcut.W]\r\nURL=http://y/\r\n");
}

// SetURL also writes [InternetShortcut.W] for characters outside the code page. Both such
// characters share one UTF-7 run, and reloading decodes the full address.
TEST(UrlFile, AddressesOutsideTheCodePageGetTheUnicodeSection)
{
    const std::wstring address = L"http://x/\u65e5\u00a3";
    CUrlFile url;
    ASSERT_EQ(url.SetURL(address, 0), S_OK);
    std::string bytes = S(url.SaveToBytes());
    EXPECT_NE(bytes.find("[InternetShortcut.W]\r\nURL=http://x/+ZeUAow-\r\n"), std::string::npos) << bytes;
    CUrlFile again;
    Bytes in = B(bytes);
    again.LoadFromBytes(in.data(), in.size());
    std::wstring got;
    EXPECT_EQ(again.GetURL(got), S_OK);
    EXPECT_EQ(got, address);
}

// A file that starts with the little-endian byte order mark FF FE is saved back as UTF-16LE with
// that mark, so é is stored directly and no Unicode section is added.
TEST(UrlFile, Utf16FilesStayUtf16)
{
    std::wstring text = L"[InternetShortcut]\r\nURL=http://old/\r\n";
    Bytes in = {0xFF, 0xFE};
    for (wchar_t c : text) {
        in.push_back(static_cast<std::uint8_t>(c));
        in.push_back(0);
    }
    CUrlFile url;
    url.LoadFromBytes(in.data(), in.size());
    std::wstring got;
    EXPECT_EQ(url.GetURL(got), S_OK);
    EXPECT_EQ(got, L"http://old/");
    url.SetURL(L"http://new/\u00e9", 0);
    Bytes out = url.SaveToBytes();
    std::wstring expected = L"[InternetShortcut]\r\nURL=http://new/\u00e9\r\n";
    Bytes want = {0xFF, 0xFE};
    for (wchar_t c : expected) {
        // Low byte first, as UTF-16LE requires.
        want.push_back(static_cast<std::uint8_t>(c & 0xFF));
        want.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    EXPECT_EQ(out, want);
}

// kRich's IconFile comes back with its %ProgramFiles% unexpanded and its IconIndex of 3. Setting
// an icon replaces both, even with a negative index. An object with nothing loaded gives S_FALSE
// and an empty location.
TEST(UrlFile, IconLocation)
{
    CUrlFile url;
    Bytes in = B(kRich);
    url.LoadFromBytes(in.data(), in.size());
    std::wstring loc;
    int index = 0;
    EXPECT_EQ(url.GetIconLocation(loc, index), S_OK);
    EXPECT_EQ(loc, L"%ProgramFiles%\\App\\app.ico");
    EXPECT_EQ(index, 3);
    url.SetIconLocation(L"C:\\i.ico", -2);
    url.GetIconLocation(loc, index);
    EXPECT_EQ(loc, L"C:\\i.ico");
    EXPECT_EQ(index, -2);

    CUrlFile none;
    EXPECT_EQ(none.GetIconLocation(loc, index), S_FALSE);
    EXPECT_TRUE(loc.empty());
}

// Maps a fresh temp directory as U: before each test and unmaps it afterwards, so Load and Save
// work on Windows paths.
class UrlFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override { m_root = m_dir.MapAsDrive(L'U'); }
    void TearDown() override { CPathNamespace::Get().UnmapDrive(L'U'); }
    CTempDir m_dir;
    std::wstring m_root;
};

// A missing file gives HR_FILE_NOT_FOUND, and a directory only has to fail. A mode-0 file gives
// E_ACCESSDENIED, which is checked only when not running as root, because root can read it anyway.
TEST_F(UrlFileOnDisk, LoadStatuses)
{
    CUrlFile url;
    EXPECT_EQ(url.Load(m_root + L"missing.url", 0), HR_FILE_NOT_FOUND);
    m_dir.MakeDir("folder.url");
    EXPECT_TRUE(FAILED(url.Load(m_root + L"folder.url", 0)));
    if (geteuid() != 0) {
        m_dir.WriteFile("secret.url", kRich);
        chmod(m_dir.HostPath("secret.url").c_str(), 0);
        EXPECT_EQ(url.Load(m_root + L"secret.url", 0), E_ACCESSDENIED);
    }
}

TEST_F(UrlFileOnDisk, ExclusiveLoadLocksUntilSaved)
{
    m_dir.WriteFile("a.url", kRich);
    // The upper-case name reaches the lower-case file, so path lookup through the drive ignores
    // letter case.
    const std::wstring path = m_root + L"A.URL";
    CUrlFile first, second;
    ASSERT_EQ(first.Load(path, STGM_PRIORITY_ | STGM_READWRITE_EXCLUSIVE_), S_OK);
    // While first holds its exclusive open, another exclusive open fails, but a plain load with
    // mode 0 still works.
    EXPECT_EQ(second.Load(path, STGM_READWRITE_EXCLUSIVE_), HR_SHARING_VIOLATION);
    EXPECT_EQ(second.Load(path, 0), S_OK) << "reading without sharing rules still works";
    first.SetURL(L"www.new.example", IURL_SETURL_FL_GUESS_PROTOCOL_);
    ASSERT_EQ(first.Save(path, true), S_OK);
    // The exclusive load succeeds once first has saved, and the saved file keeps the untouched
    // Prop3 line of the other section.
    EXPECT_EQ(second.Load(path, STGM_READWRITE_EXCLUSIVE_), S_OK);
    std::wstring got;
    second.GetURL(got);
    EXPECT_EQ(got, L"http://www.new.example");
    std::string text = S(m_dir.ReadFile("a.url"));
    EXPECT_NE(text.find("Prop3=19,2\r\n"), std::string::npos);
}

TEST_F(UrlFileOnDisk, NewFileIsWritten)
{
    CUrlFile url;
    url.SetURL(L"https://example.org/", 0);
    ASSERT_EQ(url.Save(m_root + L"new.url", true), S_OK);
    EXPECT_EQ(S(m_dir.ReadFile("new.url")), "[InternetShortcut]\r\nURL=https://example.org/\r\n");
    EXPECT_TRUE(FAILED(url.Save(m_root + L"no such folder\\x.url", true)));
}

// An odd trailing byte must not shift the appended section: the saved size stays even, and the
// reload finds the new address.
TEST(UrlFile, AUtf16FileEndingInHalfACharacterStillTakesANewSection)
{
    // Found by fuzzing: the section added after an odd trailing byte was shifted by
    // one byte and could not be read back.
    const std::vector<std::uint8_t> odd = {0xFF, 0xFE, '[', 0, 'x', 0, ']', 0, 'k'};
    CUrlFile url;
    ASSERT_EQ(url.LoadFromBytes(odd.data(), odd.size()), S_OK);
    ASSERT_EQ(url.SetURL(L"http://example.org/", 0), S_OK);
    std::vector<std::uint8_t> saved = url.SaveToBytes();
    EXPECT_EQ(saved.size() % 2, 0u);
    CUrlFile again;
    ASSERT_EQ(again.LoadFromBytes(saved.data(), saved.size()), S_OK);
    std::wstring address;
    EXPECT_EQ(again.GetURL(address), S_OK);
    EXPECT_EQ(address, L"http://example.org/");
}
