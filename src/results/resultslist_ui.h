#pragma once
// The results list on screen: a virtual view over CSearchListModel.  It keeps no copy
// of the lines; each visible row is drawn from the model's GetText, with the file
// path in the file colour, found text in the found colour and, in outline mode, a
// box with a plus or minus sign in the left margin of every file line.  Keys and
// clicks go to the model (folding, F4/F5, Ctrl+C), then to the list box's own
// handling (caret and selection, which the model holds).
#include <cstdint>
#include <string>
#include <vector>

#include "controls/horizscrlistbox_ui.h"
#include "results/resultslist.h"

class wxMenu;

class CSearchListBox : public CHorizScrListBox, private IResultsView {
public:
    CSearchListBox();
    CSearchListBox(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = 0,
                   const wxString& name = wxASCII_STR(wxVListBoxNameStr));
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0,
                const wxString& name = wxASCII_STR(wxVListBoxNameStr));
    ~CSearchListBox() override;

    // The lines, folds, selection and caret.  A processing run reports through it
    // (ReportLine); the window follows every change.
    CSearchListModel& GetModel() { return m_model; }
    const CSearchListModel& GetModel() const { return m_model; }

    // ---- entries (over the model)
    int AddString(const std::wstring& text) override;
    int DeleteString(int index) override;
    int InsertString(int index, const std::wstring& text) override;
    void ResetContent() override;
    void GetText(int index, std::wstring& out) const override;
    using CHorizScrListBox::GetText;
    int GetCount() const override;
    int AddEntry(const CCachedHit& entry);
    int InsertEntry(int index, const CCachedHit& entry);

    // ---- outline; 1 when something changed
    int Collapse(int index);
    int Expand(int index);
    int Toggle(int index);
    int CollapseAll();
    int ExpandAll();

    // ---- selection and caret (the model's)
    bool GetSel(int index) const override;
    int GetSelCount() const override;
    int GetCaretIndex() const override;

    // ---- owner's set-up
    // Colours as Windows colour values (red in the low byte); repaints.
    void SetColors(std::uint32_t clrFound, std::uint32_t clrFile);
    // Outline mode and start-collapsed; call SetupItemMetrics afterwards.
    void SetTree(bool bTree, bool bStartCollapsed);
    // Item height from the font (external leading + height + 2) and, in outline
    // mode, a square outline margin as wide as an item is high.
    void SetupItemMetrics();
    void SetMargin(int margin) override;
    static wxColour FromColorRef(std::uint32_t color);

    // ---- queries and output
    int GetSelectedFiles(std::vector<std::wstring>& out) const;
    // Puts the selected lines (or all) in plain form on the clipboard.
    void CopyToClipboard();
    // Enables and disables the items of a popup menu through the parent window's
    // update handlers, as the parent's menus are; an item nobody answers for is
    // disabled (framework commands from 0xF000 excepted), a submenu follows its
    // first item.
    void UpdateMenuItems(wxMenu& menu);

protected:
    void StoreSel(int index, bool bSelect) override;
    void StoreCaretIndex(int index) override;
    void HandleKeyDown(wxKeyEvent& event) override;
    void HandleLeftDown(wxMouseEvent& event) override;
    void DrawItemContent(wxDC& dc, const wxRect& rect, int index, bool bSelected) const override;
    void FontChanged() override;

private:
    // IResultsView
    void OnInserted(int index, int count) override;
    void OnDeleted(int index, int count) override;
    void OnReset() override;
    void OnRebuilt() override;
    void OnInvalidate() override;
    void SetRedraw(bool bRedraw) override;
    void OnExtentChanged(int extent, bool bScrollLeft) override;
    void OnSelectionChanged() override;
    void SetClipboardText(const std::wstring& text) override;

    void DrawOutline(wxDC& dc, const wxRect& rect, int index, bool bFileBox, bool bConnector) const;

    CSearchListModel m_model;
};
