/*
 * Builds benchmark trees of shortcut files under a host folder and maps a drive letter and the
 * \\BENCHSRV\share name onto that folder. GenerateTree writes 200 small target files, maps them
 * with MapTree, then writes each link with the program's link writer. CopyCorpusTree fills the
 * same layout from real sample files instead. Both put link i into the three-level folder FolderOf
 * gives for i / nPerFolder, so a Check over links/ meets the same folder shape whichever source
 * filled it.
 */
#include "treegen.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <random>
#include <vector>

#include "platform/shelllink/shelllink.h"
#include "platform/winpath.h"

namespace fs = std::filesystem;

void MapTree(const std::string& hostRoot, wchar_t drive)
{
    CPathNamespace::Get().MapDrive(drive, hostRoot);
    CPathNamespace::Get().MapShare(L"\\\\BENCHSRV\\share", hostRoot + "/share");
}

namespace {

// links/aN/bN/cN for the folder that holds link number i.
std::string FolderOf(int i, int perFolder)
{
    // Example: link 12345 with 100 a folder is in folder 123, links/a1/b2/c3; from folder 1000 on,
    // the a level grows past one digit (a10, a11, ...).
    int folder = i / perFolder;
    return "links/a" + std::to_string(folder / 100) + "/b" + std::to_string((folder / 10) % 10) + "/c" +
           std::to_string(folder % 10);
}

} // namespace

int CopyCorpusTree(const std::string& hostRoot, const std::string& corpusDir, const CTreeShape& shape)
{
    std::vector<fs::path> samples;
    for (const char* sub : {"lnk", "url"}) {
        // A missing lnk/ or url/ folder sets ec and yields no entries instead of throwing, so an
        // absent corpus ends in the empty check below.
        std::error_code ec;
        for (auto& e : fs::directory_iterator(corpusDir + "/" + sub, ec))
            if (e.is_regular_file())
                samples.push_back(e.path());
    }
    if (samples.empty())
        return 0;
    // Directory order is unspecified; sorting makes link i a copy of the same sample on every run.
    std::sort(samples.begin(), samples.end());
    for (int i = 0; i < shape.nLinks; ++i) {
        // Round-robin: with 3 samples, links 0, 3 and 6 are copies of the first one.
        const fs::path& from = samples[static_cast<std::size_t>(i) % samples.size()];
        const std::string dir = hostRoot + "/" + FolderOf(i, shape.nPerFolder);
        fs::create_directories(dir);
        // Overwriting lets a later run into the same root replace the files of an earlier one
        // instead of failing.
        fs::copy_file(from, dir + "/s" + std::to_string(i) + from.extension().string(),
                      fs::copy_options::overwrite_existing);
    }
    return shape.nLinks;
}

CTreeStats GenerateTree(const std::string& hostRoot, wchar_t drive, const CTreeShape& shape)
{
    CTreeStats stats;
    fs::create_directories(hostRoot + "/targets/bin");
    fs::create_directories(hostRoot + "/targets/work");
    fs::create_directories(hostRoot + "/share/apps");
    // Every target number t drawn below is in 0..199, so each valid link and each \\BENCHSRV link
    // names a file written in this loop.
    const int nTargets = 200;
    for (int i = 0; i < nTargets; ++i) {
        std::ofstream(hostRoot + "/targets/bin/app" + std::to_string(i) + ".exe") << "MZ";
        std::ofstream(hostRoot + "/share/apps/tool" + std::to_string(i) + ".exe") << "MZ";
    }
    MapTree(hostRoot, drive);

    const std::wstring root = std::wstring(1, drive) + L":\\";
    // A fixed seed gives the same mix of link kinds and targets for the same shape on every run.
    std::mt19937 rng(shape.seed);
    std::uniform_int_distribution<int> pick(0, 99), target(0, nTargets - 1);

    for (int i = 0; i < shape.nLinks; ++i) {
        // Three folder levels: links/aNN/bNN/cNN with nPerFolder files in each.
        std::string rel = FolderOf(i, shape.nPerFolder);
        fs::create_directories(hostRoot + "/" + rel);
        // kind chooses the link's class by percent: 0-59 valid, 60-74 missing target, 75-84
        // missing working folder, 85-94 network, 95-99 Internet shortcut. Both values are drawn
        // for every link, Internet shortcuts too.
        int kind = pick(rng);
        int t = target(rng);
        if (kind >= 95) {
            std::ofstream out(hostRoot + "/" + rel + "/site" + std::to_string(i) + ".url", std::ios::binary);
            out << "[InternetShortcut]\r\nURL=http://www.example.org/page" << i << "\r\n";
            ++stats.nUrl;
            continue;
        }
        std::wstring targetPath, workDir = root + L"targets\\work";
        if (kind < 60) {
            targetPath = root + L"targets\\bin\\app" + std::to_wstring(t) + L".exe";
            ++stats.nValid;
        } else if (kind < 75) {
            targetPath = root + L"targets\\gone\\old" + std::to_wstring(t) + L".exe";
            ++stats.nMissingTarget;
        } else if (kind < 85) {
            targetPath = root + L"targets\\bin\\app" + std::to_wstring(t) + L".exe";
            // targets\moved0 to moved6 are never created, so the target exists but the working
            // folder does not.
            workDir = root + L"targets\\moved" + std::to_wstring(t % 7);
            ++stats.nMissingWorkDir;
        } else {
            // Half of the network links point at a share that exists.
            targetPath = (kind < 90 ? L"\\\\BENCHSRV\\share\\apps\\tool" : L"\\\\OLDSRV\\apps\\tool") +
                         std::to_wstring(t) + L".exe";
            ++stats.nNetwork;
        }
        CShellLink link;
        link.SetPath(targetPath);
        link.SetWorkingDirectory(workDir);
        link.SetArguments(L"/profile " + std::to_wstring(i));
        link.SetDescription(L"Benchmark shortcut " + std::to_wstring(i));
        link.SetIconLocation(targetPath, 0);
        // The bytes our writer makes, written plainly: a tree of a million links must
        // not wait for a million synced atomic saves.
        const std::vector<std::uint8_t> bytes = link.SaveToBytes();
        std::ofstream(hostRoot + "/" + rel + "/link" + std::to_string(i) + ".lnk", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // nBytes is the size of every regular file under links/, Internet shortcuts included.
    for (auto& e : fs::recursive_directory_iterator(hostRoot + "/links"))
        if (e.is_regular_file())
            stats.nBytes += static_cast<long long>(e.file_size());
    return stats;
}
