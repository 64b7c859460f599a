#pragma once
// Where a window comes back: its saved rectangle, kept whole on the screen it was on.
#include <vector>

#include "app/settings.h"

// The index of the area in `areas` that `rect` overlaps most, or -1 when it overlaps
// none (a monitor that was there is gone).
int BestAreaFor(const CWindowRect& rect, const std::vector<CWindowRect>& areas);

// `rect` moved (and made smaller only where it is larger than `area`) so that it lies
// inside `area`: a window that reached past the screen's edge, or that the screen has
// become too small for, comes back with every part of it reachable.
CWindowRect FitWindowRect(const CWindowRect& rect, const CWindowRect& area);
