/*
 * Holds one process-wide pump function; PumpMessages runs it when set and always returns 0.
 */
#include "app/messagepump.h"

namespace {
std::function<void()>& Pump()
{
    static std::function<void()> pump;
    return pump;
}
} // namespace

int PumpMessages()
{
    if (Pump())
        Pump()();
    return 0;
}

void SetMessagePump(std::function<void()> pump) { Pump() = std::move(pump); }
