#pragma once
// Reading and setting the clipboard's text in tests.
#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <string>

namespace guitest {

// The clipboard's text, or "<closed>" / "<none>" when there is none to read.
inline std::wstring ClipboardText()
{
    wxClipboardLocker lock;
    if (!lock)
        return L"<closed>";
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data))
        return L"<none>";
    return data.GetText().ToStdWstring();
}

inline void SetClipboard(const wxString& text)
{
    wxClipboardLocker lock;
    if (!!lock)
        wxTheClipboard->SetData(new wxTextDataObject(text));
}

}  // namespace guitest
