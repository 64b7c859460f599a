#pragma once
// PumpMessages: long operations (the file walk, the run loop) call it so the window
// stays responsive.  The core has no window system; whoever hosts the core (the main
// window, the console runner, a test) installs the pump.  Without one it does nothing.
#include <functional>

int PumpMessages();
void SetMessagePump(std::function<void()> pump);
