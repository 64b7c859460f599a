#include "testutil.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/winpath.h"

namespace fs = std::filesystem;

CTempDir::CTempDir()
{
    std::string tmpl = (fs::temp_directory_path() / "qvtest-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed");
    m_host = buf.data();
}

CTempDir::~CTempDir()
{
    std::error_code ec;
    // Tests may leave read-only folders behind: make them writable before removing.
    for (auto it = fs::recursive_directory_iterator(m_host, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(m_host, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_host, ec);
}

std::string CTempDir::HostPath(const std::string& rel) const
{
    return rel.empty() ? m_host : m_host + "/" + rel;
}

std::wstring CTempDir::MapAsDrive(wchar_t letter) const
{
    CPathNamespace::Get().MapDrive(letter, m_host);
    return std::wstring(1, letter) + L":\\";
}

void CTempDir::MakeDir(const std::string& rel) const { fs::create_directories(HostPath(rel)); }

void CTempDir::WriteFile(const std::string& rel, const std::string& bytes) const
{
    fs::path p = HostPath(rel);
    if (p.has_parent_path())
        fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

void CTempDir::WriteFile(const std::string& rel, const std::vector<std::uint8_t>& bytes) const
{
    WriteFile(rel, std::string(bytes.begin(), bytes.end()));
}

std::vector<std::uint8_t> CTempDir::ReadFile(const std::string& rel) const
{
    return ReadHostFile(HostPath(rel));
}

bool CTempDir::Exists(const std::string& rel) const { return fs::exists(HostPath(rel)); }

std::string CorpusDir(const std::string& sub)
{
    // QV_CORPUS points elsewhere (a work tree beside the project, as the benchmarks take it).
    const char* env = std::getenv("QV_CORPUS");
    std::string dir = env && *env ? env : QV_CORPUS_DIR;
    if (!sub.empty())
        dir += "/" + sub;
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    return dir;
}

std::vector<std::string> CorpusFiles(const std::string& sub)
{
    std::vector<std::string> files;
    std::string dir = CorpusDir(sub);
    if (dir.empty())
        return files;
    for (auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file())
            files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> ReadHostFile(const std::string& hostPath)
{
    std::ifstream in(hostPath, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

namespace {

// Runs that write shortcuts keep a journal in the user's data folder.  No test may
// write into the developer's own: every test process (and the programs it starts)
// gets a private one, removed when the process ends.  Tests that look at the journal
// set their own with CScopedEnv.  Tests also run programs as an unprivileged user
// with the same environment: the journal folder is shared like /tmp (sticky and
// open to all), so each user's runs can be made there.
struct CPrivateDataHome {
    CPrivateDataHome()
    {
        std::string tmpl = (fs::temp_directory_path() / "qvdata-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data()))
            return;
        m_dir = buf.data();
        const std::string journal = m_dir + "/Quorvel/journal";
        std::error_code ec;
        fs::create_directories(journal, ec);
        chmod(m_dir.c_str(), 0755);
        chmod((m_dir + "/Quorvel").c_str(), 0755);
        chmod(journal.c_str(), 01777);
        setenv("XDG_DATA_HOME", m_dir.c_str(), 1);
    }
    ~CPrivateDataHome()
    {
        std::error_code ec;
        if (!m_dir.empty())
            fs::remove_all(m_dir, ec);
    }
    std::string m_dir;
};
const CPrivateDataHome g_privateDataHome;

} // namespace
