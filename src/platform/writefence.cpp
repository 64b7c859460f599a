#include "platform/writefence.h"

#include <cstdlib>

namespace {

CWriteFence* g_pFence = nullptr;

// The path with every symbolic link followed; for a file that does not exist yet,
// its real folder and its name.  Empty when not even the folder exists.
std::string RealPath(const std::string& path)
{
    if (char* real = realpath(path.c_str(), nullptr)) {
        std::string out = real;
        std::free(real);
        return out;
    }
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    const std::string parent = RealPath(slash == 0 ? "/" : path.substr(0, slash));
    if (parent.empty())
        return {};
    return (parent == "/" ? "" : parent) + path.substr(slash);
}

bool IsWithin(const std::string& path, const std::string& root)
{
    if (root == "/")
        return true;
    return path.size() >= root.size() && path.compare(0, root.size(), root) == 0 &&
           (path.size() == root.size() || path[root.size()] == '/');
}

} // namespace

CWriteFence::CWriteFence(const std::vector<std::string>& hostRoots) : m_previous(g_pFence)
{
    for (const std::string& root : hostRoots) {
        std::string real = RealPath(root);
        if (!real.empty())
            m_roots.push_back(std::move(real));
    }
    g_pFence = this;
}

CWriteFence::~CWriteFence() { g_pFence = m_previous; }

bool CWriteFence::Allows(const std::string& hostPath)
{
    if (!g_pFence)
        return true;
    const std::string real = RealPath(hostPath);
    if (real.empty())
        return false;
    for (const std::string& root : g_pFence->m_roots)
        if (IsWithin(real, root))
            return true;
    return false;
}
