/*
 * Finds and hides GTK tooltip windows, with the GTK functions looked up at run time through dlsym.
 * CTooltipCloser is a global event filter for as long as it lives; it hides every visible tooltip
 * when a top-level window is shown or loses activation. On other toolkits the count is 0 and
 * hiding does nothing.
 */
#include "controls/tooltips_ui.h"

#include <dlfcn.h>

#include <wx/event.h>
#include <wx/toplevel.h>

namespace {

#ifdef __WXGTK__
// GTK's own calls, looked up in the library wx already loaded (no GTK headers needed).
struct CGtkCalls {
    using ListToplevels = void* (*)();
    using ListFree = void (*)(void*);
    using GetVisible = int (*)(void*);
    using GetTypeHint = int (*)(void*);
    using Hide = void (*)(void*);
    // RTLD_DEFAULT searches the libraries already loaded. If any lookup fails, Ok is false and
    // both functions do nothing.
    ListToplevels listToplevels = reinterpret_cast<ListToplevels>(dlsym(RTLD_DEFAULT, "gtk_window_list_toplevels"));
    ListFree listFree = reinterpret_cast<ListFree>(dlsym(RTLD_DEFAULT, "g_list_free"));
    GetVisible getVisible = reinterpret_cast<GetVisible>(dlsym(RTLD_DEFAULT, "gtk_widget_get_visible"));
    GetTypeHint getTypeHint = reinterpret_cast<GetTypeHint>(dlsym(RTLD_DEFAULT, "gtk_window_get_type_hint"));
    Hide hide = reinterpret_cast<Hide>(dlsym(RTLD_DEFAULT, "gtk_widget_hide"));
    bool Ok() const { return listToplevels && listFree && getVisible && getTypeHint && hide; }
};

// A GList's first two fields: the element and the next link.
struct CGList {
    void* data;
    CGList* next;
};

constexpr int kTooltipTypeHint = 10;  // GDK_WINDOW_TYPE_HINT_TOOLTIP

// Calls `act` for every tooltip window on the screen; returns how many there were.
template <typename Act>
int ForShownTooltips(Act act)
{
    // Static, so the five lookups run once, on the first call.
    static const CGtkCalls gtk;
    if (!gtk.Ok())
        return 0;
    // gtk_window_list_toplevels returns a fresh list, so hiding windows during the walk does not
    // change it; g_list_free below frees only the links, not the windows.
    void* list = gtk.listToplevels();
    int count = 0;
    for (auto* link = static_cast<CGList*>(list); link; link = link->next)
        if (link->data && gtk.getVisible(link->data) && gtk.getTypeHint(link->data) == kTooltipTypeHint) {
            ++count;
            act(gtk, link->data);
        }
    gtk.listFree(list);
    return count;
}
#endif

} // namespace

int ShownTooltipCount()
{
#ifdef __WXGTK__
    return ForShownTooltips([](const CGtkCalls&, void*) {});
#else
    return 0;
#endif
}

void HideShownTooltips()
{
#ifdef __WXGTK__
    ForShownTooltips([](const CGtkCalls& gtk, void* window) { gtk.hide(window); });
#endif
}

CTooltipCloser::CTooltipCloser() { wxEvtHandler::AddFilter(this); }

CTooltipCloser::~CTooltipCloser() { wxEvtHandler::RemoveFilter(this); }

int CTooltipCloser::FilterEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    // The dynamic_cast limits both cases to top-level windows, so show and activate events of
    // child windows do not close tooltips.
    if (type == wxEVT_SHOW && static_cast<wxShowEvent&>(event).IsShown() &&
        dynamic_cast<wxTopLevelWindow*>(event.GetEventObject()))
        HideShownTooltips();
    else if (type == wxEVT_ACTIVATE && !static_cast<wxActivateEvent&>(event).GetActive() &&
             dynamic_cast<wxTopLevelWindow*>(event.GetEventObject()))
        HideShownTooltips();
    // The filter never consumes an event; each one goes on to its usual handlers.
    return Event_Skip;
}
