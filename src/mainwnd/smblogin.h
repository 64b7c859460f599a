#pragma once
// The log-in a file server asks for, without its window: what the dialog shows and
// gives back, and the prompt the SMB provider calls the first time a server refuses
// (and again after a wrong password).  The window is smblogin_ui.
#include <functional>
#include <string>

#include "platform/smb/smbsession.h"

struct CSmbLoginValues {
    std::wstring server;    // as the path named it
    std::wstring user;
    std::wstring domain;
    std::wstring password;
    bool remember = false;
    bool retry = false;     // the server refused what was given before

    // "The file server \\files asks for a user name and password."
    std::wstring Heading() const;
    // Log On is offered once a user name is there.
    bool CanLogOn() const;
    // A user typed "CORP\ann" or "ann@corp" names the domain too.
    CSmbCredentials Credentials() const;
    static CSmbLoginValues From(const std::wstring& server, const CSmbCredentials& before);
};

// The provider's prompt: shows the dialog through `show` (true: Log On).
class CSmbLoginPrompt : public ISmbCredentialsPrompt {
public:
    explicit CSmbLoginPrompt(std::function<bool(CSmbLoginValues&)> show) : m_show(std::move(show)) {}
    bool Ask(const std::wstring& server, CSmbCredentials& creds, bool& remember) override;

private:
    std::function<bool(CSmbLoginValues&)> m_show;
};
