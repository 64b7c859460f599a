/*
 * Splits a marked-up result line into coloured runs. LayoutLine tries the file marker before a
 * found marker; text before it is Normal, a file line's rest is one File run, and a hit line
 * alternates Found and Normal runs after 1-pixel gaps. OutlineBoxFor sets the outline box's
 * columns within the margin.
 */
#include "results/linelayout.h"

#include "results/markup.h"

namespace {

// Each marker is two wchar_t, skipped after it is found.
constexpr std::size_t kMarkLen = 2;

// Collects the runs; an empty text paints nothing, so the gap before it carries on
// to the next run that does.
class CRunBuilder {
public:
    explicit CRunBuilder(std::vector<CLineRun>& runs) : m_runs(runs) {}
    void Skip(int pixels) { m_nGap += pixels; }
    void Draw(const std::wstring& text, ERunColour colour)
    {
        if (text.empty())
            return;
        m_runs.push_back(CLineRun{text, colour, m_nGap});
        m_nGap = 0;
    }

private:
    std::vector<CLineRun>& m_runs;
    int m_nGap = 0;
};

} // namespace

CLineLayout LayoutLine(const std::wstring& text)
{
    CLineLayout layout;
    CRunBuilder out(layout.m_runs);
    std::size_t marker = text.find(MARK_FILE);
    const bool fileLine = marker != std::wstring::npos;
    if (!fileLine)
        marker = text.find(MARK_FOUND_BEGIN);
    if (marker == std::wstring::npos) {
        out.Draw(text, ERunColour::Normal);
        return layout;
    }
    out.Draw(text.substr(0, marker), ERunColour::Normal);
    std::wstring rest = text.substr(marker + kMarkLen);
    std::wstring pending;
    ERunColour colour = ERunColour::Normal;
    if (fileLine) {
        colour = ERunColour::File;
        // A marker at position 0 is the summary line, which gets no box.
        layout.m_bFileBox = marker >= 1;
        pending.swap(rest);
    } else {
        std::size_t end = rest.find(MARK_FOUND_END);
        // For "a" MARK_FOUND_BEGIN "x" MARK_FOUND_END "b": runs "a" Normal gap 0, "x" Found gap 1,
        // "b" Normal gap 1. With no closing marker the loop never runs and the rest is drawn
        // Normal.
        while (end != std::wstring::npos) {
            out.Skip(1);
            colour = ERunColour::Found;
            pending = rest.substr(0, end);
            rest.erase(0, end + kMarkLen);
            layout.m_bConnector = true;
            std::size_t begin = rest.find(MARK_FOUND_BEGIN);
            if (begin == std::wstring::npos)
                break;
            out.Draw(pending, ERunColour::Found);
            out.Skip(1);
            out.Draw(rest.substr(0, begin), ERunColour::Normal);
            rest.erase(0, begin + kMarkLen);
            pending.clear();
            end = rest.find(MARK_FOUND_END);
        }
    }
    out.Draw(pending, colour);
    if (!rest.empty()) {
        out.Skip(1);
        out.Draw(rest, ERunColour::Normal);
    }
    return layout;
}

COutlineBox OutlineBoxFor(int margin)
{
    COutlineBox box;
    box.m_nLeft = margin / 4;
    int right = (3 * margin) / 4;
    // Margin 16: left 4 and right 12 give an even 8, so right becomes 13 and the box is 9 wide.
    box.m_nRight = (right - box.m_nLeft) % 2 == 0 ? right + 1 : right;
    return box;
}
