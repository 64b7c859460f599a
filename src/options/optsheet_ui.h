#pragma once
// The options sheet: "General", "Ignore" and "Drives".  It shows and checks the
// values; the main window puts them in before and takes them back after OK.  It
// opens on the page that was open when it last closed, whatever button closed it.
#include <wx/propdlg.h>

#include "options/optionsvalues.h"

class CDrivesPage;
class CGenPage;
class CIgnPage;

class COptSheet : public wxPropertySheetDialog {
public:
    static constexpr int kPageCount = 3;

    // `firstPage` is overruled by the page kept in the settings.
    COptSheet(const wxString& caption, wxWindow* parent, int firstPage = 0);
    ~COptSheet() override;

    void SetValues(const COptionsValues& values);
    // The values as checked by OK.
    const COptionsValues& GetValues() const { return m_values; }

    // OK: the pages' values are checked; a refused one keeps the sheet open on it.
    void OnOK();

    // The sheet now open, if any (tests).
    static COptSheet* Current();

    CGenPage* m_pageGeneral = nullptr;
    CIgnPage* m_pageIgnore = nullptr;
    CDrivesPage* m_pageDrives = nullptr;

private:
    COptionsValues m_values;
};
