#pragma once
// The path box of the main window: an editable drop-down list whose list rows have a
// known height, so the window can size the drop-down for a number of rows.
#include <wx/odcombo.h>

class CPathCombo : public wxOwnerDrawnComboBox {
public:
    CPathCombo() = default;

    // Height of one list row.
    int GetItemHeight() const;
    // The drop-down shows at most `rows` rows.
    void SetDroppedRows(int rows);
    int GetDroppedRows() const { return m_nDroppedRows; }
    // Height the drop-down list may take, in pixels.
    int GetDroppedListHeight() const;

protected:
    wxCoord OnMeasureItem(size_t item) const override;

private:
    int m_nDroppedRows = 6;

    wxDECLARE_DYNAMIC_CLASS(CPathCombo);
};
