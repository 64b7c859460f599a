#pragma once
// A list box that keeps its horizontal scrolling extent equal to its widest line (so
// long paths can be scrolled into view) and lets the user search its lines with the
// Find dialog (F3).  It is an owner-drawn virtual list: the window asks only for the
// rows it shows, and a derived class with its own line storage overrides the line,
// selection and caret operations below, so no copy of its lines is made.
//
// Selection works as in an extended-selection list box: a click selects one line,
// Ctrl+click toggles one, Shift+click and Shift+arrows select a range; Ctrl+A selects
// every line.  The caret is the line with the focus rectangle.
#include <wx/fdrepdlg.h>
#include <wx/vlbox.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/commandids.h"

class CHorizScrListBox : public wxVListBox {
public:
    // Commands of the framework's Edit menu that open and repeat the Find dialog
    // (their window ids).
    static constexpr int ID_EDIT_FIND = WxCommandId(57636);
    static constexpr int ID_EDIT_REPEAT = WxCommandId(57640);
    static constexpr int ID_EDIT_REPLACE = WxCommandId(57641);

    CHorizScrListBox();
    CHorizScrListBox(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = 0,
                     const wxString& name = wxASCII_STR(wxVListBoxNameStr));
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0,
                const wxString& name = wxASCII_STR(wxVListBoxNameStr));
    ~CHorizScrListBox() override;

    // ---- lines: add, insert, delete and clear only through these, or the extent goes
    // wrong.  Results are those of a list box: the new index, the count left, or -1.
    virtual int AddString(const std::wstring& text);
    virtual int DeleteString(int index);
    // Inserts before `index`; -1 appends.
    virtual int InsertString(int index, const std::wstring& text);
    virtual void ResetContent();
    // The line's text; empty for an index outside the list.
    virtual void GetText(int index, std::wstring& out) const;
    std::wstring GetText(int index) const;
    virtual int GetCount() const;

    // ---- selection and caret
    virtual bool GetSel(int index) const;
    // Selects or deselects one line, or every line with index -1, and repaints.
    void SetSel(int index, bool bSelect = true);
    virtual int GetSelCount() const;
    // The caret line, -1 when there is none.
    virtual int GetCaretIndex() const;
    // Moves the caret (scrolling it into view when asked) without touching the selection.
    void SetCaretIndex(int index, bool bScroll = true);
    // Every line selected (Ctrl+A).  Hides the framework's version, which knows
    // nothing of this list's selection.
    void SelectAll();
    int GetTopIndex() const;
    void SetTopIndex(int index);
    // The line at a point of the client area, -1 below the last line.
    int ItemFromPoint(const wxPoint& pt);

    // ---- geometry
    int GetItemHeight() const { return m_nItemHeight; }
    void SetItemHeight(int height);
    int GetHorizontalExtent() const { return m_nExtent; }
    void SetHorizontalExtent(int extent);
    // How far the lines are scrolled to the left, in pixels.
    int GetHScrollPos() const { return m_nHScrollPos; }
    void SetHScrollPos(int pos);
    // Extra width added to the extent; a derived list uses it for a left margin.
    virtual void SetMargin(int margin);
    int GetMargin() const { return m_nMargin; }
    // A line's width in the list's font: the font's average character width plus the
    // width of the text, tabs expanded to the default tab stops.  Measured from cached
    // character widths, because asking the font for every line costs tens of
    // microseconds and a run adds a line per problem found; kerning may make the
    // real text a few pixels narrower, and the average character width covers that.
    virtual int MeasureLine(const std::wstring& text) const;
    bool SetFont(const wxFont& font) override;

    // ---- Find
    // Opens the Find dialog in its find-only or find-and-replace form (F3, commands
    // 57636 / 57641), or brings the open one forward.
    void OpenFindDialog(bool bFindOnly);
    // Looks for `text` from the line after (down) or before (up) the caret and selects
    // the first line that holds it.  False when no line does (the selection stays).
    bool Search(const std::wstring& text, bool bDown, bool bMatchCase, bool bWholeWord, bool bCtrl = false);
    wxFindReplaceDialog* GetFindDialog() const { return m_pFindDlg; }

    // Paints the visible rows as the window shows them (the paint handler's work;
    // also lets a caller render the list into a bitmap).
    void DrawRows(wxDC& dc, const wxRect& update);
    // Brings the window's row count and extent up to date with the lines (changes
    // made while lines pour in are applied at most every few tens of milliseconds).
    void SyncRows();

    // ---- search state, kept between Find dialogs
    int m_bFindOnly = 1;
    std::wstring m_strFind;
    std::wstring m_strReplace;
    int m_bMatchCase = 0;
    int m_bDown = 1;
    int m_bWholeWord = 0;

protected:
    // ---- hooks for a list with its own storage (no repainting here)
    virtual void StoreSel(int index, bool bSelect);
    virtual void StoreCaretIndex(int index);
    // The window has to learn of line changes: `count` lines now stand at `index`, or
    // are gone from there, or everything changed.  Insertions below the visible rows
    // are applied lazily.
    void RowsInserted(int index, int count);
    void RowsDeleted(int index, int count);
    void RowsReset();
    // Many rows moved at once: count, selection and caret are read again.
    void RowsRebuilt();
    // Redrawing off around a batch of changes, on after it (counted).
    void SetRedraw(bool bRedraw);
    // A new extent from the storage; scrolls fully to the left when asked.
    void ExtentChanged(int extent, bool bScrollLeft);

    // ---- keyboard and mouse, each after the rows were brought up to date
    // F3 and Ctrl+A, looked at before anything else; true when taken.
    virtual bool PreTranslateKey(wxKeyEvent& event);
    // Key-down handling; this class does the list box's own (caret movement and
    // selection); a derived class adds its keys and then calls it.
    virtual void HandleKeyDown(wxKeyEvent& event);
    virtual void HandleLeftDown(wxMouseEvent& event);
    virtual void HandleRightDown(wxMouseEvent& event);
    // A click (or its keyboard equivalent) on `item` with the modifier keys.
    void ClickItem(int item, bool bShift, bool bCtrl, bool bKeyboard);
    // Scrolls as little as needed to show the whole row.
    void EnsureVisible(int index);
    // Tells the owner that the selection changed (wxEVT_LISTBOX, the caret as item).
    void SendSelectionEvent();
    // The font changed: character widths were forgotten; lines need measuring again.
    virtual void FontChanged();
    void ResetCharWidths();

    // Draws one row's content over its background; `rect` is the row in client
    // coordinates (not scrolled).  This class draws the plain text.
    virtual void DrawItemContent(wxDC& dc, const wxRect& rect, int index, bool bSelected) const;
    // A line as the window can draw it (unpaired surrogates become U+FFFD).
    static wxString ToDisplayText(const std::wstring& text);
    // Colours of a row, as the system gives them.
    static wxColour TextColour(bool bSelected);
    static wxColour BackColour(bool bSelected);

    // wxVListBox
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;

    int m_nMaxWidth = 0;   // widest line added so far
    int m_nNextWidth = 0;  // a threshold below it: deleting a narrower line never changes the extent
    int m_nMargin = 0;
    wxFindReplaceDialog* m_pFindDlg = nullptr;

private:
    void Init();
    void BindEvents();
    void RecomputeWidths(int excluded);
    int FullyVisibleRows() const;
    void UpdateHScrollbar();
    int CharWidth(wchar_t ch) const;
    static void DrawFocusDots(wxDC& dc, const wxRect& rect, const wxColour& colour);

    void OnPaint(wxPaintEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnScrollWin(wxScrollWinEvent& event);
    void OnFindCommand(wxCommandEvent& event);
    void OnFindDialog(wxFindDialogEvent& event);
    void OnFindClose(wxFindDialogEvent& event);

    // This class's own lines, for a list that keeps none of its own.
    std::vector<std::wstring> m_lines;
    std::vector<char> m_selected;
    int m_nCaret = -1;

    int m_nAnchor = -1;     // where a Shift selection starts
    int m_nItemHeight = 0;
    int m_nExtent = 0;
    int m_nHScrollPos = 0;
    int m_nRedrawOff = 0;
    int m_nClientHeight = 0;
    int m_nPendingFrom = -1;     // first row the window has not been told about
    bool m_bExtentPending = false;
    std::chrono::steady_clock::time_point m_lastSync;
    wxFindReplaceData m_findData;
    int m_nAvgCharWidth = 0;
    mutable std::vector<int> m_charWidths;  // pixels per character code below 0x10000, -1 unknown
};
