#pragma once
// Printing a finished printer-destination output file: its lines laid out as
// LayOutPrintPages computes them, measured and drawn in the printer's device context.
#include <string>
#include <vector>

#include <wx/print.h>

#include "results/printlayout.h"

class wxWindow;

class CTextPrintout : public wxPrintout {
public:
    // `title` is the print job's document name.
    CTextPrintout(const wxString& title, std::vector<std::wstring> lines);

    void OnPreparePrinting() override;
    bool HasPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    bool OnPrintPage(int page) override;

    const std::vector<CPrintedPage>& Pages() const { return m_pages; }
    const CPrintMetrics& Metrics() const { return m_metrics; }

    // The font every page is printed in: 10 points at the printer's resolution.
    static wxFont PrintFont(const wxDC& dc);

private:
    std::vector<std::wstring> m_lines;
    std::vector<CPrintedPage> m_pages;
    CPrintMetrics m_metrics;
};

// Prints `printout` on the printer `printerName`, without a dialog.  True when the
// document was sent.
bool PrintOnPrinter(CTextPrintout& printout, const wxString& printerName, wxWindow* parent);

// Prints the file `path` (a Windows path) on the printer `printerName`, without a
// dialog.  Returns 1 when the document was sent, 0 when the file could not be read
// or the printer refused the job.
int PrintTextFile(const std::wstring& path, const wxString& printerName, wxWindow* parent);
