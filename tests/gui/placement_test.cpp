// Where the main window comes back under a real window manager: openbox, started by
// the test on the test's display, puts a frame around the window, places it by its
// own rules and moves and resizes it as a user would.  What is saved must be the
// frame's real outer rectangle, and the next start must put the frame there again.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/utils.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <sstream>
#include <thread>

#include "platform/wxprofile.h"
#include "promptfixture.h"

extern char** environ;

namespace {

using guitest::PromptFixture;
using guitest::RunLoopUntil;

// Standard output of a shell command line.
std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
        std::array<char, 512> buf;
        std::size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
            out.append(buf.data(), n);
        pclose(p);
    }
    return out;
}

// The root window names the window manager's check window; the name stays behind
// when a window manager ends, so the window itself must still be there.
bool WindowManagerIsUp()
{
    const std::string root = Output("xprop -root _NET_SUPPORTING_WM_CHECK");
    const std::size_t at = root.find("window id # ");
    if (at == std::string::npos)
        return false;
    const std::string id = root.substr(at + 12, root.find_first_of(" \n", at + 12) - (at + 12));
    return Output("xprop -id " + id + " _NET_WM_NAME").find(" = ") != std::string::npos;
}

// The outer rectangle of a managed window's frame as the X server has it: the client
// window's place and size with the frame's borders around it.
wxRect FrameOf(const std::string& windowId)
{
    const std::string info = Output("xwininfo -id " + windowId);
    auto number = [&](const char* key) {
        const std::size_t at = info.find(key);
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(key));
    };
    int left = 0, right = 0, top = 0, bottom = 0;
    const std::string extents = Output("xprop -id " + windowId + " _NET_FRAME_EXTENTS");
    const std::size_t eq = extents.find(" = ");
    if (eq == std::string::npos ||
        std::sscanf(extents.c_str() + eq + 3, "%d, %d, %d, %d", &left, &right, &top, &bottom) != 4)
        return wxRect();
    return wxRect(number("Absolute upper-left X:") - left, number("Absolute upper-left Y:") - top,
                  number("Width:") + left + right, number("Height:") + top + bottom);
}

wxRect ParseRect(const std::wstring& text)
{
    int l = 0, t = 0, r = 0, b = 0;
    std::swscanf(text.c_str(), L"%d,%d,%d,%d", &l, &t, &r, &b);
    return wxRect(l, t, r - l, b - t);
}

class WindowPlacementTest : public PromptFixture {
protected:
    void SetUp() override
    {
        PromptFixture::SetUp();
        if (WindowManagerIsUp())
            GTEST_SKIP() << "another window manager runs on this display";
        char arg0[] = "openbox", arg1[] = "--sm-disable";
        char* argv[] = {arg0, arg1, nullptr};
        if (posix_spawnp(&m_wm, "openbox", nullptr, nullptr, argv, environ) != 0) {
            m_wm = 0;
            GTEST_SKIP() << "openbox cannot be started (is it installed? scripts/setup.sh installs it)";
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!WindowManagerIsUp() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!WindowManagerIsUp())
            GTEST_SKIP() << "openbox did not take over the display within 15 s";
        m_file = m_tmp.HostPath("Quorvel.conf");
    }

    void TearDown() override
    {
        CloseNow();
        SetProfile(&m_profile);
        m_config.reset();
        PromptFixture::TearDown();
        if (m_wm > 0) {
            kill(m_wm, SIGTERM);
            int status = 0;
            waitpid(m_wm, &status, 0);
        }
    }

    // A start of the program: the window on the settings file, shown, and managed
    // (framed) by the window manager.
    std::string Start()
    {
        m_config = std::make_unique<CWxConfigProfile>(m_file);
        SetProfile(m_config.get());
        Open();
        const std::string title = "Quorvel placement " + std::to_string(getpid()) + "-" + std::to_string(++m_starts);
        Dlg()->SetTitle(title);
        std::string id;
        RunLoopUntil(
            [&] {
                const std::string found = Output("xdotool search --name '^" + title + "$'");
                id = found.substr(0, found.find('\n'));
                return !id.empty() &&
                       Output("xprop -id " + id + " _NET_FRAME_EXTENTS").find(" = ") != std::string::npos;
            },
            10000);
        return id;
    }

    // Closes as the close box does; the settings file is then complete.
    void Stop()
    {
        ASSERT_TRUE(CloseAndWait());
        SetProfile(&m_profile);
        m_config.reset();
    }

    std::wstring SavedPosition() const
    {
        CWxConfigProfile profile(m_file);
        return profile.GetString(L"Options", L"Window Position");
    }

    // Waits until the X server and the window agree on `want` as the frame's rectangle.
    bool FrameSettlesAt(const std::string& id, const wxRect& want)
    {
        return RunLoopUntil([&] { return FrameOf(id) == want && Dlg()->GetRect() == want; }, 10000);
    }

    pid_t m_wm = 0;
    int m_starts = 0;
    std::string m_file;
    std::unique_ptr<CWxConfigProfile> m_config;
};

TEST_F(WindowPlacementTest, TheWindowComesBackWhereItWasMovedAndResized)
{
    std::string id = Start();
    ASSERT_FALSE(id.empty()) << "the window was never managed";
    // Moved and resized as a user does it, through the window manager.
    Output("xdotool windowmove --sync " + id + " 123 145");
    Output("xdotool windowsize --sync " + id + " 731 566");
    wxRect frame;
    ASSERT_TRUE(RunLoopUntil(
        [&] {
            frame = FrameOf(id);
            return frame.x == 123 && frame.y == 145 && Dlg()->GetRect() == frame;
        },
        10000))
        << "frame " << FrameOf(id).x << "," << FrameOf(id).y << " window " << Dlg()->GetRect().x << ","
        << Dlg()->GetRect().y;
    Stop();
    const wxRect saved = ParseRect(SavedPosition());
    EXPECT_EQ(saved, frame) << "saved " << SavedPosition() << " frame " << frame.x << "," << frame.y << " "
                            << frame.width << "x" << frame.height;

    id = Start();
    ASSERT_FALSE(id.empty());
    EXPECT_TRUE(FrameSettlesAt(id, saved)) << "came back at " << FrameOf(id).x << "," << FrameOf(id).y << " "
                                           << FrameOf(id).width << "x" << FrameOf(id).height;
    Stop();
    EXPECT_EQ(ParseRect(SavedPosition()), saved) << "a start and a close without a move keep the position";
}

// A window that never reached the screen has no rectangle of its own to keep: the
// stored one (here none, so the next start is centred) stays.
class MainWindowPositionTest : public PromptFixture {};

TEST_F(MainWindowPositionTest, AWindowNeverShownSavesNoPosition)
{
    auto* dlg = new CPromptDlg();
    ASSERT_TRUE(dlg->Create());
    m_dlg = dlg;
    ASSERT_TRUE(CloseAndWait());
    EXPECT_EQ(m_profile.GetString(L"Options", L"Window Position"), L"");
    EXPECT_NE(m_profile.GetString(L"Settings", L"Path"), L"") << "the other settings are saved";
}

#ifdef QV_PROGRAM
TEST_F(WindowPlacementTest, ACommandLineRunThatClosesByItselfKeepsTheSavedPosition)
{
    {
        CWxConfigProfile profile(m_file);
        profile.WriteString(L"Options", L"Window Position", L"200,150,900,700");
    }
    m_tmp.MakeDir("links");
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 timeout 60 '" + std::string(QV_PROGRAM) +
                                "' --profile '" + m_file + "' /c '/p" + m_tmp.HostPath("links") + "' /q";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    EXPECT_EQ(SavedPosition(), L"200,150,900,700");
}
#endif

}  // namespace
