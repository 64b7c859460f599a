/*
 * Checks how special folders are found, both inside a Wine-style drive_c tree and from the XDG
 * user-dirs file when no such tree is mapped. The fixture clears the path namespace and maps the
 * host root as drive Z, so every host folder has a Windows path; afterwards it restores the
 * defaults. Folder turns the boolean result of GetSpecialFolder into an optional, so a folder that
 * is not found compares equal to nullopt.
 */
#include "platform/shellfolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/winpath.h"
#include "support/testutil.h"

namespace {

class SpecialFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPathNamespace::Get().Clear();
        CPathNamespace::Get().MapDrive(L'Z', "/");
    }
    void TearDown() override { CPathNamespace::Get().ResetToDefaults(); }
    std::optional<std::wstring> Folder(ESpecialFolder f)
    {
        std::wstring p;
        if (!GetSpecialFolder(f, p))
            return std::nullopt;
        return p;
    }
    CTempDir tmp;
};

TEST_F(SpecialFoldersTest, WinePrefixFoldersWhenTheyExist)
{
    // USER selects the profile folder under drive_c/users, and the folders below are created for
    // that same name.
    CScopedEnv user("USER", "ann");
    const std::string roaming = "drive_c/users/ann/AppData/Roaming/Microsoft/Windows/";
    for (const std::string& d : std::vector<std::string>{"drive_c/windows/system32", "drive_c/users/ann/Desktop", "drive_c/users/ann/My Documents",
                                roaming + "Start Menu/Programs", roaming + "Recent"})
        tmp.MakeDir(d);
    // Mapping the drive_c tree as C makes every result come back as a C: path instead of a Z: one.
    CPathNamespace::Get().MapDrive(L'C', tmp.HostPath("drive_c"));

    const std::wstring profile = L"C:\\users\\ann";
    const std::wstring win = profile + L"\\AppData\\Roaming\\Microsoft\\Windows";
    EXPECT_EQ(profile + L"\\Desktop", Folder(ESpecialFolder::Desktop));
    EXPECT_EQ(profile + L"\\My Documents", Folder(ESpecialFolder::Documents));
    // Only Start Menu\Programs was created, and that also brings its parent Start Menu into
    // existence, which is why both are found.
    EXPECT_EQ(win + L"\\Start Menu", Folder(ESpecialFolder::StartMenu));
    EXPECT_EQ(win + L"\\Start Menu\\Programs", Folder(ESpecialFolder::Programs));
    EXPECT_EQ(win + L"\\Recent", Folder(ESpecialFolder::Recent));
    EXPECT_EQ(L"C:\\windows", Folder(ESpecialFolder::Windows));
    EXPECT_EQ(L"C:\\windows\\system32", Folder(ESpecialFolder::System));
    // Favorites and the common Start Menu were never created, so both are expected to be absent.
    EXPECT_EQ(std::nullopt, Folder(ESpecialFolder::Favorites));
    EXPECT_EQ(std::nullopt, Folder(ESpecialFolder::CommonStartMenu));
    EXPECT_EQ(L"C:\\windows", GetWindowsDirectoryPath());
}

TEST_F(SpecialFoldersTest, XdgFoldersWithoutWine)
{
    tmp.MakeDir("home/Schreibtisch");
    // The file names one folder that exists (Desktop) and one that does not exist yet (Documents),
    // in the quoted $HOME form.
    tmp.WriteFile("home/.config/user-dirs.dirs",
                  "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                  "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    CScopedEnv home("HOME", tmp.HostPath("home"));
    CScopedEnv config("XDG_CONFIG_HOME", tmp.HostPath("home/.config"));
    CPathNamespace& ns = CPathNamespace::Get();

    EXPECT_EQ(ns.FromHost(tmp.HostPath("home/Schreibtisch")), Folder(ESpecialFolder::Desktop));
    EXPECT_EQ(std::nullopt, Folder(ESpecialFolder::Documents));  // named, but not there
    tmp.MakeDir("home/Dokumente");
    EXPECT_EQ(ns.FromHost(tmp.HostPath("home/Dokumente")), Folder(ESpecialFolder::Documents));
    EXPECT_EQ(std::nullopt, Folder(ESpecialFolder::Recent));
    EXPECT_EQ(std::nullopt, Folder(ESpecialFolder::StartMenu));
    // With no Wine tree, the Windows folder is expected to fall back to HOME, seen through drive
    // Z.
    EXPECT_EQ(ns.FromHost(tmp.HostPath("home")), GetWindowsDirectoryPath());
    EXPECT_EQ(GetWindowsDirectoryPath(), Folder(ESpecialFolder::Windows));

    tmp.MakeDir("home/Desktop");
    // Once the user-dirs file is emptied, Desktop falls back to the Desktop folder under HOME.
    tmp.WriteFile("home/.config/user-dirs.dirs", "");
    EXPECT_EQ(ns.FromHost(tmp.HostPath("home/Desktop")), Folder(ESpecialFolder::Desktop));
}

} // namespace
