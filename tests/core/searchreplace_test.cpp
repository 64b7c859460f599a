/*
 * Tests the search-and-replace helpers. SubstituteField matches an upper-case find string against
 * a field without regard to case, returns the number of matches and rewrites the field only when
 * PF_REPLACE is set. SplitText cuts text on a separator into a vector. ConfirmChange asks an
 * IReplaceConfirmer, or decides through the run-wide flags g_bReplAll, g_bReplRestOfFile,
 * g_bSkipRestOfFile and g_bCancelRemaining. ConfirmChange both reads and sets those globals, so
 * ResetConfirmState runs before and after each confirm test to keep answers from leaking between
 * tests.
 */
#include <gtest/gtest.h>

#include "shortcut/processflags.h"
#include "shortcut/searchreplace.h"
#include "shortcut/splittext.h"

namespace {

// One table row: the field before the call, the arguments, the expected return count and the field
// after.
struct SubstCase {
    const wchar_t* field;
    const wchar_t* find;  // as the run passes it: upper case
    const wchar_t* repl;
    unsigned flags;
    int matches;
    const wchar_t* after;
};

class SubstituteFieldTest : public ::testing::TestWithParam<SubstCase> {};

TEST_P(SubstituteFieldTest, MatchesAndRewrites)
{
    const SubstCase& c = GetParam();
    std::wstring field = c.field;
    EXPECT_EQ(SubstituteField(field, c.find, c.repl, c.flags), c.matches);
    EXPECT_EQ(field, c.after);
}

// kFind only counts matches; kRepl also rewrites the field.
constexpr unsigned kFind = PF_FIND;
constexpr unsigned kRepl = PF_FIND | PF_REPLACE;

// Two rows are worth tracing. "aa" with find "A" gives 2 matches and "AAAA", because scanning
// resumes after each inserted "AA". A find string ending in a backslash matching the bare folder
// "c:\old" writes the find text without its backslash, "C:\OLD", into the field even in search
// mode.
INSTANTIATE_TEST_SUITE_P(
    Table, SubstituteFieldTest,
    ::testing::Values(
        // Searching reports the first occurrence and leaves the field alone.
        SubstCase{L"c:\\old\\app.exe", L"C:\\OLD", L"D:\\NEW", kFind, 1, L"c:\\old\\app.exe"},
        // Replacing keeps the case of everything outside the matches.
        SubstCase{L"c:\\old\\app.exe", L"C:\\OLD", L"D:\\NEW", kRepl, 1, L"D:\\NEW\\app.exe"},
        SubstCase{L"c:\\old\\a c:\\old\\b", L"C:\\OLD", L"D:\\NEW", kRepl, 2, L"D:\\NEW\\a D:\\NEW\\b"},
        SubstCase{L"Before C:\\Old After", L"C:\\OLD", L"x", kRepl, 1, L"Before x After"},
        // The replacement is never searched again.
        SubstCase{L"aa", L"A", L"AA", kRepl, 2, L"AAAA"},
        SubstCase{L"nothing here", L"C:\\OLD", L"D:\\NEW", kRepl, 0, L"nothing here"},
        // A find string with a trailing backslash also names the folder itself.
        SubstCase{L"c:\\old", L"C:\\OLD\\", L"D:\\NEW\\", kFind, 1, L"C:\\OLD"},
        SubstCase{L"c:\\old", L"C:\\OLD\\", L"D:\\NEW\\", kRepl, 1, L"D:\\NEW"},
        SubstCase{L"c:\\old\\x", L"C:\\OLD\\", L"D:\\NEW\\", kRepl, 1, L"D:\\NEW\\x"},
        // An empty find string never matches (it would match everywhere forever).
        SubstCase{L"abc", L"", L"x", kRepl, 0, L"abc"},
        SubstCase{L"", L"", L"x", kFind, 0, L""}));

TEST(SplitText, KeepsEmptyPartsExceptAfterTheLastSeparator)
{
    // Rows cover each rule. A separator at the end adds no empty part, one at the start does, and
    // empty text gives no parts. Spaces are kept, the separator may be two characters ("\r\n"),
    // and upper=true upper-cases each part.
    struct {
        const wchar_t* text;
        const wchar_t* sep;
        bool upper;
        std::vector<std::wstring> parts;
    } cases[] = {
        {L"a|b", L"|", false, {L"a", L"b"}},
        {L"a||b", L"|", false, {L"a", L"", L"b"}},
        {L"a|", L"|", false, {L"a"}},
        {L"|a", L"|", false, {L"", L"a"}},
        {L"", L"|", false, {}},
        {L"c:\\x\r\nd:\\y", L"\r\n", true, {L"C:\\X", L"D:\\Y"}},
        {L" a | b ", L"|", false, {L" a ", L" b "}},
    };
    for (const auto& c : cases) {
        // Starting from a stale entry proves SplitText clears its output before filling it.
        std::vector<std::wstring> parts{L"stale"};
        SplitText(c.text, parts, c.sep, c.upper);
        EXPECT_EQ(parts, c.parts) << "text: " << c.text;
    }
}

// Counts calls, keeps the last arguments and always returns the answer it was built with.
class RecordingConfirmer : public IReplaceConfirmer {
public:
    explicit RecordingConfirmer(EReplAnswer answer) : m_answer(answer) {}
    EReplAnswer ConfirmReplace(const std::wstring& file, const std::wstring& current,
                               const std::wstring& prompt) override
    {
        ++asked;
        lastFile = file;
        lastCurrent = current;
        lastPrompt = prompt;
        return m_answer;
    }
    int asked = 0;
    std::wstring lastFile, lastCurrent, lastPrompt;

private:
    EReplAnswer m_answer;
};

class ConfirmChangeTest : public ::testing::Test {
protected:
    void SetUp() override { ResetConfirmState(); }
    void TearDown() override { ResetConfirmState(); }
};

TEST_F(ConfirmChangeTest, AsksWithThePromptLineAndAppliesTheAnswer)
{
    RecordingConfirmer yes(EReplAnswer::ReplaceThis);
    EXPECT_TRUE(ConfirmChange(true, &yes, L"C:\\Links\\a.lnk", L"C:\\OLD", L"D:\\NEW", 2218, 2215));
    EXPECT_EQ(yes.asked, 1);
    EXPECT_EQ(yes.lastFile, L"C:\\Links\\a.lnk");
    // The old value beside the new one, each with its own label.
    EXPECT_EQ(yes.lastCurrent, std::wstring(L"Found target:  \x0001\x0002") + L"C:\\OLD\x0001\x0003");
    // Each value sits between the \x0001\x0002 and \x0001\x0003 sequences, after its own label.
    EXPECT_EQ(yes.lastPrompt, std::wstring(L"Changed target:  \x0001\x0002") + L"D:\\NEW\x0001\x0003");

    RecordingConfirmer skip(EReplAnswer::SkipThis);
    // SkipThis leaves this change unmade.
    EXPECT_FALSE(ConfirmChange(true, &skip, L"C:\\Links\\a.lnk", L"C:\\OLD", L"D:\\NEW", 2218, 2215));
}

TEST_F(ConfirmChangeTest, RunWideAnswersDecideWithoutAsking)
{
    // If this confirmer were ever asked it would cancel the run; asked staying 0 shows that none
    // of the calls below reached it.
    RecordingConfirmer never(EReplAnswer::CancelRemaining);
    // Prompting off applies everything.
    EXPECT_TRUE(ConfirmChange(false, &never, L"f", L"u", L"v", 2218, 2215));
    g_bReplAll = 1;
    EXPECT_TRUE(ConfirmChange(true, &never, L"f", L"u", L"v", 2218, 2215));
    g_bReplAll = 0;
    g_bReplRestOfFile = 1;
    EXPECT_TRUE(ConfirmChange(true, &never, L"f", L"u", L"v", 2218, 2215));
    g_bReplRestOfFile = 0;
    g_bSkipRestOfFile = 1;
    // Skipping the rest of the file wins even when prompting is off.
    EXPECT_FALSE(ConfirmChange(true, &never, L"f", L"u", L"v", 2218, 2215));
    EXPECT_FALSE(ConfirmChange(false, &never, L"f", L"u", L"v", 2218, 2215));
    EXPECT_EQ(never.asked, 0);
}

TEST_F(ConfirmChangeTest, CancelRemainingAlsoSkipsTheRestOfTheFile)
{
    RecordingConfirmer cancel(EReplAnswer::CancelRemaining);
    // CancelRemaining refuses this change and sets both the cancel flag and the skip-rest-of-file
    // flag.
    EXPECT_FALSE(ConfirmChange(true, &cancel, L"f", L"u", L"v", 2218, 2215));
    EXPECT_TRUE(g_bCancelRemaining);
    EXPECT_TRUE(g_bSkipRestOfFile);
}

TEST_F(ConfirmChangeTest, NobodyToAskLeavesTheFileAloneAndStopsTheRun)
{
    // With prompting on but no confirmer, the change is refused and the whole run is cancelled.
    EXPECT_FALSE(ConfirmChange(true, nullptr, L"f", L"u", L"v", 2218, 2215));
    EXPECT_TRUE(g_bCancelRemaining);
    EXPECT_TRUE(g_bSkipRestOfFile);
}

} // namespace
