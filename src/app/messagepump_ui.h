#pragma once
// The window system's message pump for long operations: PumpMessages dispatches the
// waiting events, but at most every few tens of milliseconds, so a walk over a
// hundred thousand files that calls it for every entry stays cheap.
#include <chrono>

// Installs the pump (SetMessagePump); `interval` is the least time between two
// dispatches.
void InstallGuiMessagePump(std::chrono::milliseconds interval = std::chrono::milliseconds(30));
// Removes it again.
void RemoveGuiMessagePump();
