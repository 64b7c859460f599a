/*
 * Lays out a report for printing in plain arithmetic, with text widths coming only from the
 * caller's measure function. ReadPrintLines splits the bytes into lines. LayOutPrintPages takes
 * the lines per page and the tab stops from the metrics, cuts lines too wide for the page and
 * breaks pages. PlaceTabPieces holds the one tab rule used both for measuring and for the
 * printout's drawing, so text is drawn where it was measured.
 */
#include "results/printlayout.h"

#include "platform/codepage.h"

int PrintLinesPerPage(const CPrintMetrics& metrics)
{
    if (metrics.nLineHeight <= 0)
        return 1;
    // One line slot is left unused. Example: a page height of 6000 and a line height of 100 give
    // 60 - 1 = 59; a page 150 high gives 0, which is raised to 1.
    const int lines = metrics.nPageHeight / metrics.nLineHeight - 1;
    return lines < 1 ? 1 : lines;
}

std::array<int, 4> PrintTabStops(int pageWidth)
{
    // Example: a width of 4000 gives 1000, 1600, 2400 and 4000, each rounded down.
    return {pageWidth / 4, (2 * pageWidth) / 5, (3 * pageWidth) / 5, pageWidth};
}

std::vector<std::wstring> ReadPrintLines(std::string_view bytes)
{
    const std::wstring text = AnsiToWide(bytes);
    std::vector<std::wstring> lines;
    std::wstring line;
    bool pending = false;  // `line` holds characters of a line not yet ended
    for (std::size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        // Only a CR right before an LF is dropped; a lone CR stays in the line as a character.
        if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
            continue;  // text mode: CR LF is one line feed
        if (c == L'\n') {
            lines.push_back(std::move(line));
            line.clear();
            pending = false;
            continue;
        }
        // A full line is closed before the next character goes in, so 2500 characters without a
        // line feed give lines of 1024, 1024 and 452.
        if (line.size() == kPrintLineMax) {
            lines.push_back(std::move(line));
            line.clear();
        }
        line += c;
        pending = true;
    }
    if (pending)
        lines.push_back(std::move(line));
    return lines;
}

std::vector<CTabPiece> PlaceTabPieces(const std::wstring& line, const std::array<int, 4>& stops,
                                      const std::function<int(const std::wstring&)>& measure)
{
    std::vector<CTabPiece> pieces;
    int x = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find(L'\t', start);
        CTabPiece piece;
        piece.x = x;
        piece.text = line.substr(start, tab == std::wstring::npos ? std::wstring::npos : tab - start);
        if (!piece.text.empty())
            x += measure(piece.text);
        pieces.push_back(std::move(piece));
        if (tab == std::wstring::npos)
            break;
        // Example with stops 1000, 1600, 2400, 4000 and 10 pixels a character: in "ab\tc" the text
        // ends at 20, so "c" goes at 1000. At 4000 or beyond, a tab adds one space's width
        // instead.
        int next = -1;
        for (int stop : stops)
            if (stop > x) {
                next = stop;
                break;
            }
        x = next >= 0 ? next : x + measure(L" ");
        start = tab + 1;
    }
    return pieces;
}

int TabbedWidth(const std::wstring& line, const std::array<int, 4>& stops,
                const std::function<int(const std::wstring&)>& measure)
{
    if (line.find(L'\t') == std::wstring::npos)
        return line.empty() ? 0 : measure(line);
    const std::vector<CTabPiece> pieces = PlaceTabPieces(line, stops, measure);
    const CTabPiece& last = pieces.back();
    // A line ending in a tab reaches that tab's stop.
    int end = last.x + (last.text.empty() ? 0 : measure(last.text));
    return end;
}

std::vector<CPrintedPage> LayOutPrintPages(const std::vector<std::wstring>& lines, const CPrintMetrics& metrics,
                                           const std::function<int(const std::wstring&)>& measure)
{
    const int perPage = PrintLinesPerPage(metrics);
    const int height = metrics.nLineHeight;
    const int width = metrics.nPageWidth;
    const std::array<int, 4> stops = PrintTabStops(width);
    auto widthOf = [&](const std::wstring& text) { return TabbedWidth(text, stops, measure); };

    std::vector<CPrintedPage> pages(1);
    // n is the 1-based slot of the next line on the last page; that line's y is n times the line
    // height.
    int n = 1;
    auto put = [&](std::wstring text) {
        pages.back().push_back(CPrintedLine{n * height, std::move(text)});
        ++n;
    };
    for (std::wstring line : lines) {
        // A full page ends when there is more to print, so a report that fills its
        // last page exactly prints no blank page after it.
        if (n > perPage) {
            pages.emplace_back();
            n = 1;
        }
        while (line.size() > 1 && widthOf(line) + kPrintLeft > width) {
            // The longest prefix that still fits; prefix widths grow with their length.
            std::size_t fits = 1, tooWide = line.size();
            // The binary search keeps fits as a prefix length taken as fitting (1 always counts as
            // fitting) and tooWide as one that does not.
            while (tooWide - fits > 1) {
                const std::size_t mid = fits + (tooWide - fits) / 2;
                if (widthOf(line.substr(0, mid)) + kPrintLeft < width)
                    fits = mid;
                else
                    tooWide = mid;
            }
            // A single character wider than the page still goes on a line of its own.
            put(line.substr(0, fits));
            line.erase(0, fits);
            if (n > perPage) {
                pages.emplace_back();
                n = 1;
            }
        }
        put(std::move(line));
    }
    return pages;
}
