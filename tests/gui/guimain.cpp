// The GUI suite's main: a wx application that only initialises, then the tests.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>
#include <string>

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
    // Settings and GTK state go to a private folder, never the developer's own.
    char tmpl[] = "/tmp/qvgui-XXXXXX";
    if (const char* dir = mkdtemp(tmpl)) {
        setenv("HOME", dir, 1);
        setenv("XDG_CONFIG_HOME", (std::string(dir) + "/config").c_str(), 1);
    }
    wxApp::SetInstance(new CTestApp);
    if (!wxEntryStart(argc, argv))
        return 1;
    wxTheApp->CallOnInit();
    int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
