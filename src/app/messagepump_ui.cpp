#include "app/messagepump_ui.h"

#include <wx/app.h>

#include <memory>
#include <optional>

#include "app/messagepump.h"

void InstallGuiMessagePump(std::chrono::milliseconds interval)
{
    // Empty until the first call, which always dispatches.
    auto last = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
    SetMessagePump([interval, last] {
        const auto now = std::chrono::steady_clock::now();
        if (*last && now - **last < interval)
            return;
        *last = now;
        // Dispatches what is waiting (window events, posted events, idle updates) and
        // returns; a Yield already in progress further up is left to finish its work.
        if (wxTheApp)
            wxTheApp->Yield(true);
    });
}

void RemoveGuiMessagePump() { SetMessagePump({}); }
