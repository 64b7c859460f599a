// The start-up tokenizer that splits "link target arguments".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tokenizer.h"

namespace {

// Up to three tokens, as start-up reads them; a token the tokenizer leaves alone
// keeps the marker "<none>".
std::vector<std::wstring> Three(std::wstring text)
{
    std::vector<std::wstring> tokens(3, L"<none>");
    for (auto& t : tokens)
        NextToken(text, t);
    return tokens;
}

} // namespace

TEST(Tokenizer, SplitsLinkTargetAndArguments)
{
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> tokens;
    } cases[] = {
        {L"", {L"<none>", L"<none>", L"<none>"}},
        {L"   \t ", {L"<none>", L"<none>", L"<none>"}},
        {L"C:\\Links\\Editor.lnk C:\\Windows\\notepad.exe",
         {L"C:\\Links\\Editor.lnk", L"C:\\Windows\\notepad.exe", L"<none>"}},
        {L"   a.lnk    b.exe   c", {L"a.lnk", L"b.exe", L"c"}},
        // Only the space character ends an unquoted token.
        {L"a\tb c", {L"a\tb", L"c", L"<none>"}},
        {L"\"C:\\My Links\\x.lnk\" \"C:\\Program Files\\app.exe\" \"-f \\\"big file\\\" -q\"",
         {L"C:\\My Links\\x.lnk", L"C:\\Program Files\\app.exe", L"-f \"big file\" -q"}},
        // An unterminated quote takes the rest of the text.
        {L"a b \"unterminated rest", {L"a", L"b", L"unterminated rest"}},
        // The quote after a backslash does not close, so a quoted folder ending in a
        // backslash runs on.
        {L"\"C:\\dir\\\" x y", {L"C:\\dir\" x y", L"<none>", L"<none>"}},
        // The closing quote is the one character removed after a quoted token.
        {L"\"a\"b c", {L"a", L"b", L"c"}},
        {L"\"\" b", {L"", L"b", L"<none>"}},
        // A backslash-quote inside an unquoted token stands for a quote.
        {L"a\\\"b c", {L"a\"b", L"c", L"<none>"}},
        {L"x y z w", {L"x", L"y", L"z"}},
    };
    for (const Case& c : cases) {
        std::wstring shown(c.text);
        SCOPED_TRACE(std::string(shown.begin(), shown.end()));
        EXPECT_EQ(Three(c.text), c.tokens);
    }
}

TEST(Tokenizer, RemovesTheTokenFromTheText)
{
    std::wstring text = L"  first \"second one\" rest of it";
    std::wstring token;
    EXPECT_TRUE(NextToken(text, token));
    EXPECT_EQ(text, L"\"second one\" rest of it");
    EXPECT_TRUE(NextToken(text, token));
    EXPECT_EQ(token, L"second one");
    EXPECT_EQ(text, L" rest of it") << "only the closing quote goes with the token";
    text = L"   ";
    token = L"kept";
    EXPECT_FALSE(NextToken(text, token));
    EXPECT_EQ(token, L"kept");
    EXPECT_TRUE(text.empty());
}
