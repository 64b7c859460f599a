#include "controls/windowplace_ui.h"

#include <dlfcn.h>

#include <wx/toplevel.h>

namespace {

#ifdef __WXGTK__
// GTK's and GDK's own calls, looked up in the libraries wx already loaded (no GTK
// headers needed).
struct CGtkPlaceCalls {
    using Move = void (*)(void*, int, int);
    using Flag = int (*)(void*);
    using Window = void* (*)(void*);
    Move windowMove = reinterpret_cast<Move>(dlsym(RTLD_DEFAULT, "gtk_window_move"));
    Flag realized = reinterpret_cast<Flag>(dlsym(RTLD_DEFAULT, "gtk_widget_get_realized"));
    Flag mapped = reinterpret_cast<Flag>(dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
    Window gdkWindow = reinterpret_cast<Window>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    Move gdkMove = reinterpret_cast<Move>(dlsym(RTLD_DEFAULT, "gdk_window_move"));
    using Extents = void (*)(void*, int*);
    Extents frameExtents = reinterpret_cast<Extents>(dlsym(RTLD_DEFAULT, "gdk_window_get_frame_extents"));
    bool Ok() const { return windowMove && realized && mapped && gdkWindow && gdkMove && frameExtents; }
};

const CGtkPlaceCalls& Gtk()
{
    static const CGtkPlaceCalls calls;
    return calls;
}
#endif

} // namespace

void AskFirstPosition(wxTopLevelWindow* window, const wxPoint& at)
{
#ifdef __WXGTK__
    // GTK marks a position given this way as the program's own.
    if (window && window->GetHandle() && Gtk().Ok())
        Gtk().windowMove(window->GetHandle(), at.x, at.y);
#else
    (void)window;
    (void)at;
#endif
}

void KeepFirstPosition(wxTopLevelWindow* window, const wxPoint& at)
{
#ifdef __WXGTK__
    if (!window || !window->GetHandle() || !Gtk().Ok())
        return;
    void* widget = window->GetHandle();
    // Made but not mapped: wx maps it later, and the window manager takes the X window's
    // own position then; GTK would move it only after the window manager has placed it.
    if (Gtk().realized(widget) && !Gtk().mapped(widget))
        if (void* x11Window = Gtk().gdkWindow(widget))
            Gtk().gdkMove(x11Window, at.x, at.y);
#else
    (void)window;
    (void)at;
#endif
}

bool FrameHasSize(wxTopLevelWindow* window, const wxSize& size)
{
#ifdef __WXGTK__
    if (!window || !window->GetHandle() || !Gtk().Ok())
        return window && window->GetSize() == size;
    void* widget = window->GetHandle();
    void* gdkWindow = Gtk().gdkWindow(widget);
    if (!Gtk().mapped(widget) || !gdkWindow)
        return false;
    int frame[4] = {0, 0, 0, 0};  // a GdkRectangle: x, y, width, height
    Gtk().frameExtents(gdkWindow, frame);
    return wxSize(frame[2], frame[3]) == size;
#else
    return window && window->GetSize() == size;
#endif
}
