/*
 * Turns each line of /proc/self/mountinfo into a CMountEntry. A line is split on single spaces,
 * and the "-" separator is searched for from the seventh field on, where the optional fields
 * begin. Device, root and mount point come from fixed positions before it, type and source after
 * it. Lines with no separator, no type or no "major:minor" device are skipped.
 */
#include "platform/mountinfo.h"

#include <cstdio>
#include <fstream>

namespace {

// "\040" style escapes of mountinfo fields.
std::string Unescape(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Only a backslash followed by exactly three octal digits is decoded: "\040" gives 4*8 =
        // 32, a space; any other backslash is kept as it stands.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7' && s[i + 2] >= '0' &&
            s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
            out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace

std::vector<CMountEntry> ReadMountInfo()
{
    std::vector<CMountEntry> mounts;
    std::ifstream mi("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mi, line)) {
        std::vector<std::string> f;
        std::size_t i = 0;
        while (i < line.size()) {
            std::size_t j = line.find(' ', i);
            if (j == std::string::npos)
                j = line.size();
            f.push_back(line.substr(i, j - i));
            i = j + 1;
        }
        // Fixed fields, optional fields, "-", then type and source.
        std::size_t dash = 0;
        for (std::size_t k = 6; k < f.size(); ++k)
            if (f[k] == "-") {
                dash = k;
                break;
            }
        if (dash == 0 || dash + 1 >= f.size())
            continue;
        CMountEntry m;
        if (std::sscanf(f[2].c_str(), "%u:%u", &m.major, &m.minor) != 2)
            continue;
        m.root = Unescape(f[3]);
        m.mountPoint = Unescape(f[4]);
        m.fsType = f[dash + 1];
        if (dash + 2 < f.size())
            m.source = Unescape(f[dash + 2]);
        mounts.push_back(std::move(m));
    }
    return mounts;
}
