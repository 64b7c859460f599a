// The settings as the main window keeps them: saved when it closes, restored by the
// next start (through the real settings file), the recent paths in the path box, the
// window's position and the toolbar's arrangement.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/display.h>

#include <memory>

#include "app/processinfo.h"
#include "controls/fstoolbar_ui.h"
#include "mainwnd/pathcombo_ui.h"
#include "platform/wxprofile.h"
#include "promptfixture.h"

namespace {

using guitest::PromptFixture;
using guitest::Settle;

// Tests how the main window keeps its settings in a profile: each test writes values into the
// fixture's profile or a real settings file, opens the window, and checks the path box, the list
// model's colours, the window rectangle and the toolbar layout. BoxEntries reads the path box's
// list in display order so the recent paths can be compared as a whole. Accept sends a path
// through ReadControls, as a run does, which adds it to the recent list. The close-and-reopen test
// swaps in file-backed profiles with SetProfile and puts the fixture's own profile back before
// each one goes out of scope.
std::vector<std::wstring> BoxEntries(CPathCombo* box)
{
    std::vector<std::wstring> entries;
    for (unsigned i = 0; i < box->GetCount(); ++i)
        entries.push_back(box->GetString(i).ToStdWstring());
    return entries;
}

class MainWindowSettingsTest : public PromptFixture {
protected:
    // Reads the path box into the options as a run does.
    bool Accept(const std::wstring& path)
    {
        Dlg()->GetPathBox()->ChangeValue(path);
        // The result of ReadControls is returned so callers can ASSERT on it; a rejected path
        // stops the test before the checks that depend on the recent list.
        return Dlg()->ReadControls(Dlg()->GetProcess());
    }
};

TEST_F(MainWindowSettingsTest, CloseSavesEverythingAndTheNextStartRestoresIt)
{
    const std::string file = m_tmp.HostPath("Quorvel.conf");
    {
        CWxConfigProfile profile(file);
        SetProfile(&profile);
        Open();
        ASSERT_TRUE(Accept(L"C:\\Old\\"));
        ASSERT_TRUE(Accept(L"D:\\Links\\"));
        // This text is never accepted, yet the next start shows it as the current value and as the
        // top entry, so closing saves what is in the box.
        Dlg()->GetPathBox()->ChangeValue(L"E:\\Typed\\");  // typed, never run
        Dlg()->GetShowAllBox()->SetValue(true);
        Dlg()->GetSettings().m_crString = 65280;
        Dlg()->GetSettings().m_crFile = 128;
        Dlg()->SetSize(110, 130, 700, 520);
        Settle();
        const wxRect rect = Dlg()->GetRect();
        ASSERT_TRUE(CloseAndWait());
        SetProfile(&m_profile);

        // A second profile object on the same file, so the values can only come back through the
        // file itself.
        CWxConfigProfile reopened(file);
        SetProfile(&reopened);
        Open();
        EXPECT_EQ(Dlg()->GetPathBox()->GetValue(), L"E:\\Typed\\");
        EXPECT_EQ(BoxEntries(Dlg()->GetPathBox()),
                  (std::vector<std::wstring>{L"E:\\Typed\\", L"D:\\Links\\", L"C:\\Old\\"}));
        EXPECT_TRUE(Dlg()->GetShowAllBox()->GetValue());
        CSearchListModel& model = Dlg()->GetResultsList()->GetModel();
        EXPECT_EQ(model.m_clrFound, 65280u);
        EXPECT_EQ(model.m_clrFile, 128u);
        // The rectangle is taken after Settle so that it is the size the window really got.
        EXPECT_EQ(Dlg()->GetRect(), rect);
        CloseNow();
        SetProfile(&m_profile);
    }
}

struct ColourCase {
    const char* name;
    bool asText;
};

// Runs the same check with the found colour stored once as text and once as an integer.
class StoredColourTest : public MainWindowSettingsTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(StoredColourTest, TextAndNumberGiveTheSameFoundColour)
{
    if (GetParam().asText)
        m_profile.WriteString(L"Options", L"String Color", L"65280");
    else
        m_profile.WriteInt(L"Options", L"String Color", 65280);
    Open();
    EXPECT_EQ(Dlg()->GetResultsList()->GetModel().m_clrFound, 65280u);
    // No file colour was written, so this is the value used when none is stored.
    EXPECT_EQ(Dlg()->GetResultsList()->GetModel().m_clrFile, 16711680u);
}

// The third argument names the two instances Text and Number.
INSTANTIATE_TEST_SUITE_P(Kinds, StoredColourTest,
                         ::testing::Values(ColourCase{"Text", true}, ColourCase{"Number", false}),
                         [](const ::testing::TestParamInfo<ColourCase>& info) { return info.param.name; });

TEST_F(MainWindowSettingsTest, FirstStartIsCentredAndShowsTheDefaultPath)
{
    Open();
    EXPECT_EQ(Dlg()->GetPathBox()->GetCount(), 0u);
    EXPECT_EQ(Dlg()->GetPathBox()->GetValue(), DefaultProcessPath());
    const wxRect screen = wxDisplay(0u).GetClientArea();
    const wxRect rect = Dlg()->GetRect();
    // A 2-pixel tolerance absorbs the rounding of the halved widths and heights.
    EXPECT_NEAR(rect.x + rect.width / 2, screen.x + screen.width / 2, 2);
    EXPECT_NEAR(rect.y + rect.height / 2, screen.y + screen.height / 2, 2);
    // The first close stores the path and up to five recent paths.
    for (const wchar_t* p : {L"C:\\1\\", L"C:\\2\\", L"C:\\3\\", L"C:\\4\\", L"C:\\5\\", L"C:\\6\\"}) {
        ASSERT_TRUE(Accept(p));
    }
    ASSERT_TRUE(CloseAndWait());
    EXPECT_EQ(m_profile.GetString(L"Settings", L"Path5"), L"C:\\2\\");
    EXPECT_EQ(m_profile.GetString(L"Settings", L"Path6"), L"");
    EXPECT_EQ(m_profile.GetString(L"Options", L"String Color"), L"255");
}

TEST_F(MainWindowSettingsTest, NoRecentPathsKeptShowsOnlyTheCurrentOne)
{
    // With zero recent items allowed, Path1 is ignored and only the current Path fills the box.
    m_profile.WriteInt(L"Options", L"Max Items Saved", 0);
    m_profile.WriteString(L"Settings", L"Path1", L"C:\\A\\");
    m_profile.WriteString(L"Settings", L"Path", L"C:\\Current\\");
    Open();
    EXPECT_EQ(BoxEntries(Dlg()->GetPathBox()), std::vector<std::wstring>{L"C:\\Current\\"});
    EXPECT_EQ(Dlg()->GetPathBox()->GetValue(), L"C:\\Current\\");
}

TEST_F(MainWindowSettingsTest, AcceptingAPathWithABackslashLeavesOneEntryAtTheTop)
{
    Open();
    ASSERT_TRUE(Accept(L"C:\\Links"));
    ASSERT_TRUE(Accept(L"D:\\Other\\"));
    ASSERT_TRUE(Accept(L"C:\\Links\\"));
    EXPECT_EQ(BoxEntries(Dlg()->GetPathBox()), (std::vector<std::wstring>{L"C:\\Links\\", L"D:\\Other\\"}));
    EXPECT_EQ(Dlg()->GetPathBox()->GetSelection(), 0);
    // A folder typed as the host spells it is taken in its Windows form.
    ASSERT_TRUE(Accept(wxString::FromUTF8(m_tmp.Host()).ToStdWstring()));
    EXPECT_EQ(Dlg()->GetProcess().m_strPath, CPathNamespace::Get().FromHost(m_tmp.Host()));
}

TEST_F(MainWindowSettingsTest, StoredPositionIsUsedAndAMaximiseKeepsTheNormalOne)
{
    // Stored as left,top,right,bottom: 740-40 gives width 700 and 600-50 gives height 550.
    m_profile.WriteString(L"Options", L"Window Position", L"40,50,740,600");
    Open();
    EXPECT_EQ(Dlg()->GetRect(), wxRect(40, 50, 700, 550));
    Dlg()->SetSize(60, 70, 720, 560);
    Settle();
    // The window manager reports the maximised window; what is kept is the rectangle
    // it had before.
    wxMaximizeEvent maximise(Dlg()->GetId());
    maximise.SetEventObject(Dlg());
    Dlg()->GetEventHandler()->ProcessEvent(maximise);
    // The rectangle from SetSize: 60+720 = 780 and 70+560 = 630, not the maximised size.
    EXPECT_EQ(m_profile.GetString(L"Options", L"Window Position"), L"60,70,780,630");
}

TEST_F(MainWindowSettingsTest, APositionOffEveryDisplayIsCentredInstead)
{
    m_profile.WriteString(L"Options", L"Window Position", L"-5000,-4000,-4300,-3450");
    Open();
    const wxRect rect = Dlg()->GetRect();
    // Only the top-left corner is checked, which must fall on the first display.
    EXPECT_TRUE(wxDisplay(0u).GetGeometry().Contains(rect.GetTopLeft()));
}

TEST_F(MainWindowSettingsTest, ToolbarArrangementIsKeptBetweenStarts)
{
    Open();
    CFsToolBar* toolbar = Dlg()->GetToolBarCtrl();
    std::vector<unsigned> layout = toolbar->GetLayout();
    layout.erase(std::find(layout.begin(), layout.end(), cmd::kAbout));
    toolbar->SetLayout(layout);
    // Eleven buttons minus About leaves ten.
    EXPECT_EQ(toolbar->GetToolsCount(), 10u);
    ASSERT_TRUE(CloseAndWait());

    Open();
    EXPECT_EQ(Dlg()->GetToolBarCtrl()->GetLayout(), layout);
    EXPECT_EQ(Dlg()->GetToolBarCtrl()->FindById(WxCommandId(cmd::kAbout)), nullptr);
    // Still every button of the resource for the customize list.
    EXPECT_EQ(Dlg()->GetToolBarCtrl()->m_buttons.size(), 11u);
}

TEST_F(MainWindowSettingsTest, DamagedToolbarArrangementFallsBackToTheResourceOrder)
{
    // Three bytes that are not a valid arrangement, so the full resource order is used.
    m_profile.WriteBinary(L"Settings", L"ToolBar", {1, 2, 3});
    Open();
    EXPECT_EQ(Dlg()->GetToolBarCtrl()->GetToolsCount(), 11u);
    // Unknown commands in an arrangement are left out.
    std::vector<unsigned> layout{cmd::kCheck, 12345, 0, cmd::kAbout};
    m_profile.WriteBinary(L"Settings", L"ToolBar", CFsToolBar::EncodeLayout(layout));
    // RestoreState reads the profile again without reopening the window.
    ASSERT_TRUE(Dlg()->GetToolBarCtrl()->RestoreState());
    // 12345 is dropped while 0 and the known commands keep their order.
    EXPECT_EQ(Dlg()->GetToolBarCtrl()->GetLayout(), (std::vector<unsigned>{cmd::kCheck, 0, cmd::kAbout}));
}

} // namespace
