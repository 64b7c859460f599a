#pragma once
// How one result line is painted, worked out without a device context: the runs of
// text in order with their colour and the pixel gap before each, and which outline
// mark the row gets.  The view walks the runs, advancing x by each gap and by each
// run's measured width.
#include <string>
#include <vector>

enum class ERunColour {
    Normal,  // the row's text colour (highlight text on a selected row)
    File,    // m_clrFile
    Found,   // m_clrFound
};

struct CLineRun {
    std::wstring m_strText;
    ERunColour m_colour = ERunColour::Normal;
    int m_nGap = 0;  // pixels to skip before drawing this run
};

struct CLineLayout {
    std::vector<CLineRun> m_runs;
    // A file line with a label before its marker gets the outline box; the summary
    // line (marker at position 0) does not.
    bool m_bFileBox = false;
    // A hit line with at least one closed found segment gets the connector.
    bool m_bConnector = false;
};

CLineLayout LayoutLine(const std::wstring& text);

// Outline box columns for a margin of width M: from m_nLeft to m_nRight (exclusive),
// an odd number of pixels wide so that the sign has a centre pixel.
struct COutlineBox {
    int m_nLeft = 0;
    int m_nRight = 0;
    int Centre() const { return m_nLeft + (m_nRight - m_nLeft) / 2; }
};
COutlineBox OutlineBoxFor(int margin);
