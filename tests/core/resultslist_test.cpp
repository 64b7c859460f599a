/*
 * Tests CSearchListModel through a CRecordingView that logs every notification the model sends to
 * its view. A file line is message 2100, MARK_FILE and a path; a hit line wraps its value in the
 * found markers; a summary starts with MARK_FILE alone. With m_bTree on, a file line can fold the
 * hit lines below it into a fold kept per row (GetFold). GetCount and the rows cover only shown
 * lines, while GetEntryCount and GetText also reach an entry refused under SetMaxCount. The cases
 * cover adding and inserting, folding one row or all rows, deleting and the horizontal extent,
 * keys and clicks, selected files and clipboard text.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/messages.h"
#include "results/markup.h"
#include "results/resultslist.h"

namespace {

// In plain form, as the clipboard shows it, this reads as the message text and then the path, e.g.
// "Processing file : C:\3".
std::wstring FileLine(const std::wstring& path) { return LoadMessage(2100) + MARK_FILE + path; }
std::wstring Hit(const std::wstring& label, const std::wstring& value)
{
    // The plain form drops the markers, so Hit(L"L", L"2") copies as "L2".
    return label + MARK_FOUND_BEGIN + value + MARK_FOUND_END;
}
// A summary counts as a file line for F4/F5 and for start-collapsed folding, but names a file only
// through a file line above it.
std::wstring Summary(const std::wstring& text) { return MARK_FILE + text; }

// Remembers what the model told its window.
struct CRecordingView : IResultsView {
    void OnInserted(int index, int count) override { events.push_back(L"ins " + Pos(index, count)); }
    void OnDeleted(int index, int count) override { events.push_back(L"del " + Pos(index, count)); }
    void OnReset() override { events.push_back(L"reset"); }
    void OnRebuilt() override { events.push_back(L"rebuilt"); }
    void OnInvalidate() override { ++invalidated; }
    // redrawOff counts nested off calls and maxRedrawOff records the deepest; a balanced run of
    // calls ends at 0.
    void SetRedraw(bool on) override { redrawOff += on ? -1 : 1; maxRedrawOff = std::max(maxRedrawOff, redrawOff); }
    // scrolledLeft stays set once any change asked to scroll left, until the test clears it.
    void OnExtentChanged(int e, bool left) override { extent = e; scrolledLeft |= left; ++extentChanges; }
    void OnSelectionChanged() override { ++selectionChanges; }
    void SetClipboardText(const std::wstring& text) override { clipboard.push_back(text); }
    static std::wstring Pos(int i, int n) { return std::to_wstring(i) + L"," + std::to_wstring(n); }

    std::vector<std::wstring> events;
    std::vector<std::wstring> clipboard;
    int invalidated = 0, redrawOff = 0, maxRedrawOff = 0, extent = -1, extentChanges = 0, selectionChanges = 0;
    bool scrolledLeft = false;
};

// Only shown rows are listed; lines held in a fold do not appear.
std::vector<std::wstring> Rows(const CSearchListModel& list)
{
    std::vector<std::wstring> rows;
    for (int i = 0; i < list.GetCount(); ++i)
        rows.push_back(list.GetText(i));
    return rows;
}

class ResultsListTest : public ::testing::Test {
protected:
    void SetUp() override { list.SetView(&view); }
    void Add(const std::vector<std::wstring>& lines)
    {
        for (const auto& line : lines)
            list.AddString(line);
    }
    CSearchListModel list;
    CRecordingView view;

    const std::wstring fileA = FileLine(L"C:\\Links\\a.lnk");
    const std::wstring hitA1 = Hit(L"Target not found: ", L"C:\\gone\\a.exe");
    const std::wstring hitA2 = Hit(L"Working directory not found: ", L"C:\\gone");
    const std::wstring fileB = FileLine(L"C:\\Links\\b.lnk");
    const std::wstring hitB1 = Hit(L"Icon not found: ", L"C:\\gone\\b.ico");
    const std::wstring plain = L"Cannot open the shortcut";
    const std::wstring summary = Summary(L"Found 2 files in 1 directories");
};

// ---------------------------------------------------------------- adding

struct AddCase {
    const char* name;
    int tree, startCollapsed;
    std::vector<int> lines;       // indexes into the fixture's lines below
    // AddString returns the row the line is shown on or, when the line is folded in, the row of
    // the file line that took it.
    std::vector<int> results;     // what each AddString returns
    std::vector<int> rows;        // the rows shown afterwards
    std::map<int, size_t> folds;  // folded row -> number of lines in its fold
};

TEST_F(ResultsListTest, AddingFollowsOutlineAndStartCollapsed)
{
    const std::vector<std::wstring> lines = {fileA, hitA1, hitA2, plain, fileB, hitB1, summary};
    // In "plain line stops the folding", hitA1 folds into row 0 (result 0), plain becomes row 1,
    // and hitA2 after it is shown as row 2 because no file line directly owns it. In the last case
    // the summary also gets a fold, an empty one.
    const AddCase cases[] = {
        {"flat outline", 1, 0, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {}},
        {"start collapsed", 1, 1, {0, 1, 2}, {0, 0, 0}, {0}, {{0, 2}}},
        {"plain line stops the folding", 1, 1, {0, 1, 3, 2}, {0, 0, 1, 2}, {0, 3, 2}, {{0, 1}}},
        {"outline off ignores start collapsed", 0, 1, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {}},
        {"hit line first in an empty list is shown", 1, 1, {1, 0, 2}, {0, 1, 1}, {1, 0}, {{1, 1}}},
        {"two files and the summary", 1, 1, {0, 1, 4, 5, 6}, {0, 0, 1, 1, 2}, {0, 4, 6}, {{0, 1}, {1, 1}, {2, 0}}},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSearchListModel model;
        model.m_bTree = c.tree;
        model.m_bStartCollapsed = c.startCollapsed;
        std::vector<int> results;
        for (int i : c.lines)
            results.push_back(model.AddString(lines[i]));
        EXPECT_EQ(results, c.results);
        std::vector<std::wstring> expected;
        for (int i : c.rows)
            expected.push_back(lines[i]);
        EXPECT_EQ(Rows(model), expected);
        // Every shown row is checked, so any fold not listed in the case fails.
        for (int row = 0; row < model.GetCount(); ++row) {
            auto it = c.folds.find(row);
            ASSERT_EQ(model.IsFolded(row), it != c.folds.end()) << "row " << row;
            if (it != c.folds.end()) {
                EXPECT_EQ(model.GetFold(row)->size(), it->second) << "row " << row;
            }
        }
    }
}

TEST_F(ResultsListTest, StartCollapsedFileExpandsToItsHitLinesInOrder)
{
    list.m_bStartCollapsed = 1;
    Add({fileA, hitA1, hitA2});
    // With start collapsed, the hits go straight into the fold and only the file row is announced
    // to the view.
    EXPECT_EQ(view.events, (std::vector<std::wstring>{L"ins 0,1"}));
    EXPECT_EQ(list.Expand(0), 1);
    EXPECT_EQ(Rows(list), (std::vector<std::wstring>{fileA, hitA1, hitA2}));
    EXPECT_EQ(list.Collapse(0), 1);
    EXPECT_EQ(Rows(list), (std::vector<std::wstring>{fileA}));
    // Expanding and collapsing turn redraw off one level deep and on again, never nested.
    EXPECT_EQ(view.maxRedrawOff, 1);
    EXPECT_EQ(view.redrawOff, 0) << "redrawing is switched back on";
}

TEST_F(ResultsListTest, InsertPlacesUnfoldedRowBeforeIndex)
{
    Add({fileA, hitA1});
    list.SetCaretIndex(1);
    // The line goes before index 1 and returns 1. An index of -1 appends, here as row 3.
    EXPECT_EQ(list.InsertString(1, plain), 1);
    EXPECT_EQ(list.InsertString(-1, summary), 3);
    EXPECT_EQ(Rows(list), (std::vector<std::wstring>{fileA, plain, hitA1, summary}));
    EXPECT_EQ(list.GetCaretIndex(), 2) << "the caret stays on its line";
    EXPECT_FALSE(list.IsFolded(1));
    // An index past the end throws rather than appending.
    EXPECT_THROW(list.InsertString(9, plain), std::invalid_argument);
}

TEST_F(ResultsListTest, TextOutsideTheEntriesIsEmpty)
{
    Add({fileA});
    EXPECT_EQ(list.GetText(0), fileA);
    // Indexes outside the entries give an empty string instead of throwing.
    EXPECT_EQ(list.GetText(-1), L"");
    EXPECT_EQ(list.GetText(1), L"");
}

// ---------------------------------------------------------------- folding

TEST_F(ResultsListTest, FoldOperationsRefuseWhatTheyCannotDo)
{
    Add({plain, fileA, hitA1, fileB});
    EXPECT_EQ(list.Collapse(0), 0) << "plain line";
    EXPECT_EQ(list.Collapse(2), 0) << "hit line";
    EXPECT_EQ(list.Collapse(-1), 0);
    EXPECT_EQ(list.Collapse(4), 0);
    EXPECT_EQ(list.Expand(1), 0) << "not folded";
    EXPECT_EQ(list.Toggle(-1), 0);
    // fileA at row 1 takes hitA1; once outline is off, even unfolding that fold is refused and
    // hitA1 stays hidden.
    EXPECT_EQ(list.Collapse(1), 1);
    EXPECT_EQ(list.Collapse(1), 0) << "already folded";
    list.m_bTree = 0;
    EXPECT_EQ(list.Expand(1), 0) << "outline off";
    EXPECT_EQ(list.Toggle(1), 0);
    EXPECT_EQ(list.CollapseAll(), 0);
    EXPECT_EQ(list.ExpandAll(), 0);
    EXPECT_EQ(Rows(list), (std::vector<std::wstring>{plain, fileA, fileB}));
    // The successful Collapse(1) sent no invalidation; Toggle, by contrast, invalidates on each
    // change.
    EXPECT_EQ(view.invalidated, 0);
}

TEST_F(ResultsListTest, FileLineWithoutHitsFoldsEmptyAndUnfoldsToNothing)
{
    Add({fileA, plain});
    // A file line with no hits still folds, with an empty fold, and the change counts.
    EXPECT_EQ(list.Collapse(0), 1);
    ASSERT_TRUE(list.IsFolded(0));
    EXPECT_TRUE(list.GetFold(0)->empty());
    EXPECT_EQ(list.Expand(0), 1);
    EXPECT_FALSE(list.IsFolded(0));
    EXPECT_EQ(Rows(list), (std::vector<std::wstring>{fileA, plain}));
}

TEST_F(ResultsListTest, ToggleAlternatesAndRepaintsOnlyOnChange)
{
    Add({fileA, hitA1, hitA2, fileB});
    EXPECT_EQ(list.Toggle(0), 1);
    EXPECT_EQ(Rows(list), (std::vector<std::wstring>{fileA, fileB}));
    EXPECT_EQ(list.Toggle(0), 1);
    EXPECT_EQ(Rows(list), (std::vector<std::wstring>{fileA, hitA1, hitA2, fileB}));
    EXPECT_EQ(view.invalidated, 2);
    // Row 1 is hitA1 again, a hit line, so nothing changes and nothing is repainted.
    EXPECT_EQ(list.Toggle(1), 0);
    EXPECT_EQ(view.invalidated, 2);
}

TEST_F(ResultsListTest, CollapseTakesOnlyHitLinesAndKeepsAFoldedFileLineBelow)
{
    // A file line whose label carries a found segment is still a file line: it must
    // keep its row and the lines folded into it.
    const std::wstring oddFile = Hit(L"Moved: ", L"x") + MARK_FILE + L"C:\\Links\\c.lnk";
    Add({fileA, hitA1, oddFile, hitB1});
    // oddFile takes hitB1; Collapse(0) must then take only hitA1 and stop at oddFile, keeping its
    // row and fold.
    ASSERT_EQ(list.Collapse(2), 1);
    EXPECT_EQ(list.Collapse(0), 1);
    EXPECT_EQ(Rows(list), (std::vector<std::wstring>{fileA, oddFile}));
    ASSERT_TRUE(list.IsFolded(1));
    EXPECT_EQ(list.GetFold(1)->size(), 1u);
    EXPECT_EQ(list.ExpandAll(), 1);
    EXPECT_EQ(Rows(list), (std::vector<std::wstring>{fileA, hitA1, oddFile, hitB1}));
}

TEST_F(ResultsListTest, CollapseAllAndExpandAllRoundTrip)
{
    Add({plain, fileA, hitA1, hitA2, fileB, hitB1, summary});
    const auto original = Rows(list);
    // CollapseAll returns 1 if any row changed; plain and summary have no hits below them and stay
    // unfolded.
    EXPECT_EQ(list.CollapseAll(), 1);
    EXPECT_EQ(Rows(list), (std::vector<std::wstring>{plain, fileA, fileB, summary}));
    EXPECT_EQ(list.CollapseAll(), 0) << "nothing left to fold";
    EXPECT_EQ(list.ExpandAll(), 1);
    EXPECT_EQ(Rows(list), original);
    EXPECT_EQ(list.ExpandAll(), 0);
}

// The one-pass *All operations must give what folding or unfolding each row from the
// top gives, including the odd arrangements insertions can make.
TEST_F(ResultsListTest, AllOperationsMatchRowByRow)
{
    // After Collapse(7) and the insert, rows run: plain, hitA1, fileA, hitA1, hitA2, plain, hitB1,
    // fileB (fold holds hitB1), hitA2, fileA, summary. Rows 3 and 6 are selected and the caret is
    // on 4.
    auto build = [&](CSearchListModel& m) {
        for (const auto& line : {plain, hitA1, fileA, hitA1, hitA2, plain, hitB1, fileB, hitB1, fileA, summary})
            m.AddString(line);
        m.Collapse(7);               // fileB folded ...
        m.InsertString(8, hitA2);    // ... with a hit line inserted below it
        m.SetSel(3, true);
        m.SetSel(6, true);
        m.SetCaretIndex(4);
    };
    CSearchListModel batch, single;
    build(batch);
    build(single);
    EXPECT_EQ(batch.CollapseAll(), 1);
    int changed = 0;
    // The bound is read on each pass, since every fold shrinks the count.
    for (int i = 0; i < single.GetCount(); ++i)
        changed |= single.Collapse(i);
    EXPECT_EQ(changed, 1);
    // Rows, folds, selection, caret and extent must all match between the one-pass result and the
    // row-by-row result.
    auto same = [](const CSearchListModel& a, const CSearchListModel& b) {
        ASSERT_EQ(Rows(a), Rows(b));
        for (int i = 0; i < a.GetCount(); ++i) {
            ASSERT_EQ(a.IsFolded(i), b.IsFolded(i)) << i;
            if (a.IsFolded(i)) {
                EXPECT_EQ(a.GetFold(i)->size(), b.GetFold(i)->size()) << i;
            }
            EXPECT_EQ(a.GetSel(i), b.GetSel(i)) << i;
        }
        EXPECT_EQ(a.GetCaretIndex(), b.GetCaretIndex());
        EXPECT_EQ(a.GetExtent(), b.GetExtent());
    };
    same(batch, single);
    EXPECT_EQ(batch.ExpandAll(), 1);
    for (int i = 0; i < single.GetCount(); ++i)
        single.Expand(i);
    same(batch, single);
}

TEST_F(ResultsListTest, FoldingKeepsSelectionAndMovesCaretToTheFileLine)
{
    // The rows are 0 fileA, 1 hitA1, 2 hitA2, 3 fileB and 4 hitB1; the caret and one selection sit
    // on hitA2.
    Add({fileA, hitA1, hitA2, fileB, hitB1});
    list.SetSel(3, true);
    list.SetSel(2, true);
    list.SetCaretIndex(2);
    list.CollapseAll();
    EXPECT_EQ(list.GetCaretIndex(), 0) << "the caret's line went into fileA's fold";
    EXPECT_EQ(list.GetSelItems(), std::vector<int>{1}) << "fileB stays selected";
    // The view is told of one rebuild rather than of each row's deletion.
    EXPECT_NE(std::find(view.events.begin(), view.events.end(), L"rebuilt"), view.events.end());
}

TEST_F(ResultsListTest, HundredThousandLinesFoldAndUnfoldInOnePass)
{
    // Row by row this is quadratic (tens of seconds); it must stay linear.
    list.SetView(nullptr);
    for (int i = 0; i < 25000; ++i) {
        list.AddString(FileLine(L"C:\\L\\" + std::to_wstring(i) + L".lnk"));
        list.AddString(hitA1);
        list.AddString(hitA2);
        list.AddString(hitB1);
    }
    EXPECT_EQ(list.CollapseAll(), 1);
    EXPECT_EQ(list.GetCount(), 25000);
    EXPECT_EQ(list.ExpandAll(), 1);
    EXPECT_EQ(list.GetCount(), 100000);
    // 25000 files with four lines each give 100000 rows once unfolded, and the last one is a hit.
    EXPECT_EQ(list.GetText(99999), hitB1);
}

// ---------------------------------------------------------------- deleting and extent

TEST_F(ResultsListTest, ExtentFollowsTheWidestLine)
{
    const std::map<std::wstring, int> width = {{L"a", 100}, {L"b", 300}, {L"c", 200}, {L"d", 300}};
    list.SetMeasure([&](const std::wstring& t) { return width.at(t); });
    list.SetMargin(16);
    Add({L"a", L"b", L"c"});
    // The extent is the widest line plus the margin: 300 + 16.
    EXPECT_EQ(view.extent, 316);
    view.scrolledLeft = false;
    const int changes = view.extentChanges;
    // DeleteString returns the rows left. Removing the 100-wide line leaves the widest unchanged,
    // so the view is not told.
    EXPECT_EQ(list.DeleteString(0), 2) << "narrow line";
    EXPECT_EQ(view.extentChanges, changes);
    EXPECT_EQ(list.DeleteString(0), 1);
    // The widest line is now 200, giving 200 + 16, and the narrower extent asks the view to scroll
    // left.
    EXPECT_EQ(view.extent, 216);
    EXPECT_TRUE(view.scrolledLeft);
    list.ResetContent();
    // With no lines, only the margin remains.
    EXPECT_EQ(view.extent, 16);
    Add({L"b", L"d"});
    list.DeleteString(0);
    EXPECT_EQ(view.extent, 316) << "another line is as wide";
}

TEST_F(ResultsListTest, DeleteRemovesRowAndItsFold)
{
    Add({fileA, hitA1, fileB});
    list.Collapse(0);
    // Deleting a folded row also drops its fold, so row 0 (fileB) shows no fold.
    EXPECT_EQ(list.DeleteString(0), 1);
    EXPECT_EQ(Rows(list), std::vector<std::wstring>{fileB});
    EXPECT_FALSE(list.IsFolded(0));
    EXPECT_THROW(list.DeleteString(1), std::invalid_argument);
    EXPECT_THROW(list.DeleteString(-1), std::invalid_argument);
}

TEST_F(ResultsListTest, RefusedLineIsKeptButNotShownAndStopsAccepting)
{
    list.SetMaxCount(2);
    EXPECT_EQ(list.AddString(fileA), 0);
    EXPECT_EQ(list.AddString(hitA1), 1);
    // Past the maximum, AddString returns a negative value and turns m_bAccepting off. The line is
    // still stored as an entry and GetText reaches it, but it is not shown.
    EXPECT_LT(list.AddString(hitA2), 0);
    EXPECT_EQ(list.m_bAccepting, 0);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetEntryCount(), 3);
    EXPECT_EQ(list.GetText(2), hitA2);
    std::wstring line = fileB;
    // Once a line has been refused, reports add nothing.
    list.ReportLine(nullptr, line);
    EXPECT_EQ(list.GetEntryCount(), 3) << "reports skip a list that refused a line";
    list.ResetContent();
    EXPECT_EQ(list.m_bAccepting, 0) << "stays off for good";
    EXPECT_EQ(list.GetEntryCount(), 0);
}

TEST_F(ResultsListTest, UnfoldingIntoAFullListLosesNoLine)
{
    list.m_bStartCollapsed = 1;
    Add({fileA, hitA1, hitA2, fileB, hitB1});
    list.SetMaxCount(3);
    // Unfolding stops at three shown rows. fileB and its hit are kept as an entry past the shown
    // ones, so every line is still counted across the entries and their folds.
    EXPECT_EQ(list.ExpandAll(), 1);
    EXPECT_EQ(list.m_bAccepting, 0);
    EXPECT_EQ(list.GetCount(), 3);
    std::size_t lines = 0;
    for (int i = 0; i < list.GetEntryCount(); ++i)
        lines += 1 + (list.IsFolded(i) ? list.GetFold(i)->size() : 0);
    EXPECT_EQ(lines, 5u) << "a refused row is kept, never dropped";
    EXPECT_EQ(Rows(list), (std::vector<std::wstring>{fileA, hitA1, hitA2}));
}

// ---------------------------------------------------------------- keys and mouse

TEST_F(ResultsListTest, FileLineKeysMoveCaretAndSelection)
{
    // rows: 0 plain, 1 fileA, 2 hit, 3 fileB, 4 hit, 5 summary, 6 plain
    Add({plain, fileA, hitA1, fileB, hitB1, summary, plain});
    struct Case {
        int caret, key, expectCaret;
        bool acted;
    } cases[] = {
        {0, ResultsKey::F4, 1, true},  {1, ResultsKey::F4, 3, true},  {4, ResultsKey::F4, 5, true},
        {5, ResultsKey::F4, 5, false}, {6, ResultsKey::F4, 6, false}, {-1, ResultsKey::F4, -1, false},
        {4, ResultsKey::F5, 3, true},  {3, ResultsKey::F5, 1, true},  {1, ResultsKey::F5, 1, false},
        {0, ResultsKey::F5, 0, false}, {6, ResultsKey::F5, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "caret " << c.caret << " key " << c.key);
        list.ClearSelection();
        list.SetSel(0, true);
        list.SetSel(6, true);
        list.SetCaretIndex(c.caret);
        EXPECT_EQ(list.OnKey(c.key, false), c.acted);
        EXPECT_EQ(list.GetCaretIndex(), c.expectCaret);
        if (c.acted)
            EXPECT_EQ(list.GetSelItems(), std::vector<int>{c.expectCaret});
        else
            EXPECT_EQ(list.GetSelItems(), (std::vector<int>{0, 6}));
    }
}

TEST_F(ResultsListTest, OutlineKeys)
{
    Add({fileA, hitA1, fileB, hitB1});
    list.SetCaretIndex(0);
    // The caret is on fileA. Minus folds it, plus unfolds it and Space toggles it; with Ctrl each
    // applies to every row.
    EXPECT_TRUE(list.OnKey(ResultsKey::NumpadMinus, false));
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_TRUE(list.OnKey(ResultsKey::NumpadPlus, false));
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_TRUE(list.OnKey(ResultsKey::Space, false));
    EXPECT_TRUE(list.IsFolded(0));
    // Ctrl+Space on a folded line unfolds everything, on an unfolded one folds everything.
    EXPECT_TRUE(list.OnKey(ResultsKey::Space, true));
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_TRUE(list.OnKey(ResultsKey::Space, true));
    EXPECT_EQ(Rows(list), (std::vector<std::wstring>{fileA, fileB}));
    EXPECT_TRUE(list.OnKey(ResultsKey::NumpadPlus, true));
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_TRUE(list.OnKey(ResultsKey::NumpadMinus, true));
    EXPECT_EQ(list.GetCount(), 2);
    // With no caret, Space does nothing even with Ctrl. C copies only with Ctrl, and it copies
    // whatever the caret.
    list.SetCaretIndex(-1);
    EXPECT_FALSE(list.OnKey(ResultsKey::Space, false));
    EXPECT_FALSE(list.OnKey(ResultsKey::Space, true));
    EXPECT_FALSE(list.OnKey(ResultsKey::C, false));
    EXPECT_TRUE(view.clipboard.empty());
    EXPECT_TRUE(list.OnKey(ResultsKey::C, true));
    ASSERT_EQ(view.clipboard.size(), 1u);
}

TEST_F(ResultsListTest, ClickTogglesOnlyInsideTheMargin)
{
    Add({fileA, hitA1});
    list.SetCaretIndex(0);
    // The click x is compared with the margin: with none set nothing toggles; with 14, x = 14 is
    // outside and x = 13 toggles the caret's row.
    EXPECT_FALSE(list.OnLeftClick(3)) << "no margin";
    list.SetMargin(14);
    EXPECT_FALSE(list.OnLeftClick(14));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_TRUE(list.OnLeftClick(13));
    EXPECT_EQ(list.GetCount(), 1);
}

// ---------------------------------------------------------------- selected files and copy

TEST_F(ResultsListTest, SelectedFilesNameEachOwningFileOnce)
{
    // rows: 0 plain, 1 fileA, 2 hitA1, 3 hitA2, 4 fileB, 5 hitB1, 6 summary
    Add({plain, fileA, hitA1, hitA2, fileB, hitB1, summary});
    const std::wstring a = L"C:\\Links\\a.lnk", b = L"C:\\Links\\b.lnk";
    struct Case {
        std::vector<int> selected;
        std::vector<std::wstring> files;
    } cases[] = {
        {{}, {}},
        {{2, 3, 5}, {a, b}},
        {{2, 3}, {a}},
        {{1}, {a}},
        {{6}, {b}},
        {{0}, {}},
        {{0, 2}, {a}},
        {{0, 1, 2, 3, 4, 5, 6}, {a, b}},
    };
    for (const Case& c : cases) {
        list.ClearSelection();
        for (int i : c.selected)
            list.SetSel(i, true);
        // The stale entry shows that the output vector is replaced, not appended to; the return
        // value is the number of files.
        std::vector<std::wstring> out{L"stale"};
        EXPECT_EQ(list.GetSelectedFiles(out), static_cast<int>(c.files.size()));
        EXPECT_EQ(out, c.files) << "first selected " << (c.selected.empty() ? -1 : c.selected[0]);
    }
}

TEST_F(ResultsListTest, SummaryWithoutFileLineAboveNamesNoFile)
{
    // The summary carries MARK_FILE but has only a plain line above it, so it names no file.
    Add({plain, summary});
    list.SetSel(1, true);
    std::vector<std::wstring> out;
    EXPECT_EQ(list.GetSelectedFiles(out), 0);
    CSearchListModel empty;
    EXPECT_EQ(empty.GetSelectedFiles(out), 0);
}

TEST_F(ResultsListTest, SelectedFilesStaysLinearOnAWholeSelectedList)
{
    // Walking up to the file line from every selected row is quadratic here.
    list.SetView(nullptr);
    // This makes one file line over 60000 hits, all selected; every row must resolve to the same
    // file without a walk up from each row.
    list.AddString(fileA);
    for (int i = 0; i < 60000; ++i)
        list.AddString(hitA1);
    list.SelectAll();
    std::vector<std::wstring> out;
    EXPECT_EQ(list.GetSelectedFiles(out), 1);
}

TEST_F(ResultsListTest, ClipboardTextIsSelectedOrAllLinesInPlainForm)
{
    std::vector<std::wstring> lines;
    for (int i = 0; i < 10; ++i)
        lines.push_back(i % 3 == 0 ? FileLine(L"C:\\" + std::to_wstring(i)) : Hit(L"L", std::to_wstring(i)));
    Add(lines);
    list.SetSel(2, true);
    list.SetSel(3, true);
    list.SetSel(7, true);
    // Selected rows are copied in row order, each ending in CRLF, the last one included.
    EXPECT_EQ(list.BuildClipboardText(), L"L2\r\nProcessing file : C:\\3\r\nL7\r\n");
    list.ClearSelection();
    // With nothing selected, every line is copied, and CopyToClipboard sends this same text.
    const std::wstring all = list.BuildClipboardText();
    EXPECT_EQ(all, L"Processing file : C:\\0\r\nL1\r\nL2\r\nProcessing file : C:\\3\r\nL4\r\nL5\r\n"
                   L"Processing file : C:\\6\r\nL7\r\nL8\r\nProcessing file : C:\\9\r\n");
    list.CopyToClipboard();
    EXPECT_EQ(view.clipboard, std::vector<std::wstring>{all});

    CSearchListModel empty;
    CRecordingView emptyView;
    empty.SetView(&emptyView);
    // With no lines, SetClipboardText is never called.
    empty.CopyToClipboard();
    EXPECT_TRUE(emptyView.clipboard.empty()) << "an empty list leaves the clipboard alone";
}

} // namespace
