#include "platform/writefence.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>

namespace {

CWriteFence* g_pFence = nullptr;

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

std::string RealPathOf(const std::string& path)
{
    std::string out;
    if (char* real = realpath(path.c_str(), nullptr)) {
        out = real;
        std::free(real);
    }
    return out;
}

// The names of `path` below `root` ("" when they are the same folder); false when
// `path` is not below it.  Both are absolute host paths as the namespace writes them.
bool NamesBelow(const std::string& path, const std::string& root, std::string& rel)
{
    if (root.empty())
        return false;
    if (root == "/") {
        if (path.empty() || path[0] != '/')
            return false;
        rel = path.substr(1);
        return true;
    }
    if (path.size() < root.size() || path.compare(0, root.size(), root) != 0)
        return false;
    if (path.size() == root.size()) {
        rel.clear();
        return true;
    }
    if (path[root.size()] != '/')
        return false;
    rel = path.substr(root.size() + 1);
    return true;
}

// Opens the folder `rel` (names separated by '/') beneath `base` without following a
// symbolic link and without leaving it.  -1 with errno: ELOOP or EXDEV for a link or
// a way out, ENOENT or ENOTDIR for a missing folder.
int OpenBeneath(int base, const std::string& rel)
{
    std::vector<std::string> names;
    for (std::size_t at = 0; at <= rel.size();) {
        std::size_t end = rel.find('/', at);
        if (end == std::string::npos)
            end = rel.size();
        std::string name = rel.substr(at, end - at);
        if (name == "." || name == "..") {
            errno = EXDEV;
            return -1;
        }
        if (!name.empty())
            names.push_back(std::move(name));
        at = end + 1;
    }
    if (names.empty())
        return openat(base, ".", kFolderFlags);

    static std::atomic<bool> noOpenat2{false};
    if (!noOpenat2.load(std::memory_order_relaxed)) {
        std::string clean;
        for (const std::string& name : names)
            clean += (clean.empty() ? "" : "/") + name;
        open_how how{};
        how.flags = static_cast<std::uint64_t>(kFolderFlags);
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        for (int attempt = 0; attempt < 8; ++attempt) {
            const long fd = syscall(SYS_openat2, base, clean.c_str(), &how, sizeof how);
            if (fd >= 0)
                return static_cast<int>(fd);
            // EAGAIN: a rename elsewhere on the system ran during the lookup.
            if (errno != EAGAIN)
                break;
        }
        if (errno != ENOSYS && errno != EPERM)
            return -1;
        noOpenat2.store(true, std::memory_order_relaxed);
    }
    // One name at a time, none of them followed if it is a link.
    int at = openat(base, ".", kFolderFlags);
    for (const std::string& name : names) {
        if (at < 0)
            return -1;
        const int next = openat(at, name.c_str(), kFolderFlags | O_NOFOLLOW);
        const int err = errno;
        close(at);
        at = next;
        if (at < 0) {
            errno = err;
            return -1;
        }
        struct stat st;
        if (fstat(at, &st) != 0 || !S_ISDIR(st.st_mode)) {
            close(at);
            errno = ELOOP;  // O_PATH | O_NOFOLLOW opens a link itself
            return -1;
        }
    }
    return at;
}

// Opens an absolute host folder from "/" without following a symbolic link.
int OpenWithoutLinks(const std::string& path)
{
    const int top = open("/", kFolderFlags);
    if (top < 0)
        return -1;
    const int fd = OpenBeneath(top, path.substr(1));
    const int err = errno;
    close(top);
    errno = err;
    return fd;
}

HRESULT StatusOfFolderOpen(int err)
{
    return err == ENOENT || err == ENOTDIR ? HR_PATH_NOT_FOUND : err == EACCES ? E_ACCESSDENIED : HR_STOPPED_ON_SYMLINK;
}

void SplitHostPath(const std::string& hostPath, std::string& dir, std::string& name)
{
    const std::size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos) {
        dir = ".";
        name = hostPath;
        return;
    }
    dir = slash == 0 ? "/" : hostPath.substr(0, slash);
    name = hostPath.substr(slash + 1);
}

} // namespace

struct CWriteFence::CRoot {
    std::string path;  // as given
    std::string real;  // every link resolved
    std::string file;  // not empty: the start path is this one file in `real`
    int fd = -1;       // the folder (of a file start path: its folder)
    dev_t dev = 0;
    ino_t ino = 0;
};

CFencedFolder::~CFencedFolder()
{
    if (m_fd >= 0)
        close(m_fd);
}

CFencedFolder::CFencedFolder(CFencedFolder&& other) noexcept
    : m_fd(other.m_fd), m_dev(other.m_dev), m_ino(other.m_ino), m_root(other.m_root),
      m_path(std::move(other.m_path)), m_name(std::move(other.m_name))
{
    other.m_fd = -1;
}

CFencedFolder& CFencedFolder::operator=(CFencedFolder&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
        m_dev = other.m_dev;
        m_ino = other.m_ino;
        m_root = other.m_root;
        m_path = std::move(other.m_path);
        m_name = std::move(other.m_name);
    }
    return *this;
}

std::string CFencedFolder::RealPath() const
{
    if (m_fd < 0)
        return {};
    char buf[PATH_MAX + 1];
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    const ssize_t n = readlink(self.c_str(), buf, PATH_MAX);
    if (n <= 0 || buf[0] != '/')
        return {};
    return std::string(buf, static_cast<std::size_t>(n));
}

bool CFencedFolder::StillInPlace() const
{
    if (m_fd < 0)
        return false;
    CFencedFolder again;
    if (FAILED(CWriteFence::OpenFolder(FilePath(), again)))
        return false;
    return again.m_dev == m_dev && again.m_ino == m_ino;
}

int CWriteFence::OpenRoot(const CRoot& root)
{
    return root.real.empty() ? -1 : open(root.real.c_str(), kFolderFlags);
}

CWriteFence::CWriteFence(const std::vector<std::string>& hostRoots, EMode mode) : m_mode(mode), m_previous(g_pFence)
{
    for (const std::string& given : hostRoots) {
        CRoot root;
        root.path = given;
        while (root.path.size() > 1 && root.path.back() == '/')
            root.path.pop_back();
        struct stat st;
        if (mode == EMode::Exact) {
            root.real = root.path;
            root.fd = OpenWithoutLinks(root.path);
        } else {
            root.real = RealPathOf(root.path);
            if (!root.real.empty() && stat(root.real.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
                // A start path that is a file: only that file of its folder.
                std::string dir;
                SplitHostPath(root.real, dir, root.file);
                root.real = root.path = dir;
            }
            root.fd = OpenRoot(root);
        }
        if (root.fd < 0 || fstat(root.fd, &st) != 0)
            continue;
        root.dev = st.st_dev;
        root.ino = st.st_ino;
        m_roots.push_back(std::move(root));
    }
    g_pFence = this;
}

CWriteFence::~CWriteFence()
{
    for (CRoot& root : m_roots)
        if (root.fd >= 0)
            close(root.fd);
    g_pFence = m_previous;
}

bool CWriteFence::Standing() { return g_pFence != nullptr; }

bool CWriteFence::Allows(const std::string& hostPath)
{
    CFencedFolder folder;
    return SUCCEEDED(OpenFolder(hostPath, folder));
}

HRESULT CWriteFence::OpenFolder(const std::string& hostPath, CFencedFolder& folder)
{
    folder = CFencedFolder();
    std::string dir, name;
    SplitHostPath(hostPath, dir, name);
    if (name.empty() || name == "." || name == "..")
        return HR_PATH_NOT_FOUND;
    const auto opened = [&](int fd, int root) {
        struct stat st;
        if (fstat(fd, &st) != 0) {
            close(fd);
            return false;
        }
        folder.m_fd = fd;
        folder.m_dev = st.st_dev;
        folder.m_ino = st.st_ino;
        folder.m_root = root;
        folder.m_path = dir;
        folder.m_name = name;
        return true;
    };
    CWriteFence* fence = g_pFence;
    if (!fence) {
        // The file the user named: its folder as the path names it now, once.
        const int fd = open(dir.c_str(), kFolderFlags);
        if (fd < 0)
            return StatusOfFolderOpen(errno == ELOOP ? ENOENT : errno);
        return opened(fd, -1) ? S_OK : E_FAIL;
    }
    int err = EXDEV;
    // In a run, a folder reached through a link of the tree is looked for where it
    // really is; what decides is still the open beneath a start folder.
    for (int pass = 0; pass < 2; ++pass) {
        std::string form = dir;
        if (pass == 1) {
            if (fence->m_mode != EMode::Run || (form = RealPathOf(dir)).empty() || form == dir)
                break;
        }
        for (std::size_t i = 0; i < fence->m_roots.size(); ++i) {
            const CRoot& root = fence->m_roots[i];
            std::string rel;
            if (!root.file.empty()) {
                if (form != root.real || name != root.file)
                    continue;
                rel.clear();
            } else if (!NamesBelow(form, root.path, rel) && !NamesBelow(form, root.real, rel)) {
                continue;
            }
            const int fd = OpenBeneath(root.fd, rel);
            if (fd < 0) {
                err = errno;
                continue;
            }
            if (opened(fd, static_cast<int>(i))) {
                folder.m_path = form;
                return S_OK;
            }
        }
    }
    return StatusOfFolderOpen(err);
}

HRESULT CWriteFence::OpenFileFolder(const std::string& hostPath, CFencedFolder& folder, struct stat& st, bool& exists)
{
    exists = false;
    HRESULT hr = OpenFolder(hostPath, folder);
    if (FAILED(hr))
        return hr;
    struct stat look;
    if (fstatat(folder.Fd(), folder.Name().c_str(), &look, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? S_OK : HResultFromErrno(errno);
    if (S_ISLNK(look.st_mode)) {
        // Writing through a link changes what it leads to and keeps the link, where
        // that is allowed at all.
        if (g_pFence && g_pFence->m_mode == EMode::Exact)
            return HR_STOPPED_ON_SYMLINK;
        const std::string real = RealPathOf(hostPath);
        if (real.empty())
            return HR_STOPPED_ON_SYMLINK;
        hr = OpenFolder(real, folder);
        if (FAILED(hr))
            return hr;
        if (fstatat(folder.Fd(), folder.Name().c_str(), &look, AT_SYMLINK_NOFOLLOW) != 0)
            return HResultFromErrno(errno);
        if (S_ISLNK(look.st_mode))
            return HR_STOPPED_ON_SYMLINK;
    }
    st = look;
    exists = true;
    return S_OK;
}

void CWriteFence::CountNames()
{
    m_counted = true;
    std::vector<std::pair<dev_t, ino_t>> found;
    std::set<std::pair<dev_t, ino_t>> entered;
    const auto note = [&](const struct stat& st) {
        if (S_ISREG(st.st_mode) && st.st_nlink > 1)
            found.emplace_back(st.st_dev, st.st_ino);
    };
    // Folders by their names below a start folder (a wide tree must not hold a
    // descriptor per folder waiting), never one behind a link.
    std::vector<std::pair<std::size_t, std::string>> pending;
    for (std::size_t i = 0; i < m_roots.size(); ++i)
        if (m_roots[i].file.empty())
            pending.emplace_back(i, std::string());
    while (!pending.empty()) {
        const auto [rootIndex, rel] = pending.back();
        pending.pop_back();
        const int at = OpenBeneath(m_roots[rootIndex].fd, rel);
        const int fd = at < 0 ? -1 : openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (at >= 0)
            close(at);
        struct stat self;
        if (fd < 0)
            continue;
        if (fstat(fd, &self) != 0 || !entered.emplace(self.st_dev, self.st_ino).second) {
            close(fd);
            continue;
        }
        DIR* listing = fdopendir(fd);
        if (!listing) {
            close(fd);
            continue;
        }
        while (const dirent* e = readdir(listing)) {
            const std::string name = e->d_name;
            if (name == "." || name == ".." || (e->d_type != DT_REG && e->d_type != DT_DIR && e->d_type != DT_UNKNOWN))
                continue;
            struct stat st;
            if (fstatat(dirfd(listing), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISDIR(st.st_mode))
                pending.emplace_back(rootIndex, rel.empty() ? name : rel + "/" + name);
            else
                note(st);
        }
        closedir(listing);
    }
    for (const CRoot& root : m_roots) {
        struct stat st;
        if (!root.file.empty() && !entered.count({root.dev, root.ino}) &&
            fstatat(root.fd, root.file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            note(st);
    }
    std::sort(found.begin(), found.end());
    for (const auto& id : found) {
        if (!m_names.empty() && m_names.back().first == id)
            ++m_names.back().second;
        else
            m_names.push_back({id, 1u});
    }
}

bool CWriteFence::HoldsAllNames(const struct stat& st)
{
    CWriteFence* fence = g_pFence;
    if (!fence || st.st_nlink <= 1)
        return true;
    if (!fence->m_counted)
        fence->CountNames();
    const std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
    const auto it = std::lower_bound(fence->m_names.begin(), fence->m_names.end(), std::make_pair(id, 0u));
    return it != fence->m_names.end() && it->first == id && it->second >= st.st_nlink;
}

bool CWriteFence::Locate(const std::string& hostPath, std::string& realPath, std::string& realRoot)
{
    CFencedFolder folder;
    struct stat st;
    bool exists = false;
    if (FAILED(OpenFileFolder(hostPath, folder, st, exists)))
        return false;
    const std::string dir = folder.RealPath();
    if (dir.empty())
        return false;
    realPath = (dir == "/" ? "" : dir) + "/" + folder.Name();
    CWriteFence* fence = g_pFence;
    if (!fence || folder.m_root < 0) {
        realRoot = dir;
        return true;
    }
    // The start folder's real path now, from its own descriptor.
    CFencedFolder root;
    root.m_fd = openat(fence->m_roots[static_cast<std::size_t>(folder.m_root)].fd, ".", kFolderFlags);
    realRoot = root.RealPath();
    return !realRoot.empty();
}

HRESULT CWriteFence::WriteStatus(const std::string& hostPath, const struct stat& st)
{
    if (!Standing())
        return S_OK;
    CFencedFolder folder;
    struct stat there;
    bool exists = false;
    const HRESULT hr = OpenFileFolder(hostPath, folder, there, exists);
    if (FAILED(hr))
        return hr;
    if (!exists || there.st_dev != st.st_dev || there.st_ino != st.st_ino)
        return HR_FILE_REPLACED;
    return HoldsAllNames(st) ? S_OK : HR_LINKS_OUTSIDE;
}
