#pragma once
// An independent reader of shell links for the codec's tests: Debian's `lnkinfo`
// (liblnk-utils).  Its text output is parsed into the fields both readers know.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/wstrings.h"

namespace shelllinktest {

inline bool HaveLnkinfo() { return access("/usr/bin/lnkinfo", X_OK) == 0; }

struct CLnkinfo {
    bool ok = false;
    // "Local path", "Network path", "Working directory", ... of "Link information".
    std::map<std::string, std::string> fields;
    // The path its shell items spell (volume, long names, network share), or empty
    // when an item names something other than a file-system location.
    std::string idListPath;

    std::string Field(const std::string& key) const
    {
        auto it = fields.find(key);
        return it == fields.end() ? std::string() : it->second;
    }
};

namespace detail {

inline std::string JoinPath(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return a.empty() ? b : a;
    return a.back() == '\\' ? a + b : a + "\\" + b;
}

// Turns the shell items lnkinfo listed into the path they spell.
inline std::string ItemsToPath(const std::vector<std::map<std::string, std::string>>& items)
{
    std::string path;
    for (const auto& item : items) {
        auto get = [&item](const char* k) {
            auto it = item.find(k);
            return it == item.end() ? std::string() : it->second;
        };
        const std::string type = get("Item type");
        if (type == "Root folder") {
            std::string name = get("Shell folder name");
            if (name != "My Computer" && name != "My Network Places" && name != "Network")
                return {};
        } else if (type == "Volume") {
            if (get("Volume name").empty())
                return {};
            path = get("Volume name");
        } else if (type == "File entry") {
            std::string name = get("Long name").empty() ? get("Name") : get("Long name");
            if (path.empty() || name.empty())
                return {};
            path = JoinPath(path, name);
        } else if (type == "Network location") {
            std::string location = get("Location");
            if (location.rfind("\\\\", 0) == 0)
                path = location;
        } else {
            return {};
        }
    }
    return path;
}

}  // namespace detail

inline CLnkinfo RunLnkinfo(const std::string& hostPath)
{
    CLnkinfo result;
    std::string quoted = "'";
    for (char c : hostPath)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    FILE* p = popen(("LANG=C.UTF-8 /usr/bin/lnkinfo " + quoted + " 2>/dev/null").c_str(), "r");
    if (!p)
        return result;
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int status = pclose(p);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return result;
    result.ok = true;

    std::string section;
    std::vector<std::map<std::string, std::string>> items;
    std::size_t pos = 0;
    while (pos < out.size()) {
        std::size_t end = out.find('\n', pos);
        if (end == std::string::npos)
            end = out.size();
        std::string line = out.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line[0] != '\t') {
            section = line;
            continue;
        }
        if (section == "Link target identifier:" && line.rfind("\tShell item:", 0) == 0) {
            items.emplace_back();
            continue;
        }
        std::size_t colon = line.find(": ");
        if (colon == std::string::npos)
            continue;
        std::size_t tabs = line.find_first_not_of('\t');
        std::string key = line.substr(tabs, colon - tabs);
        while (!key.empty() && (key.back() == '\t' || key.back() == ' '))
            key.pop_back();
        std::string value = line.substr(colon + 2);
        if (section == "Link information:" && tabs == 1)
            result.fields[key] = value;
        else if (section == "Link target identifier:" && tabs == 2 && !items.empty())
            items.back().emplace(key, value);  // the item's own value comes before its extension's
    }
    result.idListPath = detail::ItemsToPath(items);
    return result;
}

// Our text as lnkinfo prints it: UTF-8, unpaired surrogates as U+FFFD.
inline std::string AsPrinted(const std::wstring& s)
{
    std::wstring clean = s;
    for (wchar_t& c : clean)
        if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
    return WideToUtf8(clean);
}

// lnkinfo 20181227 decodes UTF-16 surrogates wrongly (pairs to the wrong code point,
// and a lone one swallows the next character): texts with them are checked by hand.
inline bool OracleCanRead(const std::wstring& s)
{
    for (wchar_t c : s)
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0xFFFF)
            return false;
    return true;
}

}  // namespace shelllinktest
