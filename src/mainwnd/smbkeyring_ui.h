#pragma once
// Remembered file-server passwords in the desktop keyring (the Secret Service, through
// libsecret): one item per server, the user and domain as its attributes, the password
// as its secret.  Nothing is written anywhere else.
#include "platform/smb/smbsession.h"

class CSmbKeyring : public ISmbPasswordStore {
public:
    bool Lookup(const std::wstring& server, CSmbCredentials& creds) override;
    void Store(const std::wstring& server, const CSmbCredentials& creds) override;
};
