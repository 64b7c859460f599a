// "&Get Mappings": which drives count as connected network drives, their remote names,
// and the lines the two boxes get.
#include <gtest/gtest.h>

#include "shortcut/drivemappings.h"

namespace {

CMountEntry Mount(const std::string& point, const std::string& type, const std::string& source)
{
    CMountEntry m;
    m.root = "/";
    m.mountPoint = point;
    m.fsType = type;
    m.source = source;
    return m;
}

// A sample machine: Z: the root, P: an SMB mount, N: a folder below an NFS mount,
// L: a local disk mounted inside the SMB mount, S: the folder of a share of the
// share table, H: a plain local folder.
CMappingSource SampleSource()
{
    CMappingSource s;
    s.drives = {{L'Z', "/"}, {L'P', "/mnt/pub"}, {L'N', "/net/home/ann"}, {L'L', "/mnt/pub/usb"},
                {L'S', "/srv/shared/"}, {L'H', "/home/ann"}};
    s.shares = {{L"\\\\FILER\\DATA", "/srv/shared"}};
    s.mounts = {Mount("/", "ext4", "/dev/sda1"), Mount("/home", "ext4", "/dev/sda2"),
                Mount("/mnt/pub", "cifs", "//srv/pub"), Mount("/net/home", "nfs4", "nas:/export/home"),
                Mount("/mnt/pub/usb", "vfat", "/dev/sdb1"), Mount("/proc", "proc", "proc")};
    return s;
}

TEST(DriveMappingsTest, NetworkDrivesAndTheirRemoteNames)
{
    const std::vector<CDriveMapping> drives = ConnectedNetworkDrives(SampleSource());
    ASSERT_EQ(drives.size(), 3u);
    EXPECT_EQ(drives[0].letter, L'N');
    EXPECT_EQ(drives[0].remote, L"\\\\NAS\\EXPORT\\HOME\\ANN\\");
    EXPECT_EQ(drives[1].letter, L'P');
    EXPECT_EQ(drives[1].remote, L"\\\\SRV\\PUB\\");
    EXPECT_EQ(drives[2].letter, L'S');
    EXPECT_EQ(drives[2].remote, L"\\\\FILER\\DATA\\");
}

TEST(DriveMappingsTest, MountSourcesInUncForm)
{
    const std::pair<std::string, std::wstring> cases[] = {
        {"//srv/pub", L"\\\\srv\\pub"},         {"//srv/pub/", L"\\\\srv\\pub"},
        {"//srv/pub/sub dir", L"\\\\srv\\pub\\sub dir"}, {"nas:/export/home", L"\\\\nas\\export\\home"},
        {"//srv", L"\\\\srv"},                  {"/dev/sda1", L""}, {"proc", L""}, {"", L""},
    };
    for (const auto& [source, unc] : cases) {
        EXPECT_EQ(MountSourceToUnc(source), unc) << source;
    }
}

TEST(DriveMappingsTest, LinesGoToTheBoxesByUncFirst)
{
    const std::vector<CDriveMapping> drives = ConnectedNetworkDrives(SampleSource());
    std::wstring find, repl;
    AppendMappings(find, repl, true, drives);
    EXPECT_EQ(find, L"\\\\NAS\\EXPORT\\HOME\\ANN\\\r\n\\\\SRV\\PUB\\\r\n\\\\FILER\\DATA\\\r\n");
    EXPECT_EQ(repl, L"N:\\\r\nP:\\\r\nS:\\\r\n");

    // Off: the other way round, after the lines already typed (a line break is added
    // where the text lacks one); pressed twice, twice.
    find = L"C:\\OLD";
    repl = L"D:\\NEW\r\n";
    AppendMappings(find, repl, false, drives);
    AppendMappings(find, repl, false, drives);
    EXPECT_EQ(find, L"C:\\OLD\r\nN:\\\r\nP:\\\r\nS:\\\r\nN:\\\r\nP:\\\r\nS:\\\r\n");
    EXPECT_EQ(repl, L"D:\\NEW\r\n\\\\NAS\\EXPORT\\HOME\\ANN\\\r\n\\\\SRV\\PUB\\\r\n\\\\FILER\\DATA\\\r\n"
                    L"\\\\NAS\\EXPORT\\HOME\\ANN\\\r\n\\\\SRV\\PUB\\\r\n\\\\FILER\\DATA\\\r\n");
}

TEST(DriveMappingsTest, NoNetworkDrivesOnlyEndsTheTexts)
{
    CMappingSource local;
    local.drives = {{L'C', "/home/ann/c"}};
    local.mounts = {Mount("/", "ext4", "/dev/sda1")};
    std::wstring find = L"X", repl;
    AppendMappings(find, repl, true, ConnectedNetworkDrives(local));
    EXPECT_EQ(find, L"X\r\n");
    EXPECT_EQ(repl, L"");
}

} // namespace
