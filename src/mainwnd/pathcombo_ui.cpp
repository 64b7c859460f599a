#include "mainwnd/pathcombo_ui.h"

wxIMPLEMENT_DYNAMIC_CLASS(CPathCombo, wxOwnerDrawnComboBox);

int CPathCombo::GetItemHeight() const { return GetCharHeight() + 4; }

wxCoord CPathCombo::OnMeasureItem(size_t /*item*/) const { return GetItemHeight(); }

void CPathCombo::SetDroppedRows(int rows)
{
    m_nDroppedRows = rows < 1 ? 1 : rows;
    SetPopupMaxHeight(GetDroppedListHeight());
}

int CPathCombo::GetDroppedListHeight() const
{
    // The list's border adds a pixel above and below.
    return m_nDroppedRows * GetItemHeight() + 2;
}
