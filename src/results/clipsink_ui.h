#pragma once
// The window's side of the "Clipboard" and "Default Printer" output destinations:
// a finished output file's text goes onto the clipboard or to CUPS's default printer.
// While installed, runs, scripts and command-line runs of the window reach both.
class wxWindow;

// `owner` is the window print jobs belong to (it must outlive the installation).
void InstallClipFileSink(wxWindow* owner);
// Without the sink the two destinations fail to open again.
void RemoveClipFileSink();
