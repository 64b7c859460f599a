/*
 * Locks the clipboard for this call and hands it the text as a text data object.
 */
#include "results/clipboardtext_ui.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

bool PutTextOnClipboard(const std::wstring& text)
{
    wxClipboardLocker lock;
    if (!lock)
        return false;
    return wxTheClipboard->SetData(new wxTextDataObject(wxString(text)));
}
