#pragma once
// The default printer on this platform: the default destination of the CUPS server
// the user's environment names (CUPS_SERVER, client.conf, or the local scheduler),
// with the user's own default (LPDEST, PRINTER, lpoptions) first.  GTK's printing
// waits for ever for a server that does not answer, so the printer destination asks
// here first, with a short time limit, before anything reaches GTK.
#include <string>

// The name of the default destination, or empty when no server answers within
// `timeoutMs` or it has no default destination.
std::string FindDefaultPrinter(int timeoutMs = 2000);
