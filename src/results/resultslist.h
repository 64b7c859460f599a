#pragma once
// The results list without its window: the lines it holds (with their markup), the
// outline that folds a file's found-text lines into its file line, the selection and
// caret, the keys and margin click, and the report of a result line to the list and
// the output file.  The window (`CSearchListBox` in the GUI) is a thin virtual view
// over this model: it draws rows from GetText and hears about changes through
// IResultsView, so 100 000 lines are not copied into a control.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "results/linewidths.h"

class CClipFile;

// A highlight record kept with a line.  Nothing fills one yet; the list keeps, copies
// and frees them together with their line.
struct CHitInfo {
    int m_nStart = 0;
    int m_nLength = 0;
};

// One line of the list: its text exactly as added (markers included) and its hits.
struct CCachedHit {
    std::wstring m_strText;
    std::vector<CHitInfo> m_hits;
};
using CCachedHitArray = std::vector<CCachedHit>;
// The list's own lines.  A deque grows in blocks: the lines already there never
// move, where a vector of a million lines would move them all at each doubling and
// keep the window from answering for a tenth of a second.
using CResultRows = std::deque<CCachedHit>;

// What the window showing the model is told.  Every method has a do-nothing default,
// so a host without a window (the console runner, tests) needs no view at all.
class IResultsView {
public:
    virtual ~IResultsView() = default;
    // `count` rows now stand at `index` (the rows from there on moved down).
    virtual void OnInserted(int /*index*/, int /*count*/) {}
    // `count` rows at `index` are gone (the rows after them moved up).
    virtual void OnDeleted(int /*index*/, int /*count*/) {}
    // The list is empty.
    virtual void OnReset() {}
    // Many rows moved at once (fold or unfold everything): read the count, the
    // selection and the caret again.
    virtual void OnRebuilt() {}
    // Repaint every row, background included.
    virtual void OnInvalidate() {}
    // Redrawing off around a batch of row changes, on after it.
    virtual void SetRedraw(bool /*bRedraw*/) {}
    // New horizontal extent (widest line + margin); scroll fully to the left when asked.
    virtual void OnExtentChanged(int /*extent*/, bool /*bScrollLeft*/) {}
    // The model moved the caret or changed the selection itself (F4/F5): show the
    // new selection and scroll the caret row into view.
    virtual void OnSelectionChanged() {}
    // Ctrl+C: put this text on the clipboard as Unicode text.
    virtual void SetClipboardText(const std::wstring& /*text*/) {}
};

// Virtual-key codes the list handles (OnKey).
namespace ResultsKey {
constexpr int Space = 32;
constexpr int C = 67;
constexpr int NumpadPlus = 107;
constexpr int NumpadMinus = 109;
constexpr int F4 = 115;
constexpr int F5 = 116;
}  // namespace ResultsKey

// Results of the list operations that the list box would give.
constexpr int kListError = -1;    // no such item
constexpr int kListNoSpace = -2;  // the list refused the item

class CSearchListModel {
public:
    CSearchListModel();
    virtual ~CSearchListModel();
    CSearchListModel(const CSearchListModel&) = delete;
    CSearchListModel& operator=(const CSearchListModel&) = delete;

    // ---- host set-up
    void SetView(IResultsView* view) { m_pView = view; }
    // How wide a line is (the view measures text in its font).  Default: its number
    // of characters.  Setting it measures every line again.
    void SetMeasure(std::function<int(const std::wstring&)> measure);
    // Width of the outline margin, also added to the horizontal extent (0 when the
    // outline is off).
    void SetMargin(int margin);
    int GetMargin() const { return m_nMargin; }
    int GetMaxWidth() const { return m_widths.Widest(); }
    int GetExtent() const { return m_widths.Widest() + m_nMargin; }
    // Most rows the list accepts; an addition beyond it is refused (m_bAccepting goes
    // off).  Unlimited by default.
    void SetMaxCount(int maxCount) { m_nMaxCount = maxCount < 0 ? 0 : maxCount; }

    // ---- entries (indexes are rows of the list)
    virtual int AddString(const std::wstring& text);
    // Adds at the end, or into the last row's fold when starting collapsed.  Returns
    // the new row, the row whose fold took it, or kListNoSpace.
    virtual int AddEntry(const CCachedHit& entry);
    virtual int InsertString(int index, const std::wstring& text);
    // Inserts before `index` (-1: at the end).  Returns the row or a negative value.
    virtual int InsertEntry(int index, const CCachedHit& entry);
    // Removes the row and its fold; returns the rows left.  Throws
    // std::invalid_argument for an index outside the entries.
    virtual int DeleteString(int index);
    virtual void ResetContent();
    // The row's text with its markers; empty for an index outside the entries.
    virtual void GetText(int index, std::wstring& out) const;
    std::wstring GetText(int index) const;

    // Rows the list shows.  Equal to the number of entries unless an addition was
    // refused: the refused entry is kept but not shown.
    int GetCount() const { return m_nCount; }
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    const CResultRows& Entries() const { return m_entries; }
    // The lines folded into row `index`, or null when the row is not folded.
    const CCachedHitArray* GetFold(int index) const;
    bool IsFolded(int index) const { return GetFold(index) != nullptr; }

    // ---- outline; each returns 1 when it changed something, else 0
    int Collapse(int index);
    int Expand(int index);
    int Toggle(int index);
    int CollapseAll();
    int ExpandAll();

    // ---- selection and caret (the view reports the user's changes through these)
    bool GetSel(int index) const;
    // Selects or deselects one row, or every row with index -1.
    void SetSel(int index, bool bSelect);
    void SelectAll() { SetSel(-1, true); }
    void ClearSelection() { SetSel(-1, false); }
    int GetSelCount() const;
    std::vector<int> GetSelItems() const;
    int GetCaretIndex() const { return m_nCaret; }
    // -1 or an index outside the rows means no caret.
    void SetCaretIndex(int index);

    // ---- keyboard and mouse; true when the model did something.  The view passes
    // the key on to its default handling afterwards in every case.
    bool OnKey(int vk, bool bCtrl);
    // A left click at x, after the default handling moved the caret to the clicked
    // row: a click inside the outline margin toggles that row.
    bool OnLeftClick(int x);

    // ---- queries and output
    // Paths of the file lines owning the selected rows, each once, in list order.
    int GetSelectedFiles(std::vector<std::wstring>& out) const;
    // The selected rows, or every row when none is selected, in plain form, each
    // followed by CR LF; empty for an empty list.
    std::wstring BuildClipboardText() const;
    // Hands BuildClipboardText to the view; an empty list leaves the clipboard alone.
    void CopyToClipboard();
    // Shows the line (while the list accepts lines); when `file` is given, turns it
    // into its plain form in place and appends it with CR LF to the file.  A failed write is dropped:
    // the line is missing from the file and reporting goes on.
    void ReportLine(CClipFile* file, std::wstring& line);
    void ToPlainText(std::wstring& line) const;

    // ---- owner's settings (colours are Windows colour values: red in the low byte)
    std::uint32_t m_clrFound = 0x000000FF;
    std::uint32_t m_clrFile = 0x00FF0000;
    int m_bTree = 1;
    int m_bStartCollapsed = 0;
    // Off for good once the list refused a line; ResetContent does not switch it on.
    int m_bAccepting = 1;

private:
    // Inserts rows before `index` (unfolded, unselected).  Returns how many the list
    // accepted; a refusal clears m_bAccepting.
    int InsertRows(std::size_t index, CCachedHitArray&& rows);
    // Removes the rows [first, last); their entries go to `moved` when given, else
    // are destroyed with their folds.
    void RemoveRows(std::size_t first, std::size_t last, CCachedHitArray* moved);
    // Appends one row with `fold` as its slot; returns its index or kListNoSpace.
    int AppendRow(CCachedHit&& entry, std::unique_ptr<CCachedHitArray> fold);
    // AddEntry for an entry the list may keep as it is.
    int AddOwnedEntry(CCachedHit&& entry);
    int Measure(const std::wstring& text) const;
    void NotifyExtent(bool bScrollLeft);
    bool GoToFileLine(int step);
    int ExpandAllOneByOne();
    bool IsRow(int index) const { return index >= 0 && index < m_nCount; }
    bool IsEntry(int index) const { return index >= 0 && static_cast<std::size_t>(index) < m_entries.size(); }
    std::size_t RowsIn(std::size_t first, std::size_t last) const;

    // One element per entry, in display order; the rows shown are the first m_nCount.
    CResultRows m_entries;
    // Null, or the lines folded into that file line (possibly none).
    std::vector<std::unique_ptr<CCachedHitArray>> m_folds;
    std::vector<int> m_rowWidths;     // measured width of each entry
    std::vector<char> m_selected;     // selection flag of each entry
    CLineWidths m_widths;
    std::function<int(const std::wstring&)> m_measure;
    IResultsView* m_pView = nullptr;
    int m_nCount = 0;
    int m_nMaxCount;
    int m_nMargin = 0;
    int m_nCaret = -1;
};
