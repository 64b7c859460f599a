#pragma once
// The file the icon chooser opens on when it is given none: the system's SHELL32.dll
// where a Windows installation (a Wine prefix) has one, else the icon file shipped
// with the program, so the chooser always starts on real icons.
#include <string>

std::wstring DefaultIconFile(const std::wstring& shippedIconFile);
