/*
 * Carries out --info: each given file is loaded as an Internet shortcut when its name ends in
 * ".url" in any case, or otherwise as a shell link, and its fields are gathered into a CInfo.
 * RunInfo then writes each CInfo either as an indented text block, escaped so that no value can
 * drive the terminal, or as one JSON object per line. The exit value is 1 when any file could not
 * be loaded, and 0 otherwise.
 */
#include "cli/infocommand.h"

#include <cstdio>

#include "app/langmodule_text.h"
#include "app/shortcutmode.h"
#include "platform/shelllink/shelllink.h"
#include "platform/urlfile.h"
#include "platform/wstrings.h"
#include "shortcut/shortcut.h"

namespace {

// Until a load fails the status stays "ok"; `loaded` becomes true only when the shortcut's own
// Load succeeds, and fields read before a failure are still reported.
struct CInfo {
    std::wstring file;  // as given
    std::wstring status = L"ok";
    bool loaded = false;
    bool isUrl = false;
    std::wstring target, localPath, networkPath, idListPath, relativePath;
    std::wstring workDir, description, arguments, icon;
    int iconIndex = 0;
    std::uint16_t hotkey = 0;
    int show = 1;
    std::uint32_t flags = 0;
    std::vector<std::uint32_t> blocks;
};

// Eight hex digits with a prefix, e.g. 255 gives "0x000000ff".
std::string Hex32(std::uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", v);
    return buf;
}

// The reason a file would not load, in the system's words where it has some.
std::wstring FailureText(HRESULT hr)
{
    std::wstring text = SystemMessageText(hr);
    if (!text.empty())
        return text;
    // With no system text the code itself is shown, e.g. "load failed (0x80070002)".
    std::string code = Hex32(static_cast<std::uint32_t>(hr));
    return TrFormat("load failed (%1)", std::wstring(code.begin(), code.end()));
}

bool IsUrlFile(const std::wstring& path)
{
    // Names shorter than four characters are never URL files; "a.URL" is one.
    return path.size() >= 4 && EqualsNoCase(path.substr(path.size() - 4), L".url");
}

CInfo Inspect(const std::wstring& given)
{
    CInfo info;
    info.file = given;
    const std::wstring path = CommandLinePath(given);
    info.isUrl = IsUrlFile(path);
    if (info.isUrl) {
        // The plain load comes first to obtain an error code for the status; the shortcut object
        // then reads the fields.
        CUrlFile file;
        HRESULT hr = file.Load(path, 0);
        if (FAILED(hr)) {
            info.status = FailureText(hr);
            return info;
        }
        CInternetShortcut shortcut(path, false);
        info.loaded = shortcut.Load();
        if (!info.loaded)
            info.status = TrText(L"the Internet shortcut could not be read");
        info.target = shortcut.m_strTarget;
        info.icon = shortcut.m_strIconLocation;
        info.iconIndex = shortcut.m_nIconIndex;
        return info;
    }

    // The raw link details come from this load; the shortcut below adds the fields it resolves.
    CShellLink link;
    HRESULT hr = link.Load(path, STGM_READ_);
    if (FAILED(hr)) {
        info.status = FailureText(hr);
        return info;
    }
    const CLinkDetails details = link.Details();
    info.localPath = details.localPath;
    info.networkPath = details.networkPath;
    info.idListPath = details.idListPath;
    info.relativePath = details.relativePath;
    info.flags = details.linkFlags;
    info.blocks = details.blockSignatures;

    CShortcut shortcut(path, false);
    info.loaded = shortcut.Load();
    if (!info.loaded)
        info.status = TrText(L"no icon: the link names no icon file and its target offers none");
    info.target = shortcut.m_strTarget;
    info.workDir = shortcut.m_strWorkDir;
    info.description = shortcut.m_strDescription;
    info.arguments = shortcut.m_strArguments;
    info.icon = shortcut.m_strIconLocation;
    info.iconIndex = shortcut.m_nIconIndex;
    info.hotkey = shortcut.m_wHotkey;
    info.show = shortcut.m_nShowCmd;
    return info;
}

void AppendUtf8(std::string& out, wchar_t c)
{
    out += WideToUtf8(std::wstring(1, c));
}

// Text for a terminal: control characters, unpaired surrogates and the bytes of a
// host name that are no UTF-8 are shown as escapes, so that a value cannot move the
// cursor or change colours, and two names never print alike.
std::string Printable(const std::wstring& text)
{
    std::string out;
    char buf[16];
    for (wchar_t c : text) {
        std::uint32_t u = static_cast<std::uint32_t>(c);
        if (c == L'\n') out += "\\n";
        else if (c == L'\r') out += "\\r";
        else if (c == L'\t') out += "\\t";
        else if (u < 0x20 || (u >= 0x7F && u < 0xA0) || IsByteEscape(c)) {
            std::snprintf(buf, sizeof buf, "\\x%02x", u & 0xFF);
            out += buf;
        } else if ((u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) {
            std::snprintf(buf, sizeof buf, "\\u%04x", u > 0x10FFFF ? 0xFFFDu : u);
            out += buf;
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

std::string HotkeyText(std::uint16_t hotkey)
{
    if (!hotkey)
        return "none";
    std::string text;
    // The high byte holds the modifier bits and the low byte the key code: 0x0641 has modifiers 6,
    // giving "Ctrl+Alt+A (0x0641)", and key 0x71 prints as "F2".
    const unsigned mods = hotkey >> 8, vk = hotkey & 0xFF;
    if (mods & 2) text += "Ctrl+";
    if (mods & 4) text += "Alt+";
    if (mods & 1) text += "Shift+";
    char buf[24];
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        text += static_cast<char>(vk);
    else if (vk >= 0x70 && vk <= 0x87)
        text += "F" + std::to_string(vk - 0x6F);
    else {
        std::snprintf(buf, sizeof buf, "key 0x%02x", vk);
        text += buf;
    }
    std::snprintf(buf, sizeof buf, " (0x%04x)", hotkey);
    return text + buf;
}

std::string ShowText(int show)
{
    // Only these three values get a label; any other value is printed as a bare number.
    switch (show) {
    case 3: return "3 (maximized)";
    case 7: return "7 (minimized)";
    case 1: return "1 (normal)";
    default: return std::to_string(show);
    }
}

void WriteJson(const CInfo& i, std::ostream& out)
{
    out << "{\"file\":" << JsonString(i.file) << ",\"status\":" << JsonString(i.status)
        << ",\"target\":" << JsonString(i.target) << ",\"local_path\":" << JsonString(i.localPath)
        << ",\"network_path\":" << JsonString(i.networkPath) << ",\"idlist_path\":" << JsonString(i.idListPath)
        << ",\"relative_path\":" << JsonString(i.relativePath) << ",\"workdir\":" << JsonString(i.workDir)
        << ",\"description\":" << JsonString(i.description) << ",\"arguments\":" << JsonString(i.arguments)
        << ",\"icon\":" << JsonString(i.icon) << ",\"icon_index\":" << i.iconIndex;
    // Hot key, show command, flags and blocks belong to shell links only.
    if (i.isUrl) {
        out << ",\"hotkey\":null,\"show\":null,\"flags\":\"\",\"blocks\":[]";
    } else {
        out << ",\"hotkey\":" << i.hotkey << ",\"show\":" << i.show << ",\"flags\":\"" << Hex32(i.flags)
            << "\",\"blocks\":[";
        // Blocks become an array of hex strings, e.g. ["0xa0000003","0xa0000009"].
        for (std::size_t k = 0; k < i.blocks.size(); ++k)
            out << (k ? "," : "") << '"' << Hex32(i.blocks[k]) << '"';
        out << "]";
    }
    out << "}\n";
}

void WriteText(const CInfo& i, std::ostream& out)
{
    // Pads each key with its colon to a fixed column: "status" is followed by nine spaces; keys
    // must stay within 15 characters.
    auto line = [&](const char* key, const std::string& value) {
        out << "  " << key << ':' << std::string(15 - std::string(key).size(), ' ') << value << '\n';
    };
    out << Printable(i.file) << '\n';
    line("status", Printable(i.status));
    line(i.isUrl ? "url" : "target", Printable(i.target));
    if (!i.isUrl) {
        line("local_path", Printable(i.localPath));
        line("network_path", Printable(i.networkPath));
        line("idlist_path", Printable(i.idListPath));
        line("relative_path", Printable(i.relativePath));
        line("workdir", Printable(i.workDir));
        line("description", Printable(i.description));
        line("arguments", Printable(i.arguments));
    }
    // The index is appended only when there is an icon, e.g. "app.ico,3".
    line("icon", Printable(i.icon) + (i.icon.empty() ? "" : "," + std::to_string(i.iconIndex)));
    if (!i.isUrl) {
        line("hotkey", HotkeyText(i.hotkey));
        line("show", ShowText(i.show));
        line("flags", Hex32(i.flags));
        std::string blocks;
        for (std::size_t k = 0; k < i.blocks.size(); ++k)
            blocks += (k ? " " : "") + Hex32(i.blocks[k]);
        line("blocks", blocks.empty() ? "none" : blocks);
    }
}

} // namespace

std::string JsonString(const std::wstring& text)
{
    std::string out = "\"";
    char buf[16];
    for (wchar_t c : text) {
        std::uint32_t u = static_cast<std::uint32_t>(c);
        switch (c) {
        case L'"': out += "\\\""; continue;
        case L'\\': out += "\\\\"; continue;
        case L'\b': out += "\\b"; continue;
        case L'\f': out += "\\f"; continue;
        case L'\n': out += "\\n"; continue;
        case L'\r': out += "\\r"; continue;
        case L'\t': out += "\\t"; continue;
        default: break;
        }
        // Line and paragraph separators are escaped too, for readers that treat
        // JSON as script text.
        // The escape of a byte that is no UTF-8 stays an escape: the output is UTF-8.
        if (u < 0x20 || u == 0x7F || (u >= 0xD800 && u <= 0xDFFF) || u == 0x2028 || u == 0x2029 ||
            IsByteEscape(c)) {
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else if (u > 0x10FFFF) {
            out += "\\ufffd";
        } else {
            AppendUtf8(out, c);
        }
    }
    return out + "\"";
}

// An empty list writes nothing and returns 0; text blocks are separated by one blank line, while
// JSON objects need no separator as each ends its own line.
int RunInfo(const std::vector<std::wstring>& files, bool json, std::ostream& out)
{
    int result = 0;
    bool first = true;
    for (const std::wstring& file : files) {
        CInfo info = Inspect(file);
        if (!info.loaded)
            result = 1;
        if (json) {
            WriteJson(info, out);
        } else {
            if (!first)
                out << '\n';
            WriteText(info, out);
        }
        first = false;
    }
    out.flush();
    return result;
}
