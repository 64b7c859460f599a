#include "results/defaultprinter_ui.h"

#include <cups/cups.h>

#include <chrono>

namespace {

struct CDeadline {
    std::chrono::steady_clock::time_point until;
};

// Called by libcups while it waits for the server: 0 gives up.
int KeepWaiting(http_t* /*http*/, void* data)
{
    const auto* deadline = static_cast<const CDeadline*>(data);
    return std::chrono::steady_clock::now() < deadline->until ? 1 : 0;
}

}  // namespace

std::string FindDefaultPrinter(int timeoutMs)
{
    CDeadline deadline{std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs)};
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, timeoutMs,
                                nullptr);
    if (!http)
        return std::string();
    // Every wait for an answer asks KeepWaiting often, so that all of them together
    // end soon after the deadline, however many requests libcups makes.
    httpSetTimeout(http, 0.1, KeepWaiting, &deadline);
    std::string name;
    if (cups_dest_t* dest = cupsGetNamedDest(http, nullptr, nullptr)) {
        if (dest->name)
            name = dest->name;
        cupsFreeDests(1, dest);
    }
    httpClose(http);
    return name;
}
