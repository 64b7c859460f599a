// The GUI suite's main: a wx application that only initialises, then the tests.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {
class CTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
} // namespace

wxIMPLEMENT_APP_NO_MAIN(CTestApp);

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (ctest's discovery) needs no window system.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    // GTK, GLib, D-Bus and fontconfig keep caches until the process ends, which the
    // leak checker would report; this suite does not look for leaks.
    __lsan_disable();
#endif
    // A predictable environment, whatever the caller's: English texts, no desktop
    // services, hermetic path tables.
    setenv("QV_TEST", "1", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    // Settings and GTK state go to a private folder, never the developer's own.
    std::string home;
    char tmpl[] = "/tmp/qvgui-XXXXXX";
    if (const char* dir = mkdtemp(tmpl)) {
        home = dir;
        setenv("HOME", dir, 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        // The desktop's trash (deleted shortcuts) too.
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    }
    wxApp::SetInstance(new CTestApp);
    if (!wxEntryStart(argc, argv))
        return 1;
    wxTheApp->CallOnInit();
    int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    if (!home.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    return rc;
}
