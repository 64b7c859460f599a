/*
 * Turns what the log-in dialog holds into credentials and back, and runs the prompt the provider
 * calls. From fills the dialog values from the credentials tried before, `m_show` lets the user
 * edit them, and Credentials gives what goes back.
 */
#include "mainwnd/smblogin.h"

#include "app/langmodule_text.h"
#include "platform/wstrings.h"

std::wstring CSmbLoginValues::Heading() const
{
    std::wstring text = Utf8ToWide(TrFormat("The file server %1 asks for a user name and password.",
                                            WideToUtf8(L"\\\\" + server)));
    if (retry)
        text += L"\n" + TrText(L"The user name or password is incorrect.");
    return text;
}

bool CSmbLoginValues::CanLogOn() const { return !TrimWhite(user).empty(); }

CSmbCredentials CSmbLoginValues::Credentials() const
{
    CSmbCredentials creds;
    std::wstring name = TrimWhite(user);
    std::wstring realm = TrimWhite(domain);
    // A backslash or slash splits the name: CORP\ann gives ann and CORP, but a domain typed in its
    // own field wins while the name is still stripped.
    const std::size_t sep = name.find_first_of(L"\\/");
    if (sep != std::wstring::npos) {
        if (realm.empty())
            realm = name.substr(0, sep);
        name = name.substr(sep + 1);
    } else if (const std::size_t at = name.rfind(L'@'); at != std::wstring::npos && realm.empty()) {
        realm = name.substr(at + 1);
        name = name.substr(0, at);
    }
    creds.user = WideToUtf8(name);
    creds.domain = WideToUtf8(realm);
    // The password is taken as typed, not trimmed.
    creds.password = WideToUtf8(password);
    return creds;
}

CSmbLoginValues CSmbLoginValues::From(const std::wstring& server, const CSmbCredentials& before)
{
    CSmbLoginValues values;
    values.server = server;
    values.user = Utf8ToWide(before.user);
    values.domain = Utf8ToWide(before.domain);
    // A password that was refused is not offered again.
    values.retry = !before.user.empty();
    return values;
}

bool CSmbLoginPrompt::Ask(const std::wstring& server, CSmbCredentials& creds, bool& remember)
{
    CSmbLoginValues values = CSmbLoginValues::From(server, creds);
    // Credentials are only overwritten when the dialog was shown, accepted and holds a user name.
    if (!m_show || !m_show(values) || !values.CanLogOn())
        return false;
    creds = values.Credentials();
    remember = values.remember;
    return true;
}
