/*
 * Keeps the data behind the results list box. m_entries and the parallel m_folds, m_rowWidths and
 * m_selected always have the same length. The first m_nCount entries are rows the list shows;
 * entries past m_nCount were refused once the list reached m_nMaxCount. A file line's fold owns
 * the hit lines hidden under it. Changes keep m_widths in step and report to m_pView when one is
 * set, passing true for bScrollLeft where the extent may shrink. Rows enter and leave the vectors
 * only through AppendRow, InsertRows, RemoveRows, ResetContent and the one-pass CollapseAll and
 * ExpandAll.
 */
#include "results/resultslist.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "app/messageids.h"
#include "app/messages.h"
#include "results/clipfile.h"
#include "results/markup.h"
#include "results/plaintext.h"

// With int's maximum as the limit, rows are in practice never refused until m_nMaxCount is
// lowered.
CSearchListModel::CSearchListModel() : m_nMaxCount(std::numeric_limits<int>::max()) {}

CSearchListModel::~CSearchListModel() = default;

// ---------------------------------------------------------------- set-up

int CSearchListModel::Measure(const std::wstring& text) const
{
    // Without a measure function, the width is the character count, clamped to int.
    if (m_measure)
        return m_measure(text);
    return static_cast<int>(std::min<std::size_t>(text.size(), std::numeric_limits<int>::max()));
}

void CSearchListModel::SetMeasure(std::function<int(const std::wstring&)> measure)
{
    m_measure = std::move(measure);
    // A new font makes every stored width stale.
    m_widths.Clear();
    // Entries past m_nCount are remeasured too, since they still count in m_widths.
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        m_rowWidths[i] = Measure(m_entries[i].m_strText);
        m_widths.Add(m_rowWidths[i]);
    }
    NotifyExtent(false);
}

void CSearchListModel::SetMargin(int margin)
{
    m_nMargin = margin;
    NotifyExtent(false);
}

void CSearchListModel::NotifyExtent(bool bScrollLeft)
{
    if (m_pView)
        m_pView->OnExtentChanged(GetExtent(), bScrollLeft);
}

// ---------------------------------------------------------------- rows

std::size_t CSearchListModel::RowsIn(std::size_t first, std::size_t last) const
{
    // Counts the part of [first, last) that lies in the list: with 10 rows, [8, 12) gives 10 - 8 =
    // 2.
    std::size_t count = static_cast<std::size_t>(m_nCount);
    return std::min(last, count) - std::min(first, count);
}

int CSearchListModel::AppendRow(CCachedHit&& entry, std::unique_ptr<CCachedHitArray> fold)
{
    int width = Measure(entry.m_strText);
    m_entries.push_back(std::move(entry));
    m_folds.push_back(std::move(fold));
    m_rowWidths.push_back(width);
    m_selected.push_back(0);
    // Like the list box, the line is measured before the list takes it, so even a
    // refused line widens the extent.
    if (m_widths.Add(width))
        NotifyExtent(false);
    // A refused entry stays stored past m_nCount. m_bAccepting going to 0 stops ReportLine from
    // adding more.
    if (m_nCount >= m_nMaxCount) {
        m_bAccepting = 0;
        return kListNoSpace;
    }
    int row = m_nCount++;
    if (m_pView)
        m_pView->OnInserted(row, 1);
    return row;
}

int CSearchListModel::InsertRows(std::size_t index, CCachedHitArray&& rows)
{
    const std::size_t n = rows.size();
    if (n == 0)
        return 0;
    bool wider = false;
    std::vector<int> widths;
    widths.reserve(n);
    for (const CCachedHit& row : rows) {
        widths.push_back(Measure(row.m_strText));
        wider |= m_widths.Add(widths.back());
    }
    auto at = static_cast<std::ptrdiff_t>(index);
    m_entries.insert(m_entries.begin() + at, std::make_move_iterator(rows.begin()),
                     std::make_move_iterator(rows.end()));
    std::vector<std::unique_ptr<CCachedHitArray>> unfolded(n);
    m_folds.insert(m_folds.begin() + at, std::make_move_iterator(unfolded.begin()),
                   std::make_move_iterator(unfolded.end()));
    m_rowWidths.insert(m_rowWidths.begin() + at, widths.begin(), widths.end());
    m_selected.insert(m_selected.begin() + at, n, 0);
    if (wider)
        NotifyExtent(false);

    // The list box takes an insertion only at one of its own positions and while it
    // has room.
    std::size_t accepted = 0;
    // Example: 10 rows, room for 12, and 5 rows inserted at 3. Only 2 are accepted and m_nCount
    // becomes 12, so the last 3 rows, old ones pushed down, fall past the list. Inserting past
    // m_nCount, among refused entries, accepts none.
    if (index <= static_cast<std::size_t>(m_nCount))
        accepted = std::min(n, static_cast<std::size_t>(std::max(0, m_nMaxCount - m_nCount)));
    m_nCount += static_cast<int>(accepted);
    // The caret follows its entry down by all n inserted rows, whether accepted or not.
    if (m_nCaret >= 0 && static_cast<std::size_t>(m_nCaret) >= index)
        m_nCaret += static_cast<int>(n);
    if (accepted < n) {
        m_bAccepting = 0;
        // Rows pushed past the end of the list are no longer shown: neither caret
        // nor selection may stay on them.
        if (m_nCaret >= m_nCount)
            m_nCaret = m_nCount - 1;
        std::fill(m_selected.begin() + m_nCount, m_selected.end(), 0);
    }
    if (accepted > 0 && m_pView)
        m_pView->OnInserted(static_cast<int>(index), static_cast<int>(accepted));
    return static_cast<int>(accepted);
}

void CSearchListModel::RemoveRows(std::size_t first, std::size_t last, CCachedHitArray* moved)
{
    if (first >= last)
        return;
    const std::size_t inList = RowsIn(first, last);
    auto from = static_cast<std::ptrdiff_t>(first);
    auto to = static_cast<std::ptrdiff_t>(last);
    int widestGone = std::numeric_limits<int>::min();
    for (std::size_t i = first; i < last; ++i) {
        m_widths.Remove(m_rowWidths[i]);
        widestGone = std::max(widestGone, m_rowWidths[i]);
    }
    // Removed entries are appended to moved in their order; Collapse uses this to fill a fold.
    if (moved)
        moved->insert(moved->end(), std::make_move_iterator(m_entries.begin() + from),
                      std::make_move_iterator(m_entries.begin() + to));
    m_entries.erase(m_entries.begin() + from, m_entries.begin() + to);
    m_folds.erase(m_folds.begin() + from, m_folds.begin() + to);
    m_rowWidths.erase(m_rowWidths.begin() + from, m_rowWidths.begin() + to);
    m_selected.erase(m_selected.begin() + from, m_selected.begin() + to);
    m_nCount -= static_cast<int>(inList);

    if (m_nCaret >= 0) {
        auto caret = static_cast<std::size_t>(m_nCaret);
        // Example: after removing [2, 4), caret 5 moves to 3, and caret 3 loses its row and moves
        // to 1. With first at 0, the caret goes to 0, or to -1 when no row is left.
        if (caret >= last)
            m_nCaret -= static_cast<int>(last - first);
        else if (caret >= first)  // its row went: the row above takes the caret
            m_nCaret = first > 0 ? static_cast<int>(first) - 1 : (m_nCount > 0 ? 0 : -1);
        if (m_nCaret >= m_nCount)
            m_nCaret = m_nCount - 1;
    }
    if (inList > 0 && m_pView)
        m_pView->OnDeleted(static_cast<int>(first), static_cast<int>(inList));
    // The extent can only have shrunk when the widest removed width reaches the widest one left.
    if (widestGone >= m_widths.Widest())
        NotifyExtent(true);
}

// ---------------------------------------------------------------- entry operations

int CSearchListModel::AddString(const std::wstring& text)
{
    // The line is copied once, into the entry the list keeps (a report of 100 000
    // lines goes through here).
    return AddOwnedEntry(CCachedHit{text, {}});
}

int CSearchListModel::AddEntry(const CCachedHit& entry)
{
    return AddOwnedEntry(CCachedHit(entry));
}

int CSearchListModel::AddOwnedEntry(CCachedHit&& entry)
{
    std::unique_ptr<CCachedHitArray> slot;
    // Only a tree that starts collapsed folds while adding. A file line gets an empty fold, and
    // each following line with a found marker goes into the fold of the list's last row; that
    // row's index is returned and no row is added.
    if (m_bTree && m_bStartCollapsed) {
        if (IsFileLine(entry.m_strText)) {
            slot = std::make_unique<CCachedHitArray>();
        } else if (entry.m_strText.find(MARK_FOUND_BEGIN) != std::wstring::npos && m_nCount > 0 &&
                   m_folds[static_cast<std::size_t>(m_nCount) - 1]) {
            m_folds[static_cast<std::size_t>(m_nCount) - 1]->push_back(std::move(entry));
            return m_nCount - 1;
        }
    }
    return AppendRow(std::move(entry), std::move(slot));
}

int CSearchListModel::InsertString(int index, const std::wstring& text)
{
    return InsertEntry(index, CCachedHit{text, {}});
}

int CSearchListModel::InsertEntry(int index, const CCachedHit& entry)
{
    // -1 stands for the end of all entries, refused ones included.
    if (index == -1)
        index = GetEntryCount();
    if (index < 0 || index > GetEntryCount())
        throw std::invalid_argument("CSearchListModel::InsertEntry: index out of range");
    bool wasInList = index <= m_nCount;
    CCachedHitArray rows{entry};
    if (InsertRows(static_cast<std::size_t>(index), std::move(rows)) == 1)
        return index;
    // A refusal inside the list gives kListNoSpace; a position past m_nCount gives kListError,
    // though the entry is stored.
    return wasInList ? kListNoSpace : kListError;
}

int CSearchListModel::DeleteString(int index)
{
    if (!IsEntry(index))
        throw std::invalid_argument("CSearchListModel::DeleteString: index out of range");
    bool inList = index < m_nCount;
    auto at = static_cast<std::size_t>(index);
    RemoveRows(at, at + 1, nullptr);
    // Returns the remaining row count, or kListError for an entry outside the list, which is
    // removed all the same.
    return inList ? m_nCount : kListError;
}

void CSearchListModel::ResetContent()
{
    m_entries.clear();
    m_folds.clear();
    m_rowWidths.clear();
    m_selected.clear();
    m_widths.Clear();
    m_nCount = 0;
    m_nCaret = -1;
    if (m_pView)
        m_pView->OnReset();
    NotifyExtent(true);
}

void CSearchListModel::GetText(int index, std::wstring& out) const
{
    if (IsEntry(index))
        out = m_entries[static_cast<std::size_t>(index)].m_strText;
    else
        out.clear();
}

std::wstring CSearchListModel::GetText(int index) const
{
    std::wstring text;
    GetText(index, text);
    return text;
}

const CCachedHitArray* CSearchListModel::GetFold(int index) const
{
    // Returns null both for a row without a fold and for an index outside the entries.
    return IsEntry(index) ? m_folds[static_cast<std::size_t>(index)].get() : nullptr;
}

// ---------------------------------------------------------------- outline

int CSearchListModel::Collapse(int index)
{
    if (!m_bTree || !IsEntry(index))
        return 0;
    auto at = static_cast<std::size_t>(index);
    // Only an unfolded file line can fold. With no hit line below it, the line still gets an empty
    // fold and counts as a change.
    if (m_folds[at] || !IsFileLine(m_entries[at].m_strText))
        return 0;
    // Only hit lines go into the fold: a file line below (the summary, or one with a
    // marker in its label) keeps its own row and its own fold.
    std::size_t end = at + 1;
    // The scan runs through all entries, so refused entries right below may go into the fold too;
    // RemoveRows takes only the shown ones off the list.
    while (end < m_entries.size() && IsHitLine(m_entries[end].m_strText))
        ++end;
    // Redraw is off while the rows go, so the view repaints only once.
    if (m_pView)
        m_pView->SetRedraw(false);
    auto fold = std::make_unique<CCachedHitArray>();
    RemoveRows(at + 1, end, fold.get());
    m_folds[at] = std::move(fold);
    if (m_pView)
        m_pView->SetRedraw(true);
    return 1;
}

int CSearchListModel::Expand(int index)
{
    if (!m_bTree || !IsEntry(index))
        return 0;
    auto at = static_cast<std::size_t>(index);
    if (!m_folds[at])
        return 0;
    if (m_pView)
        m_pView->SetRedraw(false);
    std::unique_ptr<CCachedHitArray> fold = std::move(m_folds[at]);
    // The fold's rows come back right after their file line. A full list accepts only part of
    // them, the rest staying as entries past m_nCount, and the row counts as expanded either way.
    InsertRows(at + 1, std::move(*fold));
    if (m_pView)
        m_pView->SetRedraw(true);
    return 1;
}

int CSearchListModel::Toggle(int index)
{
    if (!m_bTree || !IsEntry(index))
        return 0;
    int changed = m_folds[static_cast<std::size_t>(index)] ? Expand(index) : Collapse(index);
    if (changed && m_pView)
        m_pView->OnInvalidate();
    return changed;
}

// Folding everything row by row would move the rows below each file line once per
// file line; one pass that builds the new rows keeps it linear.  The result is the
// one of Collapse on each row of the list from the top.
int CSearchListModel::CollapseAll()
{
    if (!m_bTree)
        return 0;
    const std::size_t n = m_entries.size();
    const std::size_t oldCount = static_cast<std::size_t>(m_nCount);
    CResultRows entries;
    std::vector<std::unique_ptr<CCachedHitArray>> folds;
    std::vector<int> rowWidths;
    std::vector<char> selected;
    folds.reserve(n);
    rowWidths.reserve(n);
    selected.reserve(n);
    int caret = -1;
    std::size_t removedInList = 0;
    int widestGone = std::numeric_limits<int>::min();
    bool changed = false;
    for (std::size_t i = 0; i < n;) {
        const std::size_t row = entries.size();
        if (m_nCaret >= 0 && static_cast<std::size_t>(m_nCaret) == i)
            caret = static_cast<int>(row);
        entries.push_back(std::move(m_entries[i]));
        folds.push_back(std::move(m_folds[i]));
        rowWidths.push_back(m_rowWidths[i]);
        selected.push_back(m_selected[i]);
        std::size_t next = i + 1;
        // Only shown rows fold, as Collapse would fold them from the top. Hit lines are taken from
        // any entry, and those past oldCount are not subtracted from the count.
        if (i < oldCount && !folds.back() && IsFileLine(entries.back().m_strText)) {
            changed = true;
            auto fold = std::make_unique<CCachedHitArray>();
            for (; next < n && IsHitLine(m_entries[next].m_strText); ++next) {
                // A caret on a hit line that is now folded moves to its file line's row.
                if (m_nCaret >= 0 && static_cast<std::size_t>(m_nCaret) == next)
                    caret = static_cast<int>(row);
                fold->push_back(std::move(m_entries[next]));
                m_widths.Remove(m_rowWidths[next]);
                widestGone = std::max(widestGone, m_rowWidths[next]);
                if (next < oldCount)
                    ++removedInList;
            }
            folds.back() = std::move(fold);
        }
        i = next;
    }
    // The swap happens even without a change, because every entry was already moved into the new
    // vectors.
    m_entries.swap(entries);
    m_folds.swap(folds);
    m_rowWidths.swap(rowWidths);
    m_selected.swap(selected);
    if (!changed)
        return 0;
    m_nCount = static_cast<int>(oldCount - removedInList);
    // Example: 10 rows, file lines at 0 and 5, caret 7. Hits 1 to 4 and 6 to 9 fold, m_nCount
    // becomes 2 and the caret goes to 1.
    m_nCaret = std::min(caret, m_nCount - 1);
    if (m_pView) {
        m_pView->SetRedraw(false);
        m_pView->OnRebuilt();
        m_pView->SetRedraw(true);
    }
    if (widestGone >= m_widths.Widest())
        NotifyExtent(true);
    return 1;
}

int CSearchListModel::ExpandAllOneByOne()
{
    int changed = 0;
    // m_nCount grows as each fold opens, and the loop then steps over the opened hit lines, which
    // have no fold.
    for (int i = 0; i < m_nCount; ++i)
        changed |= Expand(i);
    return changed;
}

int CSearchListModel::ExpandAll()
{
    if (!m_bTree)
        return 0;
    const std::size_t n = m_entries.size();
    const std::size_t oldCount = static_cast<std::size_t>(m_nCount);
    std::size_t hidden = 0;
    bool anyFold = false;
    for (std::size_t i = 0; i < oldCount; ++i) {
        if (m_folds[i]) {
            anyFold = true;
            hidden += m_folds[i]->size();
        }
    }
    if (!anyFold)
        return 0;
    // Not all of them fit: the refusals happen row by row as the list box would have them.
    const auto room = static_cast<std::size_t>(std::max(0, m_nMaxCount - m_nCount));
    // Example: 20 rows, a limit of 25 and 8 hidden hits leave room for only 5, so Expand opens the
    // folds one by one instead.
    if (hidden > room)
        return ExpandAllOneByOne();

    CResultRows entries;
    std::vector<std::unique_ptr<CCachedHitArray>> folds;
    std::vector<int> rowWidths;
    std::vector<char> selected;
    folds.reserve(n + hidden);
    rowWidths.reserve(n + hidden);
    selected.reserve(n + hidden);
    int caret = -1;
    bool wider = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (m_nCaret >= 0 && static_cast<std::size_t>(m_nCaret) == i)
            caret = static_cast<int>(entries.size());
        entries.push_back(std::move(m_entries[i]));
        folds.push_back(nullptr);
        rowWidths.push_back(m_rowWidths[i]);
        selected.push_back(m_selected[i]);
        if (i < oldCount && m_folds[i]) {
            for (CCachedHit& hit : *m_folds[i]) {
                // Fold entries carry no width, since RemoveRows dropped it along with the row, so
                // each is measured again.
                int width = Measure(hit.m_strText);
                wider |= m_widths.Add(width);
                entries.push_back(std::move(hit));
                folds.push_back(nullptr);
                rowWidths.push_back(width);
                selected.push_back(0);
            }
        } else {
            // Unfolded rows and entries past oldCount keep their fold; only the folds of shown
            // rows open.
            folds.back() = std::move(m_folds[i]);
        }
    }
    m_entries.swap(entries);
    m_folds.swap(folds);
    m_rowWidths.swap(rowWidths);
    m_selected.swap(selected);
    m_nCount = static_cast<int>(oldCount + hidden);
    m_nCaret = caret;
    if (m_pView) {
        m_pView->SetRedraw(false);
        m_pView->OnRebuilt();
        m_pView->SetRedraw(true);
    }
    if (wider)
        NotifyExtent(false);
    return 1;
}

// ---------------------------------------------------------------- selection

bool CSearchListModel::GetSel(int index) const
{
    return IsRow(index) && m_selected[static_cast<std::size_t>(index)] != 0;
}

void CSearchListModel::SetSel(int index, bool bSelect)
{
    // -1 sets or clears every shown row; flags past m_nCount are left alone.
    if (index == -1)
        std::fill(m_selected.begin(), m_selected.begin() + m_nCount, bSelect ? 1 : 0);
    else if (IsRow(index))
        m_selected[static_cast<std::size_t>(index)] = bSelect ? 1 : 0;
}

int CSearchListModel::GetSelCount() const
{
    // Counts flags equal to 1 among shown rows; SetSel only ever stores 0 or 1.
    return static_cast<int>(std::count(m_selected.begin(), m_selected.begin() + m_nCount, 1));
}

std::vector<int> CSearchListModel::GetSelItems() const
{
    std::vector<int> items;
    for (int i = 0; i < m_nCount; ++i)
        if (m_selected[static_cast<std::size_t>(i)])
            items.push_back(i);
    return items;
}

void CSearchListModel::SetCaretIndex(int index)
{
    // Any index that is not a row, -1 included, leaves no caret.
    m_nCaret = IsRow(index) ? index : -1;
}

// ---------------------------------------------------------------- keys and mouse

bool CSearchListModel::GoToFileLine(int step)
{
    if (!IsRow(m_nCaret))
        return false;
    // step is +1 or -1. The search starts next to the caret and selects only the file line it
    // lands on.
    for (int i = m_nCaret + step; i >= 0 && i < m_nCount; i += step) {
        if (IsFileLine(m_entries[static_cast<std::size_t>(i)].m_strText)) {
            m_nCaret = i;
            ClearSelection();
            SetSel(i, true);
            if (m_pView)
                m_pView->OnSelectionChanged();
            return true;
        }
    }
    return false;
}

bool CSearchListModel::OnKey(int vk, bool bCtrl)
{
    switch (vk) {
    case ResultsKey::Space:
        if (!bCtrl)
            return Toggle(m_nCaret) != 0;
        if (!m_bTree || !IsEntry(m_nCaret))
            return false;
        // Ctrl+Space follows the caret's row: from a folded one everything expands, otherwise
        // everything collapses. The key counts as handled even when nothing changed.
        if (IsFolded(m_nCaret))
            ExpandAll();
        else
            CollapseAll();
        if (m_pView)
            m_pView->OnInvalidate();
        return true;
    case ResultsKey::C:
        if (!bCtrl)
            return false;
        CopyToClipboard();
        return true;
    case ResultsKey::NumpadPlus:
        return (bCtrl ? ExpandAll() : Expand(m_nCaret)) != 0;
    case ResultsKey::NumpadMinus:
        return (bCtrl ? CollapseAll() : Collapse(m_nCaret)) != 0;
    case ResultsKey::F4:
        return GoToFileLine(+1);
    case ResultsKey::F5:
        return GoToFileLine(-1);
    default:
        return false;
    }
}

bool CSearchListModel::OnLeftClick(int x)
{
    // Only x is given: a click in the margin toggles the row at the caret.
    if (m_nMargin > 0 && x < m_nMargin)
        return Toggle(m_nCaret) != 0;
    return false;
}

// ---------------------------------------------------------------- queries and output

int CSearchListModel::GetSelectedFiles(std::vector<std::wstring>& out) const
{
    out.clear();
    if (m_nCount == 0)
        return 0;
    // A heading is a line starting with the processing-file message and MARK_FILE; the file name
    // is what follows.
    const std::wstring prefix = LoadMessage(msg::kProcessingFile) + MARK_FILE;
    auto isHeading = [&](int i) { return m_entries[static_cast<std::size_t>(i)].m_strText.compare(0, prefix.size(), prefix) == 0; };
    int previousSelected = -1;
    int previousReached = -1;
    for (int selected : GetSelItems()) {
        // Walking up from this row passes the previous selected row at the latest,
        // and from there the walk was already done: stop and reuse it, so that a
        // whole selected list costs one pass, not one pass per row.
        int reached = selected;
        while (reached != previousSelected && !isHeading(reached) && reached > 0)
            --reached;
        // Example: headings at 0 and 5, with rows 1, 2 and 6 selected. Row 1 walks up to 0 and
        // adds its file; row 2 stops at 1 and reuses 0, adding nothing; row 6 reaches 5 and adds
        // that file. Rows above the first heading add nothing.
        if (reached == previousSelected)
            reached = previousReached;
        if (reached != previousReached) {
            previousReached = reached;
            if (isHeading(reached))
                out.push_back(m_entries[static_cast<std::size_t>(reached)].m_strText.substr(prefix.size()));
        }
        previousSelected = selected;
    }
    return static_cast<int>(out.size());
}

std::wstring CSearchListModel::BuildClipboardText() const
{
    std::wstring text;
    if (m_nCount == 0)
        return text;
    std::vector<int> rows = GetSelItems();
    // With nothing selected, every shown row is copied.
    if (rows.empty()) {
        rows.resize(static_cast<std::size_t>(m_nCount));
        for (int i = 0; i < m_nCount; ++i)
            rows[static_cast<std::size_t>(i)] = i;
    }
    for (int row : rows) {
        std::wstring line = GetText(row);
        ::ToPlainText(line);
        text += line;
        // Every line, the last one included, ends in CR LF.
        text += L"\r\n";
    }
    return text;
}

void CSearchListModel::CopyToClipboard()
{
    // An empty list leaves the clipboard untouched.
    if (m_nCount == 0)
        return;
    std::wstring text = BuildClipboardText();
    if (m_pView)
        m_pView->SetClipboardText(text);
}

void CSearchListModel::ToPlainText(std::wstring& line) const
{
    ::ToPlainText(line);
}

void CSearchListModel::ReportLine(CClipFile* file, std::wstring& line)
{
    // The list gets the line with its markup before it is made plain, and only while it still
    // accepts rows. When a file is given, the caller's line is left in plain form.
    if (m_bAccepting)
        AddString(line);
    if (!file)
        return;
    ::ToPlainText(line);
    // One text per line: a failure leaves out the whole line, never half of it or
    // its line end alone.
    try {
        file->WriteLine(line);
    } catch (const CFileException&) {
        // Reporting goes on without this line in the file.
    }
}
