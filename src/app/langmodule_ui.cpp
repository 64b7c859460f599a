#include "app/langmodule_ui.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/utils.h>
#include <wx/log.h>
#include <wx/translation.h>

#include <utility>

#include "app/helpbook_ui.h"
#include "app/langmodule_text.h"
#include "app/messageids.h"
#include "app/messages.h"

namespace {

const char* const kDomain = "qvlang";
const char* const kFileName = "qvlang.mo";
const char* const kVersionHeader = "X-Quorvel-Version";

// Hands wx exactly one catalog file, whatever language wx asks for: the catalog is
// chosen by where it lies, not by the locale's lookup rules.
class CSingleCatalogLoader : public wxTranslationsLoader {
public:
    explicit CSingleCatalogLoader(const wxString& path) : m_path(path) {}
    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& /*lang*/) override
    {
        return wxMsgCatalog::CreateFromFile(m_path, domain);
    }
    wxArrayString GetAvailableTranslations(const wxString& /*domain*/) const override
    {
        wxArrayString langs;
        langs.push_back("qv");
        return langs;
    }

private:
    wxString m_path;
};

// The user's language as gettext finds it: LANGUAGE (its first entry), LC_ALL,
// LC_MESSAGES, LANG; "de_DE.UTF-8" gives "de_DE".  Empty for C and POSIX.
wxString UserLanguage()
{
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        wxString value;
        if (!wxGetEnv(name, &value) || value.empty())
            continue;
        value = value.BeforeFirst(':').BeforeFirst('.').BeforeFirst('@');
        if (value.empty() || value == "C" || value == "POSIX")
            return wxString();
        return value;
    }
    return wxString();
}

} // namespace

void UseCatalogButtonLabels(wxWindow* window)
{
    const std::pair<int, wxString> labels[] = {
        {wxID_OK, _("OK")}, {wxID_CANCEL, _("Cancel")}, {wxID_HELP, wxGETTEXT_IN_CONTEXT("button", "&Help")}, {wxID_CLOSE, _("C&lose")}};
    for (const auto& [id, label] : labels)
        if (auto* button = dynamic_cast<wxButton*>(window->FindWindow(id)))
            button->SetLabel(label);
}

CLanguageModule::~CLanguageModule() { Unload(); }

wxString CLanguageModule::FindCatalog(const wxString& dir, const wxString& language)
{
    wxFileName beside(dir, kFileName);
    if (beside.FileExists())
        return beside.GetFullPath();
    const wxString lang = language.empty() ? UserLanguage() : language;
    if (lang.empty())
        return wxString();
    for (const wxString& name : {lang, lang.BeforeFirst('_')}) {
        wxFileName file(dir, kFileName);
        file.AppendDir("lang");
        file.AppendDir(name);
        if (file.FileExists())
            return file.GetFullPath();
        // Installed: <prefix>/share/locale/<lang>/LC_MESSAGES beside <prefix>/share/quorvel.
        wxFileName installed(dir + "/../locale/" + name + "/LC_MESSAGES", kFileName);
        if (installed.FileExists())
            return installed.GetFullPath();
    }
    return wxString();
}

CLanguageModule::EResult CLanguageModule::Load(const wxString& dir, const std::wstring& programVersion,
                                               const wxString& language,
                                               const std::function<void(const std::wstring&)>& showMessage)
{
    Unload();
    const wxString path = FindCatalog(dir, language);
    if (path.empty())
        return EResult::None;

    // A damaged catalog is passed over silently: the program's own texts are used.
    wxLogNull noLog;
    auto* translations = new wxTranslations;
    translations->SetLoader(new CSingleCatalogLoader(path));
    translations->SetLanguage("qv");
    wxTranslations::Set(translations);
    if (!translations->AddCatalog(kDomain) || !translations->IsLoaded(kDomain)) {
        // Present but not loadable: our own texts, silently.
        wxTranslations::Set(nullptr);
        return EResult::None;
    }
    m_bLoaded = true;
    m_strPath = path;
    m_strVersion = translations->GetHeaderValue(kVersionHeader, kDomain).ToStdWstring();
    SetMessageTranslator([](unsigned id, const std::wstring& text) -> std::wstring {
        if (text.empty())
            return text;  // an empty msgid would give the catalog's header
        return wxGetTranslation(wxString(text), kDomain, wxString::Format("%u", id)).ToStdWstring();
    });
    SetTextTranslator([](const std::string& text) -> std::string {
        return std::string(wxGetTranslation(wxString::FromUTF8(text), kDomain).utf8_str());
    });
    // The help book in the catalog's language, where the program has one.
    HelpBook().SetLanguage(translations->GetHeaderValue("Language", kDomain));

    // A catalog without a version cannot be checked, so it stays.
    if (!m_strVersion.empty() && m_strVersion != programVersion) {
        // The message itself comes from the catalog, which is still in use here.
        if (showMessage)
            showMessage(LoadMessage(msg::kLanguageVersionMismatch));
        Unload();
        return EResult::VersionMismatch;
    }
    return EResult::Loaded;
}

void CLanguageModule::Unload()
{
    if (!m_bLoaded)
        return;
    SetMessageTranslator({});
    SetTextTranslator({});
    HelpBook().SetLanguage(wxString());
    wxTranslations::Set(nullptr);
    m_bLoaded = false;
    m_strPath.clear();
}
