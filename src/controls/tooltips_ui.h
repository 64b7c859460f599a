#pragma once
// The toolkit's tooltip windows.  GTK hides a tooltip when its widget is clicked, but
// not when a dialog opens from the keyboard (F2 with the pointer resting on a toolbar
// button): the tooltip then stands over the dialog.  While a CTooltipCloser exists,
// every dialog or window that opens and every window that loses the focus takes the
// tooltips down first.
#include <wx/eventfilter.h>

// Tooltip windows on the screen now.
int ShownTooltipCount();
// Hides them.
void HideShownTooltips();

class CTooltipCloser : public wxEventFilter {
public:
    CTooltipCloser();
    ~CTooltipCloser() override;
    CTooltipCloser(const CTooltipCloser&) = delete;
    CTooltipCloser& operator=(const CTooltipCloser&) = delete;

    int FilterEvent(wxEvent& event) override;
};
