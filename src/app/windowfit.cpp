/*
 * Puts a saved window rectangle back on screen: BestAreaFor picks the area it overlaps most, then
 * FitWindowRect shrinks and moves it into that area.
 */
#include "app/windowfit.h"

#include <algorithm>

int BestAreaFor(const CWindowRect& rect, const std::vector<CWindowRect>& areas)
{
    int best = -1;
    long long bestOverlap = 0;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const CWindowRect& a = areas[i];
        const long long w = std::min(rect.right, a.right) - std::max(rect.left, a.left);
        const long long h = std::min(rect.bottom, a.bottom) - std::max(rect.top, a.top);
        // The strict > keeps the earlier area on a tie. An area that only touches at an edge gives
        // a w or h of 0 and never counts.
        if (w > 0 && h > 0 && w * h > bestOverlap) {
            bestOverlap = w * h;
            best = static_cast<int>(i);
        }
    }
    return best;
}

CWindowRect FitWindowRect(const CWindowRect& rect, const CWindowRect& area)
{
    const int width = std::min(rect.Width(), area.Width());
    const int height = std::min(rect.Height(), area.Height());
    // The width is at most the area's width, so the clamp range is never empty: an area of 0..1920
    // and a rect of 1800..2200 give 1520..1920.
    const int left = std::clamp(rect.left, area.left, area.right - width);
    const int top = std::clamp(rect.top, area.top, area.bottom - height);
    return CWindowRect{left, top, left + width, top + height};
}
