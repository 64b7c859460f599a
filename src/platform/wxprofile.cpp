#include "platform/wxprofile.h"

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/stdpaths.h>

#include <climits>
#include <cstdlib>

#include "platform/wstrings.h"

// The file has no value kinds: a number is stored as its decimal text, so GetString of
// a value written with WriteInt gives that text, and GetInt of a string that reads as
// a whole number gives the number.  Everything else keeps the registry's contract.
// Section and value names compare without regard to case, as registry names do.

namespace {

// "/" separates groups in wxConfig paths and "%" starts our escape.
wxString EncodeName(const std::wstring& name)
{
    wxString out;
    for (wchar_t c : name) {
        if (c == L'%')
            out += wxS("%25");
        else if (c == L'/')
            out += wxS("%2F");
        else
            out += wxUniChar(static_cast<wxUint32>(c));
    }
    if (out.empty() || out == wxS(".") || out == wxS(".."))
        out = wxS("%") + out;  // names wxConfig would read as a path step
    return out;
}

// Lone UTF-16 surrogates cannot be written to the UTF-8 file; saving one would cost
// the whole file, so it is stored as the replacement character instead.
wxString ToWx(const std::wstring& s)
{
    wxString out;
    out.reserve(s.size());
    for (wchar_t c : s) {
        std::uint32_t u = static_cast<std::uint32_t>(c);
        if ((u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF)
            u = 0xFFFD;
        out += wxUniChar(static_cast<wxUint32>(u));
    }
    return out;
}

std::wstring FromWx(const wxString& s) { return s.ToStdWstring(); }

std::string DefaultFilePath()
{
    wxStandardPaths& paths = wxStandardPaths::Get();
    paths.SetFileLayout(wxStandardPaths::FileLayout_XDG);
    return wxFileConfig::GetLocalFileName(FromWx(ToWx(kAppName)), wxCONFIG_USE_LOCAL_FILE).utf8_string();
}

} // namespace

struct CWxConfigProfile::Impl {
    // wxFileConfig asks the standard paths, which need an application object; the
    // console runner has none, so the library is initialised for as long as we live.
    std::unique_ptr<wxInitializer> initializer;
    std::string path;
    std::unique_ptr<wxFileConfig> config;

    // The group's name as stored, matched without regard to case.
    wxString Group(const std::wstring& section) const
    {
        wxString wanted = EncodeName(section);
        if (config->HasGroup(wxS("/") + wanted))
            return wxS("/") + wanted;
        config->SetPath(wxS("/"));
        wxString name;
        long cookie = 0;
        for (bool more = config->GetFirstGroup(name, cookie); more; more = config->GetNextGroup(name, cookie))
            if (name.CmpNoCase(wanted) == 0)
                return wxS("/") + name;
        return wxS("/") + wanted;
    }
    // The full path of a value, its name matched without regard to case.
    wxString Entry(const std::wstring& section, const std::wstring& entry) const
    {
        wxString group = Group(section);
        wxString wanted = EncodeName(entry);
        if (config->HasEntry(group + wxS("/") + wanted) || !config->HasGroup(group))
            return group + wxS("/") + wanted;
        config->SetPath(group);
        wxString name;
        long cookie = 0;
        wxString found = wanted;
        for (bool more = config->GetFirstEntry(name, cookie); more; more = config->GetNextEntry(name, cookie))
            if (name.CmpNoCase(wanted) == 0) {
                found = name;
                break;
            }
        config->SetPath(wxS("/"));
        return group + wxS("/") + found;
    }
};

CWxConfigProfile::CWxConfigProfile(const std::string& filePath) : m_impl(std::make_unique<Impl>())
{
    if (!wxAppConsole::GetInstance())
        m_impl->initializer = std::make_unique<wxInitializer>();
    m_impl->path = filePath.empty() ? DefaultFilePath() : filePath;
    m_impl->config = std::make_unique<wxFileConfig>(
        FromWx(ToWx(kAppName)), FromWx(ToWx(kVendorName)), wxString::FromUTF8(m_impl->path), wxString(),
        wxCONFIG_USE_LOCAL_FILE, wxConvUTF8);
    // Values are the user's text: "$HOME" or "%TEMP%" in them stay as typed.
    m_impl->config->SetExpandEnvVars(false);
    m_impl->config->SetRecordDefaults(false);
}

CWxConfigProfile::~CWxConfigProfile()
{
    Flush();
    m_impl->config.reset();  // before the library goes
}

std::wstring CWxConfigProfile::GetString(const std::wstring& section, const std::wstring& entry,
                                         const std::wstring& def)
{
    wxString value;
    if (!m_impl->config->Read(m_impl->Entry(section, entry), &value))
        return def;
    return FromWx(value);
}

int CWxConfigProfile::GetInt(const std::wstring& section, const std::wstring& entry, int def)
{
    wxString text;
    if (!m_impl->config->Read(m_impl->Entry(section, entry), &text))
        return def;
    long value = 0;
    text.Trim(true).Trim(false);
    if (!text.ToLong(&value) || value < INT_MIN || value > INT_MAX)
        return def;
    return static_cast<int>(value);
}

bool CWxConfigProfile::WriteString(const std::wstring& section, const std::wstring& entry,
                                   const std::wstring& value)
{
    return m_impl->config->Write(m_impl->Entry(section, entry), ToWx(value));
}

bool CWxConfigProfile::WriteInt(const std::wstring& section, const std::wstring& entry, int value)
{
    return m_impl->config->Write(m_impl->Entry(section, entry), static_cast<long>(value));
}

bool CWxConfigProfile::GetBinary(const std::wstring& section, const std::wstring& entry,
                                 std::vector<std::uint8_t>& value)
{
    wxString text;
    if (!m_impl->config->Read(m_impl->Entry(section, entry), &text))
        return false;
    std::wstring hex = FromWx(text);
    if (hex.size() % 2 != 0)
        return false;
    auto digit = [](wchar_t c) -> int {
        if (c >= L'0' && c <= L'9') return c - L'0';
        if (c >= L'A' && c <= L'F') return c - L'A' + 10;
        if (c >= L'a' && c <= L'f') return c - L'a' + 10;
        return -1;
    };
    std::vector<std::uint8_t> out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    value = std::move(out);
    return true;
}

bool CWxConfigProfile::WriteBinary(const std::wstring& section, const std::wstring& entry,
                                   const std::vector<std::uint8_t>& value)
{
    static const char kHex[] = "0123456789ABCDEF";
    wxString text;
    text.reserve(value.size() * 2);
    for (std::uint8_t b : value) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return m_impl->config->Write(m_impl->Entry(section, entry), text);
}

bool CWxConfigProfile::DeleteEntry(const std::wstring& section, const std::wstring& entry)
{
    return m_impl->config->DeleteEntry(m_impl->Entry(section, entry), false);
}

bool CWxConfigProfile::Flush()
{
    wxFileName file = wxFileName::FileName(wxString::FromUTF8(m_impl->path));
    if (!file.GetPath().empty() && !wxFileName::DirExists(file.GetPath()))
        wxFileName::Mkdir(file.GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return m_impl->config->Flush();
}

std::string CWxConfigProfile::FilePath() const { return m_impl->path; }
