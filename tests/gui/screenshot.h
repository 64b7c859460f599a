#pragma once
// Saves what the screen shows of a window as a PNG under the build's screenshot
// folder (Xvfb has no window manager, so the window is where Move() put it).
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace guitest {

// The file's path, or an empty string when no screen grabber is installed.
inline wxString SaveWindowShot(wxWindow* window, const char* name)
{
    window->Refresh();
    window->Update();
    const wxString shot = wxString(QV_SCREENSHOT_DIR) + "/" + name;
    wxFileName::Mkdir(QV_SCREENSHOT_DIR, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    if (!wxFileName::FileExists("/usr/bin/import") ||
        wxExecute("/usr/bin/import -window root \"" + shot + "\"", wxEXEC_SYNC | wxEXEC_NOEVENTS) != 0)
        return wxString();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage screen(shot, wxBITMAP_TYPE_PNG);
    if (!screen.IsOk())
        return wxString();
    const wxRect rect = window->GetScreenRect().Intersect(wxRect(0, 0, screen.GetWidth(), screen.GetHeight()));
    screen.GetSubImage(rect).SaveFile(shot, wxBITMAP_TYPE_PNG);
    return shot;
}

}  // namespace guitest
