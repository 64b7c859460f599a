// Windows path text taken apart, and host paths written back as Windows paths.
#include "platform/winpathimpl.h"

#include <unistd.h>

#include <cerrno>

using namespace winpath::detail;

namespace winpath::detail {

std::string NormalizeHostDir(const std::string& in)
{
    std::string out;
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < in.size()) {
        std::size_t j = in.find('/', i);
        if (j == std::string::npos)
            j = in.size();
        std::string part = in.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    for (auto& p : parts)
        out += "/" + p;
    return out.empty() ? "/" : out;
}

std::string CurrentHostDir()
{
    std::vector<char> buf(4096);
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE)
            return "/";
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

std::wstring StripTrailingDotsSpaces(const std::wstring& name)
{
    std::size_t e = name.size();
    while (e > 0 && (name[e - 1] == L'.' || name[e - 1] == L' '))
        --e;
    return e == 0 ? name : name.substr(0, e);
}

std::wstring ShareKey(std::wstring_view server, std::wstring_view share)
{
    std::wstring key = L"\\\\";
    key.append(server).append(L"\\").append(share);
    return UpperCase(key);
}

bool SplitUnc(const std::wstring& unc, std::wstring& server, std::wstring& share)
{
    std::vector<std::wstring> parts;
    std::wstring cur;
    for (wchar_t c : unc) {
        if (IsSep(c)) {
            if (!cur.empty())
                parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        parts.push_back(cur);
    if (parts.size() != 2 || unc.size() < 2 || !IsSep(unc[0]) || !IsSep(unc[1]))
        return false;
    server = parts[0];
    share = parts[1];
    return true;
}

} // namespace winpath::detail

bool CPathNamespace::Impl::Parse(const std::wstring& input, CParsedPath& out, int depth) const
{
    if (input.find(L'\0') != std::wstring::npos)
        return false;
    std::wstring_view s = input;
    if (s.find(L'/') != std::wstring_view::npos) {
        out.own = input;
        for (auto& c : out.own)
            if (c == L'/')
                c = L'\\';
        s = out.own;
    }
    // Win32 file namespace prefixes: "\\?\C:\x", "\\?\UNC\srv\share\x", "\\.\C:\x".
    if (s.size() >= 4 && s[0] == L'\\' && s[1] == L'\\' && (s[2] == L'?' || s[2] == L'.') && s[3] == L'\\') {
        std::wstring_view rest = s.substr(4);
        if (rest.size() >= 4 && EqualsNoCase(std::wstring(rest.substr(0, 4)), L"UNC\\")) {
            std::wstring unc = L"\\\\";
            unc.append(rest.substr(4));
            out.own = std::move(unc);
            s = out.own;
        } else {
            s = rest;
        }
    }
    std::size_t pos = 0;
    if (s.size() >= 2 && s[0] == L'\\' && s[1] == L'\\') {
        std::size_t a = 2;
        std::size_t b = s.find(L'\\', a);
        if (b == std::wstring_view::npos || b == a)
            return false;
        std::size_t c = s.find(L'\\', b + 1);
        if (c == std::wstring_view::npos)
            c = s.size();
        if (c == b + 1)
            return false;
        out.isShare = true;
        out.server = s.substr(a, b - a);
        out.share = s.substr(b + 1, c - b - 1);
        pos = c;
    } else if (s.size() >= 2 && IsAsciiLetter(s[0]) && s[1] == L':') {
        out.letter = UpperChar(s[0]);
        pos = 2;  // "C:name" is taken from the drive's root: there is no per-drive folder here
    } else {
        // Relative to the process's current folder, or its drive's root for "\x": the
        // path is parsed again with that folder written in front of it.
        if (depth > 0)
            return false;
        std::wstring cwd = FromHostLocked(CurrentHostDir());
        std::wstring full;
        {
            CParsedPath base;
            if (!Parse(cwd, base, depth + 1))
                return false;
            if (base.isShare)
                full.append(L"\\\\").append(base.server).append(L"\\").append(base.share);
            else
                full.append(1, base.letter).append(L":");
            if (s.empty() || s[0] != L'\\')
                for (std::wstring_view comp : base.comps)
                    full.append(L"\\").append(comp);
        }
        full.append(L"\\").append(s);
        out.own = std::move(full);
        return Parse(out.own, out, depth + 1);
    }
    std::size_t i = pos;
    while (i <= s.size()) {
        std::size_t j = s.find(L'\\', i);
        if (j == std::wstring_view::npos)
            j = s.size();
        std::wstring_view part = s.substr(i, j - i);
        if (part == L"..") {
            if (!out.comps.empty())
                out.comps.pop_back();
        } else if (!part.empty() && part != L".") {
            out.comps.push_back(part);
        }
        i = j + 1;
    }
    return true;
}

const std::string* CPathNamespace::Impl::RootOf(const CParsedPath& p) const
{
    if (p.isShare) {
        auto it = shares.find(ShareKey(p.server, p.share));
        return it == shares.end() ? nullptr : &it->second.host;
    }
    auto it = drives.find(p.letter);
    return it == drives.end() ? nullptr : &it->second;
}

bool CPathNamespace::Impl::RootHost(const CParsedPath& p, std::string& host) const
{
    const std::string* root = RootOf(p);
    if (!root)
        return false;
    host = *root;
    return true;
}

std::wstring CPathNamespace::Impl::FromHostLocked(const std::string& hostPath) const
{
    std::string abs = hostPath.empty() || hostPath[0] != '/' ? JoinHost(CurrentHostDir(), hostPath) : hostPath;
    bool trailing = abs.size() > 1 && abs.back() == '/';
    std::string norm = NormalizeHostDir(abs);

    auto matchLen = [&norm](const std::string& dir) -> long {
        if (dir == "/")
            return 0;
        if (norm == dir || (norm.size() > dir.size() && norm.compare(0, dir.size(), dir) == 0 && norm[dir.size()] == '/'))
            return static_cast<long>(dir.size());
        return -1;
    };
    long best = -1;
    std::wstring prefix;
    std::string rest;
    for (auto& [letter, dir] : drives) {
        long n = matchLen(dir);
        if (n > best) {
            best = n;
            prefix = std::wstring(1, letter) + L":";
            rest = norm.substr(static_cast<std::size_t>(n));
        }
    }
    for (auto& [key, sh] : shares) {
        long n = matchLen(sh.host);
        if (n > best) {
            best = n;
            prefix = sh.name;
            rest = norm.substr(static_cast<std::size_t>(n));
        }
    }
    if (best < 0) {
        prefix = L"Z:";
        rest = norm;
    }
    if (rest == "/")
        rest.clear();
    std::wstring out = prefix;
    for (wchar_t c : Utf8ToWide(rest))
        out += (c == L'/') ? L'\\' : c;
    bool isShare = prefix.size() > 2 && prefix[0] == L'\\';
    if ((rest.empty() && !isShare) || (trailing && out.back() != L'\\'))
        out += L'\\';
    return out;
}
