// `--info`: what the shortcut object holds, as text and as one JSON object per line.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/infocommand.h"
#include "platform/shelllink/shelllink.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "testutil.h"

namespace {

// A strict reader for the JSON this command writes (objects, arrays, strings,
// integers, null): true when `s` is exactly one valid value.
class CJsonCheck {
public:
    // Only a reference is kept, so the string must outlive the checker. Each use here checks a
    // string that lives for the whole statement.
    explicit CJsonCheck(const std::string& s) : m_s(s) {}
    bool Valid()
    {
        // Trailing characters fail the check. For example, "{}x" parses a value but leaves m_pos
        // at 2 of 3.
        return Value() && m_pos == m_s.size();
    }

private:
    // One value is parsed by its first character. A number is an optional '-' and then digits,
    // with no fraction or exponent. "-" alone fails, because m_pos is 1 and start + 1 is 1. "12"
    // passes with m_pos at 2.
    bool Value()
    {
        if (m_pos >= m_s.size())
            return false;
        char c = m_s[m_pos];
        if (c == '{')
            return List('}', true);
        if (c == '[')
            return List(']', false);
        if (c == '"')
            return String();
        if (m_s.compare(m_pos, 4, "null") == 0) {
            m_pos += 4;
            return true;
        }
        std::size_t start = m_pos;
        if (c == '-')
            ++m_pos;
        while (m_pos < m_s.size() && isdigit(static_cast<unsigned char>(m_s[m_pos])))
            ++m_pos;
        return m_pos > start + (c == '-');
    }
    // Objects and arrays share one loop. An object entry must first have a string key and ':', and
    // after each value the next character must be ',' or the closing bracket.
    bool List(char close, bool object)
    {
        ++m_pos;
        // An empty "{}" or "[]" is accepted straight away.
        if (m_pos < m_s.size() && m_s[m_pos] == close) {
            ++m_pos;
            return true;
        }
        for (;;) {
            // The character after the key is consumed even when it is not ':', but the parse fails
            // in that case anyway.
            if (object && !(String() && m_pos < m_s.size() && m_s[m_pos++] == ':'))
                return false;
            // Input that ends right after a value, such as "[1", fails here because no closing
            // bracket follows.
            if (!Value() || m_pos >= m_s.size())
                return false;
            char c = m_s[m_pos++];
            if (c == close)
                return true;
            if (c != ',')
                return false;
        }
    }
    bool String()
    {
        if (m_s[m_pos] != '"')
            return false;
        for (++m_pos; m_pos < m_s.size(); ++m_pos) {
            unsigned char c = static_cast<unsigned char>(m_s[m_pos]);
            if (c == '"') {
                ++m_pos;
                return true;
            }
            // Raw characters below 0x20 are refused, so tabs and newlines in output pass only when
            // written as escapes.
            if (c < 0x20)
                return false;
            if (c == '\\') {
                char e = m_pos + 1 < m_s.size() ? m_s[++m_pos] : 0;
                if (e == 'u') {
                    for (int k = 0; k < 4; ++k)
                        if (++m_pos >= m_s.size() || !isxdigit(static_cast<unsigned char>(m_s[m_pos])))
                            return false;
                } else if (std::string("\"\\/bfnrt").find(e) == std::string::npos || e == 0) {
                    return false;
                }
            }
        }
        // The input ended before a closing quote.
        return false;
    }
    const std::string& m_s;
    std::size_t m_pos = 0;
};

// getline drops the final newline, so "a\nb\n" gives two lines and never a trailing empty one.
std::vector<std::string> Lines(const std::string& s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class InfoTest : public ::testing::Test {
protected:
    // The temporary folder becomes drive I. The expected JSON relies on m_root producing paths
    // such as "I:\\tool.exe".
    void SetUp() override { m_root = m_dir.MapAsDrive(L'I'); }
    // The drive is unmapped so that the mapping does not leak into later tests.
    void TearDown() override { CPathNamespace::Get().UnmapDrive(L'I'); }

    // Every field of the shortcut is set, so each field appears in the output. Hotkey 0x0646 is
    // 6*256 + 70, which is 1606, the number the JSON shows. ShowCmd 3 is printed as "maximized" in
    // text mode.
    std::wstring MakeLink(const std::string& name, const std::wstring& description)
    {
        m_dir.WriteFile("tool.exe", std::string("MZ"));
        CShellLink link;
        link.SetPath(m_root + L"tool.exe");
        link.SetWorkingDirectory(m_root);
        link.SetArguments(L"--flag \"x\"");
        link.SetDescription(description);
        link.SetIconLocation(m_root + L"tool.exe", 2);
        link.SetHotkey(0x0646);
        link.SetShowCmd(3);
        std::wstring path = m_root + Utf8ToWide(name);
        // EXPECT rather than ASSERT is used so that the path is still returned when the save
        // fails.
        EXPECT_EQ(link.Save(path, true), S_OK);
        return path;
    }
    // RunInfo writes into the string stream and hands back its exit code through rc.
    std::string Run(const std::vector<std::wstring>& files, bool json, int& rc)
    {
        std::ostringstream out;
        rc = RunInfo(files, json, out);
        return out.str();
    }

    CTempDir m_dir;
    std::wstring m_root;
};

} // namespace

TEST(InfoJson, StringsAreEscaped)
{
    struct Case {
        std::wstring in;
        std::string out;
    } cases[] = {
        {L"C:\\Program Files\\a \"b\".exe", "\"C:\\\\Program Files\\\\a \\\"b\\\".exe\""},
        {L"line\nbreak\ttab\r\b\f", "\"line\\nbreak\\ttab\\r\\b\\f\""},
        {std::wstring(L"nul\0esc\x1b del\x7f", 13), "\"nul\\u0000esc\\u001b del\\u007f\""},
        {std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x" + std::wstring(1, static_cast<wchar_t>(0xDFFF)),
         "\"\\ud800x\\udfff\""},
        {L"\u00e9\u65e5" + std::wstring(1, static_cast<wchar_t>(0x1F600)), "\"\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80\""},
        {L"\u2028", "\"\\u2028\""},
        {std::wstring(1, static_cast<wchar_t>(0x110000)), "\"\\ufffd\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonString(c.in), c.out);
        std::string s = JsonString(c.in);
        // Each escaped string must also parse as exactly one JSON value.
        EXPECT_TRUE(CJsonCheck(s).Valid()) << s;
    }
}

TEST_F(InfoTest, JsonLineForALink)
{
    const std::wstring path = MakeLink("tool.lnk", L"Tool \"quoted\"");
    int rc = -1;
    std::string out = Run({path}, true, rc);
    EXPECT_EQ(rc, 0);
    std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(CJsonCheck(lines[0]).Valid()) << lines[0];
    // The first part fixes the order of file, status and target at the start of the object. The
    // other parts only need to appear somewhere on the line.
    for (const char* part : {
             "{\"file\":\"I:\\\\tool.lnk\",\"status\":\"ok\",\"target\":\"I:\\\\tool.exe\",",
             "\"local_path\":\"I:\\\\tool.exe\"",
             "\"workdir\":\"I:\\\\\"",
             "\"description\":\"Tool \\\"quoted\\\"\"",
             "\"arguments\":\"--flag \\\"x\\\"\"",
             "\"icon\":\"I:\\\\tool.exe\",\"icon_index\":0",  // no icon in it: index 0 as the object shows
             "\"hotkey\":1606,\"show\":3,\"flags\":\"0x",
         })
        EXPECT_NE(lines[0].find(part), std::string::npos) << part << "\n" << lines[0];
}

TEST_F(InfoTest, UrlsMissingFilesAndExitCode)
{
    m_dir.WriteFile("site.url", std::string("[InternetShortcut]\r\nURL=https://example.org/\r\n"));
    const std::string host = m_dir.HostPath("site.url");
    int rc = -1;
    // The three inputs are an Internet shortcut, a missing shortcut and the drive root, which is a
    // folder. Any file that fails to load makes the code 1.
    std::string out = Run({Utf8ToWide(host), m_root + L"missing.lnk", m_root}, true, rc);
    EXPECT_EQ(rc, 1);
    std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& l : lines) {
        EXPECT_TRUE(CJsonCheck(l).Valid()) << l;
    }
    EXPECT_NE(lines[0].find("\"status\":\"ok\",\"target\":\"https://example.org/\""), std::string::npos);
    // An Internet shortcut has no hotkey or show command, so they are null, with an empty flags
    // string and no blocks.
    EXPECT_NE(lines[0].find("\"hotkey\":null,\"show\":null,\"flags\":\"\",\"blocks\":[]"), std::string::npos);
    EXPECT_NE(lines[1].find("\"status\":\"The system cannot find the file specified.\""), std::string::npos)
        << lines[1];
    EXPECT_EQ(lines[2].find("\"status\":\"ok\""), std::string::npos) << "a folder is no shortcut";

    // Text mode with the single good file gives 0, so the exit code depends on the files, not on
    // the format.
    Run({Utf8ToWide(host)}, false, rc);
    EXPECT_EQ(rc, 0);
}

TEST_F(InfoTest, TextModeCannotBeHijackedByControlCharacters)
{
    const std::wstring path = MakeLink("t.lnk", L"red \x1b[31m\nsecond line");
    int rc = -1;
    std::string out = Run({path}, false, rc);
    // No raw ESC byte may reach the terminal. ESC and the newline appear as the visible escapes
    // \x1b and \n.
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    EXPECT_NE(out.find("  description:    red \\x1b[31m\\nsecond line\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  hotkey:         Ctrl+Alt+F (0x0646)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  show:           3 (maximized)\n"), std::string::npos) << out;
}

TEST_F(InfoTest, EveryCorpusFileGivesOneValidLine)
{
    std::vector<std::string> files = CorpusFiles("lnk"), urls = CorpusFiles("url"), bad = CorpusFiles("bad");
    if (files.empty())
        GTEST_SKIP() << "sample corpus not present";
    files.insert(files.end(), urls.begin(), urls.end());
    files.insert(files.end(), bad.begin(), bad.end());
    std::vector<std::wstring> args;
    for (const std::string& f : files)
        args.push_back(Utf8ToWide(f));
    int rc = -1;
    std::vector<std::string> lines = Lines(Run(args, true, rc));
    // Every file, damaged ones included, must produce exactly one line.
    ASSERT_EQ(lines.size(), files.size());
    int ok = 0;
    for (const std::string& l : lines) {
        EXPECT_TRUE(CJsonCheck(l).Valid()) << l;
        ok += l.find("\"status\":\"ok\"") != std::string::npos;
    }
    EXPECT_EQ(rc, 1) << "the damaged samples do not load";
    // At least half the lines must be "ok", so a run where nearly every sample fails does not
    // pass.
    EXPECT_GT(ok, static_cast<int>(files.size()) / 2);
}
