// The About box's "Add to Desktop" and "Add to Favorites": real Internet shortcuts in
// the special folders, read back by `--info`.
#include "controls/linkshortcut.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>

#include "cli/infocommand.h"
#include "platform/urlfile.h"
#include "platform/winpath.h"
#include "testutil.h"

namespace {

class LinkShortcutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPathNamespace::Get().Clear();
        CPathNamespace::Get().MapDrive(L'Z', "/");
    }
    void TearDown() override { CPathNamespace::Get().ResetToDefaults(); }

    CTempDir m_home;
    CScopedEnv m_envHome{"HOME", m_home.Host()};
    CScopedEnv m_envConfig{"XDG_CONFIG_HOME", m_home.HostPath("config")};
    CScopedEnv m_envUser{"USER", "ann"};
};

TEST_F(LinkShortcutTest, DesktopShortcutIsReadByInfoWithItsUrl)
{
    m_home.MakeDir("Desktop");
    std::wstring saved;
    ASSERT_TRUE(SaveLinkShortcut(ESpecialFolder::Desktop, L"www.example.org/tools", L"Visit our site", saved));
    EXPECT_EQ(saved, CPathNamespace::Get().FromHost(m_home.HostPath("Desktop")) + L"\\Visit our site.URL");
    ASSERT_TRUE(m_home.Exists("Desktop/Visit our site.URL"));

    std::ostringstream out;
    EXPECT_EQ(RunInfo({saved}, true, out), 0);
    EXPECT_NE(out.str().find("\"status\":\"ok\",\"target\":\"http://www.example.org/tools\""), std::string::npos)
        << out.str();

    // Saving again replaces the file with the new address.
    ASSERT_TRUE(SaveLinkShortcut(ESpecialFolder::Desktop, L"mailto:info@example.org", L"Visit our site", saved));
    CUrlFile file;
    ASSERT_EQ(file.Load(saved, 0), S_OK);
    std::wstring url;
    file.GetURL(url);
    EXPECT_EQ(url, L"mailto:info@example.org");
}

TEST_F(LinkShortcutTest, FavoritesOfAWinePrefixAndFoldersThatAreNotThere)
{
    std::wstring saved;
    // No Wine prefix: this host has no Favorites folder, and no desktop was made.
    EXPECT_FALSE(SaveLinkShortcut(ESpecialFolder::Favorites, L"https://example.org/", L"x", saved));
    EXPECT_FALSE(SaveLinkShortcut(ESpecialFolder::Desktop, L"https://example.org/", L"x", saved));
    EXPECT_TRUE(saved.empty());

    m_home.MakeDir("drive_c/windows");
    m_home.MakeDir("drive_c/users/ann/Favorites");
    CPathNamespace::Get().MapDrive(L'C', m_home.HostPath("drive_c"));
    // A label that leaves no name writes nothing.
    EXPECT_FALSE(SaveLinkShortcut(ESpecialFolder::Favorites, L"https://example.org/", L"https://example.org/", saved));
    ASSERT_TRUE(SaveLinkShortcut(ESpecialFolder::Favorites, L"https://example.org/", L"mailto:info@example.org", saved));
    EXPECT_EQ(saved, L"C:\\users\\ann\\Favorites\\info@example.org.URL");
    std::ostringstream out;
    EXPECT_EQ(RunInfo({saved}, false, out), 0);
    EXPECT_NE(out.str().find("https://example.org/"), std::string::npos) << out.str();
}

} // namespace
