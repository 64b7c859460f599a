#pragma once
// An icon read by the icon reader, as a bitmap the windows can show.
#include <wx/bitmap.h>

#include "platform/icons.h"

// A null bitmap for a null icon.
wxBitmap IconBitmap(const CIconHandle& icon);
