#pragma once
// A main window on a private profile, with message boxes recorded instead of shown,
// the program's message pump, and helpers that run a real event loop until something
// has happened (a run started from the loop pumps messages as it does in the program).
#include "modalanswer.h"  // ClickButton
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/utils.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/commandids.h"
#include "app/messagepump_ui.h"
#include "app/msgbox_ui.h"
#include "mainwnd/promptdlg_ui.h"
#include "mainwnd/qvlistbox_ui.h"
#include "platform/profile.h"
#include "platform/winpath.h"
#include "support/testutil.h"

namespace guitest {

// Runs the window system's event loop until `done` holds or `timeoutMs` passes; true
// when `done` held.
inline bool RunLoopUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    if (done())
        return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Inside a running loop (a modal dialog's) a loop of our own would become the
    // active one, and wx lets only the active loop be ended: a dialog that a key
    // ended from in there would stay in its own loop for ever.  The running loop
    // dispatches the events instead.
    if (wxEventLoopBase* active = wxEventLoopBase::GetActive()) {
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            active->Yield(false);
            if (!done())
                wxMilliSleep(2);
        }
        return done();
    }
    wxGUIEventLoop loop;
    bool met = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (done())
            met = true;
        // A modal window further in (a message box) may be running its own loop.
        if (met || std::chrono::steady_clock::now() > deadline)
            loop.ScheduleExit();
    });
    timer.Start(5);
    loop.Run();
    timer.Stop();
    return met || done();
}

// Lets the loop run for a while (windows show, sizes settle).
inline void Settle(int ms = 100)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    RunLoopUntil([until] { return std::chrono::steady_clock::now() > until; }, ms + 1000);
}

// Sends a menu or toolbar command to the window as the framework would.
inline void SendCommand(wxWindow* window, unsigned command)
{
    wxCommandEvent event(wxEVT_MENU, WxCommandId(command));
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// Queues it instead, as a click does: it runs from the event loop.
inline void PostCommandEvent(wxWindow* window, unsigned command)
{
    auto* event = new wxCommandEvent(wxEVT_MENU, WxCommandId(command));
    event->SetEventObject(window);
    wxQueueEvent(window->GetEventHandler(), event);
}

inline void PressKey(wxWindow* window, int key)
{
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = key;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// What the screen shows of `window` (frame and all), also saved as
// QV_SCREENSHOT_DIR/<name> when a name is given.
inline wxImage ScreenShotOf(wxWindow* window, const char* name = nullptr)
{
    // Generic list controls lay out their rows when idle, some time after showing.
    window->Refresh();
    window->Update();
    Settle(500);
    // The screen's picture counts device pixels (twice as many at GDK_SCALE=2).
    const double scale = window->GetContentScaleFactor();
    const wxRect logical = window->GetScreenRect();
    const wxRect rect(wxRound(logical.x * scale), wxRound(logical.y * scale), wxRound(logical.width * scale),
                      wxRound(logical.height * scale));
    // The X server's own picture of the screen (a screen device context may hand back
    // what it read before).
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const wxString root = wxFileName::CreateTempFileName("qvshot") + ".png";
    wxImage image;
    if (wxExecute("/usr/bin/import -window root \"" + root + "\"", wxEXEC_SYNC | wxEXEC_NOEVENTS) == 0) {
        wxImage screen(root, wxBITMAP_TYPE_PNG);
        if (screen.IsOk())
            image = screen.GetSubImage(rect.Intersect(wxRect(screen.GetSize())));
    }
    wxRemoveFile(root);
    wxRemoveFile(root.BeforeLast('.'));
    if (!image.IsOk())
        return image;
#ifdef QV_SCREENSHOT_DIR
    if (name) {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        wxFileName::Mkdir(QV_SCREENSHOT_DIR, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        image.SaveFile(wxString(QV_SCREENSHOT_DIR) + "/" + name, wxBITMAP_TYPE_PNG);
    }
#endif
    return image;
}

// For a look by eye: the picture of `window` as $QV_SHOTS/<name>-<$QV_SHOT_TAG>.png
// (the tag names the theme the run was given); nothing without QV_SHOTS.
inline void ShootForReview(wxWindow* window, const std::string& name)
{
    const char* dir = std::getenv("QV_SHOTS");
    if (!dir || !*dir)
        return;
    const char* tag = std::getenv("QV_SHOT_TAG");
    const wxImage image = ScreenShotOf(window);
    if (image.IsOk())
        image.SaveFile(wxString(dir) + "/" + name + "-" + (tag ? tag : "light") + ".png", wxBITMAP_TYPE_PNG);
}

// Runs `open` (which shows a modal dialog of type T and returns when it closes); once
// the dialog is up, `drive` works it, then the dialog is ended with `endId` (unless
// `drive` ended it).  False when no such dialog came up.
template <typename T>
bool DriveModal(const std::function<void()>& open, const std::function<void(T&)>& drive, int endId,
                int timeoutMs = 10000)
{
    bool driven = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dlg = dynamic_cast<T*>(window);
            if (!dlg || !dlg->IsModal())
                continue;
            if (!driven && dlg->IsShown()) {
                driven = true;
                drive(*dlg);
            }
            // Whatever happened, a test never leaves a modal dialog waiting.
            if (dlg->IsModal() && (driven || std::chrono::steady_clock::now() > deadline))
                dlg->EndModal(endId);
        }
    });
    timer.Start(20);
    open();
    timer.Stop();
    return driven;
}


class PromptFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetProfile(&m_profile);
        SetMessageBoxHook([this](const std::wstring& text, long) {
            m_messages.push_back(text);
            return wxOK;
        });
        InstallGuiMessagePump();
    }

    void TearDown() override
    {
        CloseNow();
        RemoveGuiMessagePump();
        SetMessageBoxHook({});
        SetProfile(nullptr);
    }

    // The window, made, initialised and shown.
    CPromptDlg* Open(const std::wstring& cmdLine = std::wstring())
    {
        auto* dlg = new CPromptDlg(cmdLine);
        EXPECT_TRUE(dlg->Create());
        dlg->Show();
        m_dlg = dlg;
        Settle(50);
        return dlg;
    }

    CPromptDlg* Dlg() const { return static_cast<CPromptDlg*>(m_dlg.get()); }
    bool IsOpen() const { return m_dlg.get() != nullptr; }

    // Destroys a window that is still there (no settings saved).
    void CloseNow()
    {
        if (wxWindow* window = m_dlg.get())
            delete window;
        m_dlg = nullptr;
    }

    // Closes as the close box does and waits until the window is gone.
    bool CloseAndWait()
    {
        if (!m_dlg.get())
            return true;
        m_dlg->Close(false);
        return RunLoopUntil([this] { return m_dlg.get() == nullptr; }, 3000);
    }

    // The list's lines without their markers.
    std::vector<std::wstring> Lines() const
    {
        std::vector<std::wstring> lines;
        CSearchListModel& model = Dlg()->GetResultsList()->GetModel();
        for (int i = 0; i < model.GetCount(); ++i) {
            std::wstring line = model.GetText(i);
            model.ToPlainText(line);
            lines.push_back(line);
        }
        return lines;
    }

    // The folder in the program's Windows form.
    std::wstring WinPath(const std::string& rel = "") const
    {
        std::wstring path = CPathNamespace::Get().FromHost(m_tmp.HostPath(rel));
        if (path.empty() || path.back() != L'\\')
            path += L'\\';
        return path;
    }

    static std::string UrlFile(const std::string& url = "http://example.org/")
    {
        return "[InternetShortcut]\r\nURL=" + url + "\r\n";
    }

    CMemoryProfile m_profile;
    CTempDir m_tmp;
    std::vector<std::wstring> m_messages;
    wxWeakRef<wxWindow> m_dlg;
};

}  // namespace guitest
