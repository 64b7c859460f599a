#pragma once
// The network provider over SMB: files on servers that are neither mounted nor
// mapped, reached through libsmbclient.
#include "platform/netfiles.h"

// The process's SMB provider.
INetFiles& SmbFiles();
