/*
 * Turns GVFS mount folder names into UNC share names. GvfsShares lists the gvfs folder under the
 * runtime directory and keeps each entry GvfsShareOfName accepts, paired with its host path and
 * sorted.
 */
#include "platform/smb/gvfsmounts.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/wstrings.h"

namespace {

// GVFS writes reserved characters of a value as %XX.
std::string Unescape(const std::string& in)
{
    // %XX is decoded only when both following characters are hex digits, so "a%20b" gives "a b"
    // while "50%" and "%zz" stay as written.
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 2 < in.size() && std::isxdigit(static_cast<unsigned char>(in[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(in[i + 2]))) {
            out += static_cast<char>(std::stoi(in.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

} // namespace

std::wstring GvfsShareOfName(const std::string& name)
{
    static const std::string kPrefix = "smb-share:";
    if (name.compare(0, kPrefix.size(), kPrefix) != 0)
        return {};
    std::string server, share;
    std::size_t at = kPrefix.size();
    // The rest is split at commas into key=value pairs. Pieces without '=' and keys other than
    // server and share are skipped, and a repeated key keeps its last value. For example,
    // "smb-share:server=nas,share=docs,user=u" gives \\nas\docs.
    while (at < name.size()) {
        std::size_t end = name.find(',', at);
        if (end == std::string::npos)
            end = name.size();
        const std::string pair = name.substr(at, end - at);
        at = end + 1;
        const std::size_t eq = pair.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = pair.substr(0, eq);
        if (key == "server")
            server = Unescape(pair.substr(eq + 1));
        else if (key == "share")
            share = Unescape(pair.substr(eq + 1));
    }
    // A name that would not make one server and one share is not taken.
    auto bad = [](const std::string& s) { return s.empty() || s.find_first_of("\\/") != std::string::npos; };
    if (bad(server) || bad(share))
        return {};
    return L"\\\\" + Utf8ToWide(server) + L"\\" + Utf8ToWide(share);
}

std::vector<std::pair<std::wstring, std::string>> GvfsShares(const std::string& runtimeDir)
{
    std::vector<std::pair<std::wstring, std::string>> out;
    const std::string dir = runtimeDir + "/gvfs";
    DIR* d = opendir(dir.c_str());
    // A missing gvfs folder yields an empty list; "." and ".." fail the prefix test.
    if (!d)
        return out;
    while (const dirent* e = readdir(d)) {
        const std::wstring unc = GvfsShareOfName(e->d_name);
        if (!unc.empty())
            out.emplace_back(unc, dir + "/" + e->d_name);
    }
    closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}
