#pragma once
// Reading files back in the GUI tests: a file's text, and the report of lnkinfo (the
// independent shell-link reader of liblnk-utils).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace guitest {

inline std::string ReadText(const std::string& hostPath)
{
    std::ifstream in(hostPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool HaveLnkinfo() { return std::system("command -v lnkinfo > /dev/null 2>&1") == 0; }

// lnkinfo's report, line by line (empty when lnkinfo is missing or refuses the file).
inline std::vector<std::string> Lnkinfo(const std::string& hostPath)
{
    const std::string out = hostPath + ".info";
    if (std::system(("lnkinfo '" + hostPath + "' > '" + out + "' 2>/dev/null").c_str()) != 0)
        return {};
    std::vector<std::string> lines;
    std::istringstream in(ReadText(out));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::remove(out.c_str());
    return lines;
}

}  // namespace guitest
