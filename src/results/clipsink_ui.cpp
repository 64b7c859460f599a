#include "results/clipsink_ui.h"

#include <wx/clipbrd.h>
#include <wx/window.h>

#include "platform/wstrings.h"
#include "results/clipboardtext_ui.h"
#include "results/clipfile.h"
#include "results/cliptransfer.h"
#include "results/defaultprinter_ui.h"
#include "results/printlayout_ui.h"

void InstallClipFileSink(wxWindow* owner)
{
    // The printer found when the destination opened is the one the run's text goes
    // to when it closes, as the print dialog's settings are kept in the output file.
    auto printer = std::make_shared<std::string>();
    auto deliver = [owner, printer](bool bPrint, const std::wstring& tempPath) {
        if (bPrint) {
            if (!printer->empty())
                PrintTextFile(tempPath, wxString::FromUTF8(*printer), owner);
            return;
        }
        CopyFileToClipboard(tempPath, [](const std::wstring& text) {
            if (!PutTextOnClipboard(text))
                return false;
            // A clipboard manager, when there is one, keeps the text after the program ends.
            wxTheClipboard->Flush();
            return true;
        });
    };
    auto available = [printer](bool bPrint) {
        if (!bPrint)
            return true;
        *printer = FindDefaultPrinter();
        return !printer->empty();
    };
    SetClipFileSink(deliver, available);
}

void RemoveClipFileSink() { SetClipFileSink({}, {}); }
