// Where the main window comes back under a real window manager: openbox, started by
// the test on the test's display, puts a frame around the window, places it by its
// own rules and moves and resizes it as a user would.  What is saved must be the
// frame's real outer rectangle, and the next start must put the frame there again.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/display.h>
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
#include "openbox.h"
#include "promptfixture.h"

namespace {

using guitest::Output;
using guitest::PromptFixture;
using guitest::RunLoopUntil;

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
        if (const std::string why = m_wm.Start(); !why.empty())
            GTEST_SKIP() << why;
        m_file = m_tmp.HostPath("Quorvel.conf");
    }

    void TearDown() override
    {
        CloseNow();
        SetProfile(&m_profile);
        m_config.reset();
        PromptFixture::TearDown();
        m_wm.Stop();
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

    guitest::COpenbox m_wm;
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

    // Once back at its place the window is the user's again: a move is kept.
    id = Start();
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(FrameSettlesAt(id, saved));
    Output("xdotool windowmove --sync " + id + " 240 190");
    wxRect moved;
    ASSERT_TRUE(RunLoopUntil(
        [&] {
            moved = FrameOf(id);
            return moved.x == 240 && moved.y == 190 && Dlg()->GetRect() == moved;
        },
        10000));
    Stop();
    EXPECT_EQ(ParseRect(SavedPosition()), moved) << "saved " << SavedPosition();
}

// A saved rectangle comes back whole on the screen: where it fits, exactly; one that
// reaches past an edge is moved in, and one larger than the screen is cut to it.  The
// cases above and left of the screen and larger than it ask for the screen's corner
// (0,0), which openbox would otherwise take for no position at all and centre.
TEST_F(WindowPlacementTest, ASavedRectangleComesBackInsideTheScreen)
{
    const wxRect area = wxDisplay(0u).GetClientArea();
    ASSERT_GE(area.width, 1100);
    ASSERT_GE(area.height, 900);
    const int right = area.GetRight() + 1, bottom = area.GetBottom() + 1;
    struct {
        const char* what;
        wxRect saved;
        wxRect expected;
    } cases[] = {
        {"fits", wxRect(210, 160, 822, 665), wxRect(210, 160, 822, 665)},
        {"past the bottom right corner", wxRect(right - 300, bottom - 200, 700, 500),
         wxRect(right - 700, bottom - 500, 700, 500)},
        {"above and left of the screen", wxRect(area.x - 300, area.y - 200, 600, 450),
         wxRect(area.x, area.y, 600, 450)},
        {"larger than the screen", wxRect(area.x - 50, area.y - 40, area.width + 100, area.height + 80), area},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            CWxConfigProfile profile(m_file);
            profile.WriteString(L"Options", L"Window Position",
                                std::to_wstring(c.saved.x) + L"," + std::to_wstring(c.saved.y) + L"," +
                                    std::to_wstring(c.saved.x + c.saved.width) + L"," +
                                    std::to_wstring(c.saved.y + c.saved.height));
        }
        const std::string id = Start();
        ASSERT_FALSE(id.empty()) << "the window was never managed";
        EXPECT_TRUE(FrameSettlesAt(id, c.expected))
            << "came back at " << FrameOf(id).x << "," << FrameOf(id).y << " " << FrameOf(id).width << "x"
            << FrameOf(id).height << ", expected " << c.expected.x << "," << c.expected.y << " "
            << c.expected.width << "x" << c.expected.height;
        Stop();
    }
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
