#pragma once
// wxWidgets colours through the contrast arithmetic of results/contrast.h: a colour
// drawn on a theme's background, moved only as far as it must be to stay readable.
#include <wx/colour.h>

#include "results/contrast.h"

inline CRgb ToRgb(const wxColour& colour) { return CRgb{colour.Red(), colour.Green(), colour.Blue()}; }

inline wxColour ToWxColour(const CRgb& rgb) { return wxColour(rgb.r, rgb.g, rgb.b); }

// `fg` as drawn on `bg`: unchanged when it reaches `minRatio`, else the nearest colour that does.
inline wxColour ReadableColour(const wxColour& fg, const wxColour& bg, double minRatio = kTextContrast)
{
    return ToWxColour(ReadableOn(ToRgb(fg), ToRgb(bg), minRatio));
}
