/*
 * Connects the page layout to wxWidgets printing. OnPreparePrinting sets the font in the printer's
 * device context, reads its metrics and lays out every page once. The framework then asks for the
 * page range and calls OnPrintPage for each page, which sets the same font again and draws each
 * line's tab pieces, measured in that context. PrintTextFile reads a whole output file and sends
 * it through PrintOnPrinter without a dialog.
 */
#include "results/printlayout_ui.h"

#include <algorithm>
#include <cstdint>

#include <wx/dc.h>
#include <wx/printdlg.h>

#include "platform/winfile.h"

namespace {

// The printer destination reads the whole report at once; a report this large is
// no report anybody prints.
constexpr std::size_t kMaxPrintFile = std::size_t(256) << 20;

constexpr double kPrintPoints = 10.0;

}  // namespace

CTextPrintout::CTextPrintout(const wxString& title, std::vector<std::wstring> lines)
    : wxPrintout(title), m_lines(std::move(lines))
{
}

wxFont CTextPrintout::PrintFont(const wxDC& dc)
{
    // A size in points would be taken at the screen's resolution; the printer's
    // device pixels are far smaller, so the size is given in them.
    const int pixels = std::max(1, wxRound(kPrintPoints * dc.GetPPI().y / 72.0));
    // At 600 pixels per inch: 10 x 600 / 72 = 83.3, rounded to 83.
    return wxFont(wxFontInfo(wxSize(0, pixels)).Family(wxFONTFAMILY_TELETYPE));
}

void CTextPrintout::OnPreparePrinting()
{
    // The page list is cleared first, so without a device context it stays empty: GetPageInfo then
    // reports one page and OnPrintPage draws nothing on it.
    m_pages.clear();
    wxDC* dc = GetDC();
    if (!dc)
        return;
    dc->SetFont(PrintFont(*dc));
    const wxFontMetrics font = dc->GetFontMetrics();
    int width = 0, height = 0;
    dc->GetSize(&width, &height);
    m_metrics.nLineHeight = font.height + font.externalLeading;
    m_metrics.nPageHeight = height;
    m_metrics.nPageWidth = width;
    auto measure = [dc](const std::wstring& text) { return dc->GetTextExtent(wxString(text)).GetWidth(); };
    // The layout is made once per print job; the pages keep only text and y.
    m_pages = LayOutPrintPages(m_lines, m_metrics, measure);
}

bool CTextPrintout::HasPage(int page) { return page >= 1 && static_cast<std::size_t>(page) <= m_pages.size(); }

void CTextPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    // The framework refuses a document without pages; a layout that could not be made
    // prints one empty page instead.
    const int count = std::max(1, static_cast<int>(m_pages.size()));
    *minPage = 1;
    *maxPage = count;
    *pageFrom = 1;
    *pageTo = count;
}

bool CTextPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (!dc)
        return false;
    // A page outside the layout prints empty, and printing goes on.
    if (!HasPage(page))
        return true;
    dc->SetFont(PrintFont(*dc));
    dc->SetTextForeground(*wxBLACK);
    dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // The tab stops come from the width stored at preparation, so the pieces land where
    // LayOutPrintPages measured them.
    const std::array<int, 4> stops = PrintTabStops(m_metrics.nPageWidth);
    auto measure = [dc](const std::wstring& text) { return dc->GetTextExtent(wxString(text)).GetWidth(); };
    for (const CPrintedLine& line : m_pages[static_cast<std::size_t>(page) - 1])
        for (const CTabPiece& piece : PlaceTabPieces(line.text, stops, measure))
            if (!piece.text.empty())
                dc->DrawText(wxString(piece.text), kPrintLeft + piece.x, line.y);
    return true;
}

int PrintTextFile(const std::wstring& path, const wxString& printerName, wxWindow* parent)
{
    std::vector<std::uint8_t> bytes;
    // kMaxPrintFile is passed as the read's limit; a read that fails returns 0 and prints nothing.
    if (FAILED(ReadWholeFile(path, bytes, kMaxPrintFile)))
        return 0;
    CTextPrintout printout(wxString(path),
                           ReadPrintLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    return PrintOnPrinter(printout, printerName, parent) ? 1 : 0;
}

bool PrintOnPrinter(CTextPrintout& printout, const wxString& printerName, wxWindow* parent)
{
    wxPrintData printData;
    printData.SetPrinterName(printerName);
    wxPrintDialogData dialogData(printData);
    dialogData.SetAllPages(true);
    dialogData.SetSelection(false);
    // No page range, selection or print-to-file: the whole report goes to the named printer.
    dialogData.EnablePageNumbers(false);
    dialogData.EnablePrintToFile(false);
    wxPrinter printer(&dialogData);
    return printer.Print(parent, &printout, false);
}
