#pragma once
#include <string>

// Switches a network shell link between tracking and non-tracking by flipping the
// one header bit (link flags 0x100, ForceNoLinkInfo) in place.  Returns 1 when the
// file is a local link and was left alone, else 0 (an error text may then be in
// `result`).
int SetTracking(const std::wstring& path, std::wstring& result, bool bNonTracking);
