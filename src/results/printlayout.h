#pragma once
// How the printer destination lays a report out on pages, without a printer: the
// file read as lines, the lines per page from the font and the page height, tab
// stops across the page width, lines too wide for the page cut at any character, and
// page breaks.  The printout draws what this computes, measuring text in its own
// device context through `measure`.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The left margin of every printed line, in device pixels.
constexpr int kPrintLeft = 50;
// The longest line one read takes; a longer line goes on as the next.
constexpr std::size_t kPrintLineMax = 1024;

struct CPrintMetrics {
    int nLineHeight = 0;  // character height plus external leading
    int nPageHeight = 0;  // printable height in device pixels
    int nPageWidth = 0;   // printable width in device pixels
};

// Lines per page: page height / line height - 1 (at least one).
int PrintLinesPerPage(const CPrintMetrics& metrics);
// Tab stops at a quarter, two fifths, three fifths and the whole of the page width.
std::array<int, 4> PrintTabStops(int pageWidth);

// The bytes of a report as a text-mode read gives them: from the ANSI code page,
// CR LF read as a line feed, one line per read of at most kPrintLineMax characters,
// without its line feed.
std::vector<std::wstring> ReadPrintLines(std::string_view bytes);

// A piece of a line between tabs and the x (from the line's start) it is drawn at.
struct CTabPiece {
    int x = 0;
    std::wstring text;
};
// Cuts a line at its tabs and places the pieces: a tab moves to the next tab stop
// right of the text so far, and past the last stop it counts as one space.
// `measure` gives the width of tab-free text.
std::vector<CTabPiece> PlaceTabPieces(const std::wstring& line, const std::array<int, 4>& stops,
                                      const std::function<int(const std::wstring&)>& measure);
// The width of a line with its tabs expanded.
int TabbedWidth(const std::wstring& line, const std::array<int, 4>& stops,
                const std::function<int(const std::wstring&)>& measure);

// One printed line: y from the top of the page (x is always kPrintLeft).
struct CPrintedLine {
    int y = 0;
    std::wstring text;
};
using CPrintedPage = std::vector<CPrintedLine>;

// The pages of a report.  Line n (from 1) of a page is printed at y = n x line
// height; a line whose width with its tabs plus the left margin exceeds the page
// width is cut into the longest pieces whose width plus the margin stays below it
// (at least one character each), each on a line of its own.  `measure` gives the
// width of tab-free text.  A report without lines still prints one empty page.
std::vector<CPrintedPage> LayOutPrintPages(const std::vector<std::wstring>& lines, const CPrintMetrics& metrics,
                                           const std::function<int(const std::wstring&)>& measure);
